/*
 * Writes a building's outer faces as an OBJ model with its MTL library and a palette PNG. write
 * indexes corners and normals through VectorIndex, which gives equal vectors the same 1-based
 * index, as OBJ counts them. It groups faces by material code in a std::map, so vt lines, groups
 * and materials all come out in ascending code order. All three files go through AtomicFile and
 * are finished before any replaces its name. The texture and library replace theirs before the
 * model does. On a later failure, those that did not exist before are removed.
 */
#include "exchange/ExportOBJ.h"

#include <lodepng.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "building/BuildingPalette.h"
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
        // A vector is inserted with the next 1-based index only if absent; otherwise the stored
        // index is returned. For example, (0,0,1) gets 1, (1,0,0) gets 2, and (0,0,1) again gets
        // 1.
        auto [entry, inserted] = indices.emplace(key, static_cast<int>(values.size()) + 1);
        if (inserted) values.push_back(v);
        return entry->second;
    }
    std::vector<Vector4D> values;

private:
    std::map<std::tuple<float, float, float>, int> indices;
};

struct Face {
    // Point indices are 1-based, and one normal index serves all three corners, since normals are
    // flat.
    int point[3];
    int normal;
};

std::string baseName(const std::string& path) {
    // Only '/' counts as a separator.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "a/b.obj" gives "a/b", while "a.d/b" stays as it is.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path.substr(0, dot) : path;
}

std::string materialName(unsigned int code) { return "material" + std::to_string(code); }

}  // namespace

std::string ExportOBJ::mtlNameFor(const std::string& objName) {
    return withoutExtension(objName) + ".mtl";
}

std::string ExportOBJ::paletteNameFor(const std::string& objName) {
    return withoutExtension(objName) + "-palette.png";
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

    const std::string mtlName = mtlNameFor(objName), pngName = paletteNameFor(objName);
    // The files are written beside their names and replace them only once all are complete.
    AtomicFile obj(objName), mtl(mtlName), png(pngName);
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
    // Each colour's faces take the middle of its texel of the palette texture.
    for (const auto& [code, faces] : groups) {
        // u = (code mod 256 + 0.5) / 256, so code 3 gives 3.5/256 ≈ 0.0137.
        std::snprintf(line, sizeof line, "vt %.9g 0.5\n", (code % 256 + 0.5) / 256.0);
        obj.stream() << line;
    }
    for (const Vector4D& n : normals.values) {
        std::snprintf(line, sizeof line, "vn %.9g %.9g %.9g\n", n.x, n.y, n.z);
        obj.stream() << line;
    }
    mtl.stream() << "# velmur palette\n";
    // The k-th group uses the k-th vt line, since both loops walk the same map in the same order.
    // With codes 0 and 5, code 5's faces use vt 2.
    int texel = 0;
    for (const auto& [code, faces] : groups) {
        ++texel;
        obj.stream() << "g " << materialName(code) << "\nusemtl " << materialName(code) << "\n";
        for (const Face& f : faces)
            obj.stream() << "f " << f.point[0] << "/" << texel << "/" << f.normal << " "
                         << f.point[1] << "/" << texel << "/" << f.normal << " " << f.point[2]
                         << "/" << texel << "/" << f.normal << "\n";
        const Vector4D& colour = building.getPalette().colour(code);
        // Kd takes red, green and blue only.
        std::snprintf(line, sizeof line, "Kd %.4g %.4g %.4g\n", colour.x, colour.y, colour.z);
        mtl.stream() << "\nnewmtl " << materialName(code) << "\n"
                     << line << "map_Kd " << baseName(pngName) << "\n";
    }
    std::vector<unsigned char> texels;
    // Every palette code gets a texel, used or not, so code k is texel k.
    for (unsigned int code = 0; code < BuildingPalette::size; ++code) {
        const Vector4D& c = building.getPalette().colour(code);
        for (float v : {c.x, c.y, c.z})
            texels.push_back(static_cast<unsigned char>(std::lround(v * 255.0f)));
        texels.push_back(255);  // drawn opaque, as in the editor
    }
    std::vector<unsigned char> encoded;
    // The image is BuildingPalette::size wide and 1 high, in lodepng's default 8-bit RGBA. An
    // encoding failure marks the texture's stream bad instead of writing to it.
    if (lodepng::encode(encoded, texels, BuildingPalette::size, 1) == 0)
        png.stream().write(reinterpret_cast<const char*>(encoded.data()),
                           static_cast<std::streamsize>(encoded.size()));
    else
        png.stream().setstate(std::ios::badbit);
    // A file that did not replace its name is removed with its object.
    for (AtomicFile* file : {&obj, &mtl, &png})
        if (!file->finish()) {
            error = "cannot write " + file->name();
            return false;
        }
    // The texture and the library first, which the model names. Should the model then fail to
    // replace its name, those that were not there before go again.
    struct stat status {};
    // Both are recorded before any replace. lstat does not follow links, so a link at the name
    // counts as present.
    const bool hadLibrary = ::lstat(mtlName.c_str(), &status) == 0;
    const bool hadTexture = ::lstat(pngName.c_str(), &status) == 0;
    for (AtomicFile* file : {&png, &mtl})
        if (!file->replace()) {
            // The texture is already in place when the library fails, so it is removed if it is
            // new.
            if (file == &mtl && !hadTexture) std::remove(pngName.c_str());
            error = "cannot replace " + file->name();
            return false;
        }
    if (!obj.replace()) {
        // Both files placed above are removed if they are new; one that existed before keeps the
        // new content.
        if (!hadLibrary) std::remove(mtlName.c_str());
        if (!hadTexture) std::remove(pngName.c_str());
        error = "cannot replace " + objName;
        return false;
    }
    return true;
}

}  // namespace velmur
