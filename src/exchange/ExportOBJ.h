#pragma once

#include <string>

namespace velmur {

class ObjectBuilt;

// Writes a building as a Wavefront OBJ file with its MTL file beside it (same name, ".mtl"):
// the fused outer faces as drawn, in cell units with y up, flat normals, one group per material
// named after its palette code, and the palette colours as diffuse colours.
class ExportOBJ {
public:
    // Triangles written by the last call.
    size_t triangleCount = 0;

    // False with one line in error; nothing is left behind then.
    [[nodiscard]] bool write(const ObjectBuilt& building, const std::string& objName,
                             std::string& error);
    // The MTL name of an OBJ name: its extension replaced by ".mtl".
    static std::string mtlNameFor(const std::string& objName);
};

}  // namespace velmur
