#pragma once

#include "math/Vector4D.h"

namespace velmur {

// Interpolation and easing. Everything is class-level; instances carry no state.
class MathExtended {
public:
    inline static const float invLog2 = 1.4426950f;  // 1 / ln 2

    virtual ~MathExtended() = default;

    static float lerp(float a, float b, float t);
    // out = lerp of x, y, z; out.w = 1.
    static void lerp(Vector4D& out, const Vector4D& a, const Vector4D& b, float t);
    static float fade(float t);     // quintic easing: 0 → 0, 0.5 → 0.5, 1 → 1
    static void fade(Vector4D& v);  // x, y, z in place
    static float log2(float x);
};

}  // namespace velmur
