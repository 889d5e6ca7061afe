#pragma once

#include <istream>
#include <list>
#include <ostream>

#include "core/ISerializable.h"
#include "core/Subject.h"
#include "geometry/Shape.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

class Frustum;
class Observer3D;
class Triangle;

// Base of everything the world holds: the placement matrix, box limits in object and world
// space, a coarse bounding mesh for the picking pre-test, visibility and picking flags, a
// category mask, and the subject/observer links through which one object follows another.
class IObject3D : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Categories of elementType.
    static constexpr int elementPlain = 1;
    static constexpr int elementBlended = 2;

    IObject3D();
    // Own copies of the matrix and of the bounding mesh; no observer, not made.
    IObject3D(const IObject3D& other);
    IObject3D& operator=(const IObject3D&) = delete;
    ~IObject3D() override;

    void dump() const override;
    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    virtual void unchangeMatrixObject();
    virtual void computeBoundingBoxtoRef();
    virtual void computeWorldLimits();
    virtual void changeMatrixObject();
    virtual Observer3D* getObserver();
    virtual void changeView(const Matrix4D& view);
    // Appends this object when its elementType shares a bit with mask.
    virtual void supplyElements(std::list<IObject3D*>& elements, int mask);
    virtual bool reduceDetail(float factor);
    virtual bool make();
    virtual bool isMade() const;
    virtual void draw();
    // Draws what of the object the frustum may see; by default, the whole object.
    virtual void drawVisible(const Frustum& frustum);
    virtual void hide();
    virtual void show();
    // Changes at every hide and show of any object: a drawing that kept which objects showed
    // knows from it whether that may have changed.
    static unsigned long long getVisibilityRevision();
    virtual void setSimpleSide(bool value);
    virtual void transform(const Matrix4D& m);
    // Coarse test of the infinite line against the bounding mesh, rebuilt when the matrix moved.
    virtual bool isIntersectingBoundariesLine(const Vector4D& origin, const Vector4D& direction);
    // Exact picking: the nearest face hit, in world space.
    virtual bool getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                                     Triangle& out);
    virtual void updateLimits();
    // Moves the geometry so that the point given by getMinPointY lands on the origin.
    virtual void setToMinPointY();
    // The lowest point of the geometry; false (out untouched) when there is none.
    virtual bool getMinPointY(Vector4D& out) const;
    virtual void setAge(float value);

    // Both delete the current matrix when it is owned, store m and declare the change.
    void setMatriceObjectOwned(Matrix4D* m);
    void setMatriceObjectLinked(Matrix4D* m);
    void releaseMatrixObject();
    // For modification; declare it with changeMatrixObject().
    Matrix4D* getMatrixObjectChange() { return matrixObject; }
    // The placement; the identity while the object has no matrix.
    const Matrix4D& getMatrixObject() const;
    void updateBoundaries();
    void releaseObserver();

    Matrix4D* matrixObject;
    bool matrixOwned = true;
    bool matrixChanged = true;
    Observer3D* observer = nullptr;  // owned, created by getObserver()
    Subject subject;
    bool visible = true;
    bool cullable = true;
    bool pickable = true;
    int elementType = elementPlain;
    Shape boundingShape;  // world space
    Vector4D limitMin{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4D limitMax{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4D worldLimitMin{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4D worldLimitMax{1.0f, 1.0f, 1.0f, 1.0f};
    bool simpleSide = true;
    bool made = false;

private:
    void replaceMatrix(Matrix4D* m);
};

}  // namespace velmur
