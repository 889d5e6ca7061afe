#include "exchange/ExportOBJ.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

#include "building/ObjectBuilt.h"
#include "exchange/Palette.h"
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
    // Each cluster's mesh holds only its outer faces, but a block face against a block of the
    // next cluster is drawn on both sides: such pairs of faces are inside and left out.
    std::vector<const Triangle*> faces;
    std::map<std::array<std::tuple<float, float, float>, 3>, size_t> byCorners;
    for (const auto& [key, avatar] : building.avatars) {
        if (avatar == nullptr || avatar->shape == nullptr) continue;
        for (const Triangle* t : avatar->shape->triangles) {
            std::array<std::tuple<float, float, float>, 3> corners;
            for (int c = 0; c < 3; ++c)
                corners[c] = std::make_tuple(t->points[c]->x, t->points[c]->y, t->points[c]->z);
            std::sort(corners.begin(), corners.end());
            auto [entry, inserted] = byCorners.emplace(corners, faces.size());
            if (inserted) {
                faces.push_back(t);
            } else if (faces[entry->second] != nullptr &&
                       faces[entry->second]->getNormal().scal3D(t->getNormal()) < 0.0f) {
                faces[entry->second] = nullptr;
            } else {
                faces.push_back(t);
            }
        }
    }

    VectorIndex points, normals;
    std::map<unsigned int, std::vector<Face>> groups;
    for (const Triangle* t : faces) {
        if (t == nullptr) continue;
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
    std::ofstream obj(objName, std::ios::out | std::ios::trunc);
    std::ofstream mtl(mtlName, std::ios::out | std::ios::trunc);
    if (!obj.is_open() || !mtl.is_open()) {
        error = "cannot write " + (obj.is_open() ? mtlName : objName);
        obj.close();
        mtl.close();
        std::remove(objName.c_str());
        std::remove(mtlName.c_str());
        return false;
    }
    obj << "# velmur building: " << triangleCount << " triangles, coordinates in cells, y up\n"
        << "mtllib " << baseName(mtlName)
        << "\n"
        // Our own loader would otherwise stand the model on y = 0.
        << "# shapecenter\n";
    char line[128];
    for (const Vector4D& p : points.values) {
        std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
        obj << line;
    }
    for (const Vector4D& n : normals.values) {
        std::snprintf(line, sizeof line, "vn %.9g %.9g %.9g\n", n.x, n.y, n.z);
        obj << line;
    }
    mtl << "# velmur palette\n";
    for (const auto& [code, faces] : groups) {
        obj << "g " << materialName(code) << "\nusemtl " << materialName(code) << "\n";
        for (const Face& f : faces)
            obj << "f " << f.point[0] << "//" << f.normal << " " << f.point[1] << "//" << f.normal
                << " " << f.point[2] << "//" << f.normal << "\n";
        const Vector4D colour = Palette::colour(code);
        std::snprintf(line, sizeof line, "Kd %.4g %.4g %.4g\n", colour.x, colour.y, colour.z);
        mtl << "\nnewmtl " << materialName(code) << "\n" << line;
    }
    obj.close();
    mtl.close();
    if (obj.fail() || mtl.fail()) {
        error = "cannot write " + (obj.fail() ? objName : mtlName);
        std::remove(objName.c_str());
        std::remove(mtlName.c_str());
        return false;
    }
    return true;
}

}  // namespace velmur
