#pragma once

#include "math/Vector4D.h"

namespace velmur {

// The editor's starting palette: the colour of each material code (codes wrap around it, as
// in the block program), and the materials that let a save's codes be read back.
class Palette {
public:
    static constexpr int size = 6;

    // Red, green, blue and alpha of the colour a material code is drawn in.
    static Vector4D colour(unsigned int code);
    // Registers a material for every palette code that has none, named on in the building
    // tool's way ("0", "01", "012", ...).
    static void registerMaterials();
};

}  // namespace velmur
