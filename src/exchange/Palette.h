#pragma once

#include "math/Vector4D.h"

namespace velmur {

// The editor's six colours (codes wrap around them), and the materials that let a building's
// 256 colour codes be read back.
class Palette {
public:
    static constexpr int size = 6;

    // Red, green, blue and alpha of the colour a material code is drawn in.
    static Vector4D colour(unsigned int code);
    // Registers a material for every colour code 0 to 255 that has none: the first six named on
    // in the building tool's way ("0", "01", "012", ...), the others "colour 6" and so on.
    static void registerMaterials();
};

}  // namespace velmur
