#pragma once

#include <string>

namespace velmur {

class ObjectBuilt;

// Writes a building as a Wavefront OBJ file with its MTL file beside it (same name, ".mtl") and
// the palette as a 256 × 1 PNG texture ("NAME-palette.png", texel k the colour of code k): the
// fused outer faces as drawn, in cell units with y up, flat normals, one group per material
// named after its palette code whose faces point at its texel, and the palette colours as
// diffuse colours too.
class ExportOBJ {
public:
    // Triangles written by the last call.
    size_t triangleCount = 0;

    // False with one line in error; nothing is left behind then.
    [[nodiscard]] bool write(const ObjectBuilt& building, const std::string& objName,
                             std::string& error);
    // The MTL name of an OBJ name: its extension replaced by ".mtl".
    static std::string mtlNameFor(const std::string& objName);
    // The texture's name: the extension replaced by "-palette.png".
    static std::string paletteNameFor(const std::string& objName);
};

}  // namespace velmur
