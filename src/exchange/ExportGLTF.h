#pragma once

#include <string>

namespace velmur {

class ObjectBuilt;

// Writes a building as binary glTF 2.0 (.glb): the outer faces as the OBJ export writes them, in
// cell units with y up and flat normals; one primitive and one PBR material per colour used,
// whose base colour is the palette's.
class ExportGLTF {
public:
    // Triangles and colours written by the last call.
    size_t triangleCount = 0;
    size_t colourCount = 0;

    // False with one line in error; the file is then as it was.
    [[nodiscard]] bool write(const ObjectBuilt& building, const std::string& glbName,
                             std::string& error);
};

}  // namespace velmur
