#pragma once

#include <cstdint>
#include <istream>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/Object.h"
#include "math/Vector4D.h"

namespace velmur {

class Compound3D;
class IObject3D;
class MaterialBase;
class Shape;
class Shape3D;

// Reads one Wavefront OBJ model with its MTL file (same name, ".mtl") into one scene object: a
// shape object, or a compound with one shape object per group. Understands the engine's own
// commands: "# shapecenter", "# mapuv", "# doublesided" in the OBJ and "#mapmaterial" in the MTL.
class LoaderFormatOBJ : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr int placementLowestAtZero = 1;
    static constexpr int placementAsInFile = 2;
    // Larger files are refused before they are read. A model the engine draws whole has at most
    // some millions of triangles, a few tens of bytes each in an OBJ file; a material library
    // holds a few lines a material.
    static constexpr uint64_t maxModelBytes = uint64_t(1) << 30;
    static constexpr uint64_t maxMaterialBytes = uint64_t(16) << 20;

    LoaderFormatOBJ() = default;
    LoaderFormatOBJ(const LoaderFormatOBJ&) = delete;
    LoaderFormatOBJ& operator=(const LoaderFormatOBJ&) = delete;
    // Leaves finished objects and materials to their takers; only a model left half read (no
    // one can take it) is deleted.
    ~LoaderFormatOBJ() override;

    // Reads the OBJ file name (relative to path) from the descriptor, then loads its MTL file,
    // reads the OBJ file and finalises the object (GL buffers are made).
    [[nodiscard]] bool load(std::istream& descriptor);
    // The steps of load. readModel leaves nothing behind when it fails; finalise uploads the
    // meshes only when asked, so reading needs no GL context.
    void loadMaterials(const std::string& fileName);
    [[nodiscard]] bool readModel(const std::string& fileName);
    void finalise(bool upload);

    // Hands out the first finished object (the caller owns it); null when there is none.
    IObject3D* feedObject(bool& compoundResult);
    bool feedObjects(std::list<IObject3D*>&) { return false; }
    void releaseObjects();
    void clean();
    void cleanMaterials();

    // Cuts name at its last "."; false (name unchanged) when it has none.
    static bool removeExtensionForFileName(std::string& name);

    bool compound = false;
    bool uvMode = false;
    int placementMode = placementLowestAtZero;
    MaterialBase* currentMaterial = nullptr;
    Shape* currentShape = nullptr;          // owned by currentShapeObject
    Shape3D* currentShapeObject = nullptr;  // owned by compoundObject when there is one
    Compound3D* compoundObject = nullptr;
    std::map<int, Vector4D> points;
    std::map<int, Vector4D> textureCoordinates;
    std::map<int, Vector4D> normals;
    std::list<IObject3D*> objects;
    std::map<std::string, MaterialBase*> materials;
    std::string path;

private:
    using Fields = std::vector<std::string>;

    bool readLine(const std::string& line);
    bool storeEntry(std::map<int, Vector4D>& entries, int& counter, const Fields& fields,
                    size_t needed, const char* error);
    bool readFace(const Fields& fields);
    bool readCorner(const std::string& text, int k);
    const Vector4D& lookUp(std::map<int, Vector4D>& entries, int index);
    void sharpCommand(const Fields& fields);
    void newShape();
    void switchMaterial(const std::string& name);
    // Deletes the object being built and forgets the read entries.
    void discardModel();

    void newMaterial(const Fields& tokens);
    void mapTexture(const Fields& tokens);
    void mapMaterial(const Fields& tokens);

    std::map<int, int> cornerTable;
    int pointCount = 0;
    int textureCount = 0;
    int normalCount = 0;
};

}  // namespace velmur
