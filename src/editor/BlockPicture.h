#pragma once

#include <vector>

#include "math/Matrix4D.h"

namespace velmur {

class Shape;

// A small lit picture of a block for the block panel: its shape in an orientation, seen from
// above its front-right corner without perspective, each face shaded by a light from above.
// Faces turned away are left out and the rest come from the farthest to the nearest, so that
// painting them in order hides what lies behind.
struct BlockPicture {
    struct Face {
        // Corners in the picture's square, [0, 1]², y down.
        float x[3], y[3];
        // From 0 (unlit) to 1, the factor of the block's colour.
        float light;
    };

    // rotation: about the cell's centre, as the building turns a block.
    static BlockPicture of(const Shape& shape, const Matrix4D& rotation);

    std::vector<Face> faces;
};

}  // namespace velmur
