#pragma once

#include "math/Vector4D.h"

namespace velmur {

// Axis-aligned box.
class Box {
public:
    Vector4D min;
    Vector4D max;

    Box() = default;  // both corners at the origin
    // Any two opposite corners: min and max are sorted component by component (all four).
    Box(Vector4D a, Vector4D b);
    virtual ~Box() = default;

    // Bounds included; x, y, z only.
    bool isIn(const Vector4D& p) const;
};

}  // namespace velmur
