#include "exchange/ExportOBJ.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "building/ObjectBuilt.h"
#include "core/AtomicFile.h"
#include "exchange/OuterFaces.h"
#include "geometry/Material.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "scene/Shape3D.h"

namespace velmur {

namespace {

// Indices of equal vectors are shared; corners of fused faces meet exactly.
class VectorIndex {
public:
    int indexOf(const Vector4D& v) {
        const auto key = std::make_tuple(v.x, v.y, v.z);
        auto [entry, inserted] = indices.emplace(key, static_cast<int>(values.size()) + 1);
        if (inserted) values.push_back(v);
        return entry->second;
    }
    std::vector<Vector4D> values;

private:
    std::map<std::tuple<float, float, float>, int> indices;
};

struct Face {
    int point[3];
    int normal;
};

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string materialName(unsigned int code) { return "material" + std::to_string(code); }

}  // namespace

std::string ExportOBJ::mtlNameFor(const std::string& objName) {
    const size_t slash = objName.find_last_of('/');
    const size_t dot = objName.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? objName.substr(0, dot) : objName) + ".mtl";
}

bool ExportOBJ::write(const ObjectBuilt& building, const std::string& objName, std::string& error) {
    triangleCount = 0;
    const float cell = building.getScale();
    const std::vector<const Triangle*> faces = outerFaces(building);

    VectorIndex points, normals;
    std::map<unsigned int, std::vector<Face>> groups;
    for (const Triangle* t : faces) {
        // The avatars' triangles are in the building's frame, at their cells' positions.
        Vector4D normal = t->getNormal();
        if (normal.norm3D() == 0.0f) continue;  // drawn as nothing
        normal.normalize3D();
        normal.w = 0.0f;
        Face face;
        for (int c = 0; c < 3; ++c) {
            const Vector4D& p = *t->points[c];
            face.point[c] = points.indexOf(Vector4D(p.x / cell, p.y / cell, p.z / cell, 1.0f));
        }
        face.normal = normals.indexOf(normal);
        groups[t->material != nullptr ? t->material->getCode() : 0].push_back(face);
        ++triangleCount;
    }

    const std::string mtlName = mtlNameFor(objName);
    // Both files are written beside their names and replace them only once both are complete.
    AtomicFile obj(objName), mtl(mtlName);
    obj.stream() << "# velmur building: " << triangleCount
                 << " triangles, coordinates in cells, y up\n"
                 << "mtllib " << baseName(mtlName)
                 << "\n"
                 // Our own loader would otherwise stand the model on y = 0.
                 << "# shapecenter\n";
    char line[128];
    for (const Vector4D& p : points.values) {
        std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
        obj.stream() << line;
    }
    for (const Vector4D& n : normals.values) {
        std::snprintf(line, sizeof line, "vn %.9g %.9g %.9g\n", n.x, n.y, n.z);
        obj.stream() << line;
    }
    mtl.stream() << "# velmur palette\n";
    for (const auto& [code, faces] : groups) {
        obj.stream() << "g " << materialName(code) << "\nusemtl " << materialName(code) << "\n";
        for (const Face& f : faces)
            obj.stream() << "f " << f.point[0] << "//" << f.normal << " " << f.point[1] << "//"
                         << f.normal << " " << f.point[2] << "//" << f.normal << "\n";
        const Vector4D& colour = building.getPalette().colour(code);
        std::snprintf(line, sizeof line, "Kd %.4g %.4g %.4g\n", colour.x, colour.y, colour.z);
        mtl.stream() << "\nnewmtl " << materialName(code) << "\n" << line;
    }
    // A file that did not replace its name is removed with its object.
    if (!obj.finish()) {
        error = "cannot write " + objName;
        return false;
    }
    if (!mtl.finish()) {
        error = "cannot write " + mtlName;
        return false;
    }
    // The library first, which the model names. Should the model then fail to replace its
    // name, a library that was not there before goes again.
    struct stat status {};
    const bool hadLibrary = ::lstat(mtlName.c_str(), &status) == 0;
    if (!mtl.replace()) {
        error = "cannot replace " + mtlName;
        return false;
    }
    if (!obj.replace()) {
        if (!hadLibrary) std::remove(mtlName.c_str());
        error = "cannot replace " + objName;
        return false;
    }
    return true;
}

}  // namespace velmur
