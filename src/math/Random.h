#pragma once

#include "math/Vector4D.h"

namespace velmur {

// Uniform random floats from the C library generator (never seeded here), a hash of points and
// a value noise. Everything is class-level; instances carry no state.
class Random {
public:
    virtual ~Random() = default;

    static float aleaFloatZeroOne();                 // [0, 1]
    static float aleaFloatMinusOneOne();             // [-1, 1]
    static float aleaFloatZeroRange(float r);        // [0, r]
    static float aleaFloatMinusRangeRange(float r);  // [-r, r]
    // Deterministic value in (-1, 1) attached to the point p (x, y, z) and the seed.
    static float aleaPoint(const Vector4D& p, int seed);
    // Value noise on a grid of step base: continuous, equal to aleaPoint at lattice corners.
    static float noise(const Vector4D& p, int base, int seed);
};

}  // namespace velmur
