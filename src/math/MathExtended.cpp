/*
 * Linear interpolation, the quintic fade 6t⁵ − 15t⁴ + 10t³ and log2 through the natural log; the
 * vector forms apply them to x, y and z only.
 */
#include "math/MathExtended.h"

#include <cmath>

namespace velmur {

// This form returns exactly a at t = 0 and exactly b at t = 1.
float MathExtended::lerp(float a, float b, float t) { return a * (1.0f - t) + t * b; }

void MathExtended::lerp(Vector4D& out, const Vector4D& a, const Vector4D& b, float t) {
    out.setCoord(lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), 1.0f);
}

float MathExtended::fade(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }

void MathExtended::fade(Vector4D& v) {
    v.x = fade(v.x);
    v.y = fade(v.y);
    v.z = fade(v.z);
}

float MathExtended::log2(float x) {
    return static_cast<float>(std::log(static_cast<double>(x)) * invLog2);
}

}  // namespace velmur
