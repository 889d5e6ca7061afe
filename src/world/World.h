#pragma once

#include <istream>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "core/Object.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "scene/Shape3D.h"

namespace velmur {

class IInteractor;
class IObject3D;
class ShaderProgramBase;
class Triangle;

// The scene: named objects that the world owns and draws, an optional sky dome, the camera and
// projection, the light and fog every shader program receives, picking under the cursor, the
// highlight of the picked face and the laser beam along the pick ray, and the text persistence
// of the camera context and of the objects.
class World : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Below this cosine between the view direction and both box corners, an object is behind.
    static float angleSinBack;
    // Stem of generated registry names.
    static const char* const rootName;

    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World() override;

    void dump() const override;

    // Registry. The world owns what it registers.
    void addElement(const std::string& name, IObject3D* object);
    void addElement(IObject3D* object);
    void getProtectedName(const std::string& name, std::string& out);
    void removeElement(const std::string& name);
    void removeElement(IObject3D* object);
    void removeRelatedElements(IObject3D* object);
    void releaseObjects();
    // The registered object under that name, or null.
    IObject3D* getElement(const std::string& name) const;
    const std::map<std::string, IObject3D*>& getElements() const { return elements; }
    void setSkyDome(IObject3D* dome);
    void releaseSkyDome();
    IObject3D* getSkyDome() const { return skyDome; }

    // Fog, light and projection; every setter marks the parameters for the next push.
    const Vector4D& getFogColor() const { return fogColor; }
    void setFogColor(const Vector4D& color);
    float getFogStart() const { return fogStart; }
    void setFogStart(float start);
    float getFogEnd() const { return fogEnd; }
    void setFogEnd(float end);
    const Vector4D& getMainLight() const { return mainLight; }
    void setMainLight(const Vector4D& light);
    const Vector4D& getPhong() const { return phong; }
    void setPhong(const Vector4D& newPhong);
    void setCamera(const Vector4D& eye) { camera = eye; }
    const Matrix4D& getProjection() const { return projection; }
    void setProjection(const Matrix4D& matrix);
    void setProjection(float fieldAngle, int viewWidth, int viewHeight, float nearDistance,
                       float farDistance);
    const Matrix4D& getView() const { return view; }
    void setView(const Matrix4D& matrix);
    Vector4D getPosition() const;
    const std::string& getPath() const { return path; }
    void setPath(const std::string& newPath);
    void initializeShaderProgramManager();
    void initializeShaderProgram(ShaderProgramBase* program);

    // Camera.
    void moveIn(float distance);
    void rotX(float angle);
    void rotY(float angle);
    void rotZ(float angle);
    void moveToWorld(float x, float y, float z);
    void updateCamera();
    const Vector4D& getCamera() const { return camera; }
    const Vector4D& getViewDirection() const { return viewDirection; }
    void updateObjectView();

    // Frame.
    virtual void setup();
    virtual void update();
    virtual void updateViewParameters();
    virtual bool shouldDraw(IObject3D* object) const;
    virtual void draw();
    virtual void drawPlain();
    virtual void drawBlended();

    // Picking and selection.
    [[nodiscard]] bool computePick(int x, int y, Vector4D& origin, Vector4D& direction,
                                   Vector4D& up);
    IObject3D* pickObject(const Vector4D& origin, const Vector4D& direction, Triangle& out);
    IObject3D* pickObject(int x, int y, Triangle& out, Vector4D& origin, Vector4D& direction);
    IObject3D* pickObject(int x, int y);
    void createSelection();
    void releaseSelection();
    void setSelection(IObject3D* object);
    IObject3D* getSelection() const { return selectedObject; }
    const Triangle* getSelectedTriangle() const { return selectedTriangle; }
    void addSelection();
    void subtractSelection();
    void deleteSelection();
    void rotSelection(float angle);
    void createBeam();
    void moveSelectionBeam(int x, int y);
    void setInteractor(IInteractor* tool) { interactor = tool; }
    IInteractor* getInteractor() const { return interactor; }

    // Persistence: the camera context, then the registered objects.
    virtual bool saveContext(std::ostream& os) const;
    virtual bool saveObjects(std::ostream& os) const;
    virtual bool save(std::ostream& os) const;
    [[nodiscard]] virtual bool loadContext(std::istream& is);
    [[nodiscard]] virtual bool loadObjects(std::istream& is);
    [[nodiscard]] virtual bool load(std::istream& is);
    int getSizeSerializableObjects() const;
    void linkObjects() const;

    // Read by tests and by the application; changed only through the operations above.
    unsigned int nameCounter = 0;
    std::string path;
    std::list<IObject3D*> blendedToDraw;
    std::list<IObject3D*> plainElements;
    std::list<IObject3D*> blendedElements;

    IInteractor* interactor = nullptr;
    bool selectionHidden = true;
    bool selectionShown = false;
    IObject3D* selectedObject = nullptr;
    Shape3D selection;
    Triangle* selectionTriangle = nullptr;
    Triangle* selectedTriangle = nullptr;
    bool beamActive = false;
    Shape3D beam;

    std::map<std::string, IObject3D*> elements;
    IObject3D* skyDome = nullptr;
    Matrix4D projection = Matrix4D::getI4();
    int width = 0;
    int height = 0;
    float near = 0.0f;
    float far = 0.0f;
    float fov = 0.0f;
    bool viewChanged = false;
    Matrix4D view = Matrix4D::getI4();
    Vector4D camera{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4D viewDirection{0.0f, 0.0f, -1.0f, 0.0f};
    bool parametersChanged = false;
    Vector4D mainLight{0.0f, -1.0f, 0.0f, 1.0f};
    Vector4D phong{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4D fogColor{1.0f, 1.0f, 1.0f, 1.0f};
    float fogStart = 20.0f;
    float fogEnd = 100.0f;

protected:
    // Creates the object of a saved entry through the class factory: only the clone classes are
    // rebuilt from a save; anything else, or a factory that makes no scene object, is null.
    virtual IObject3D* createSavedObject(const std::string& savedClassName) const;

private:
    // Where the candidates of a pick report their faces: made once, as a face costs allocations.
    std::unique_ptr<Triangle> candidateFace;
    // Sends every world parameter, in the fixed order, to the program current in GL.
    void sendAll(ShaderProgramBase* program);
    // The programs keep pointers to the values last sent; none may outlive this world.
    void forgetParameters();
};

}  // namespace velmur
