#pragma once

#include "math/Matrix4D.h"

namespace velmur {

// How the blocks' orientations follow a turn or a mirror of the cells they stand in: for each
// catalog block, orientation and transform, the orientation whose shape is the turned or
// mirrored shape, about the cell's centre. Where several orientations give that shape (a cube:
// all 24), the lowest code, so that saves are deterministic. Shapes are compared as the sets of
// their corners and of their face planes. Built from the catalog's shapes at first use; a block
// whose mirror image no orientation gives would keep its orientation (none of the catalog's).
class BlockOrientation {
public:
    // Mirrors across x, y, z; quarter turns (+90°, right-hand rule) about x, y, z.
    enum Transform { mirrorX, mirrorY, mirrorZ, turnX, turnY, turnZ, transformCount };

    // The orientation of block (catalog id) after transform; rotation itself when the block or
    // rotation is unknown.
    static unsigned int transformed(unsigned int block, unsigned int rotation, Transform transform);
    // The transform as a matrix about the origin.
    static Matrix4D matrix(Transform transform);
};

}  // namespace velmur
