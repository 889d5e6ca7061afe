/*
 * Produces uniform floats by scaling std::rand() and builds a seeded value noise on top of a point
 * hash. aleaPoint turns a point and a seed into a fixed value through a sine and a fractional
 * part. noise finds the grid cell holding p with floorBase and fractBase, hashes its eight corners
 * with aleaPoint and blends them with MathExtended's fade and lerp. The uniform draws follow
 * whatever seed the C library generator holds.
 */
#include "math/Random.h"

#include <cmath>
#include <cstdlib>

#include "math/MathExtended.h"

namespace velmur {

namespace {

constexpr double pi = 3.14159265358979323846;

// rand() scaled to [0, 1] by the generator's own maximum, whatever the C library's is.
double unitDraw() { return static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX); }

}  // namespace

float Random::aleaFloatZeroOne() { return static_cast<float>(unitDraw()); }

// Maps [0, 1] onto [-1, 1]: a draw of 0.75 gives 2 × 0.25 = 0.5.
float Random::aleaFloatMinusOneOne() { return static_cast<float>(2.0 * (unitDraw() - 0.5)); }

float Random::aleaFloatZeroRange(float r) { return static_cast<float>(r * unitDraw()); }

float Random::aleaFloatMinusRangeRange(float r) {
    return static_cast<float>(r * 2.0 * (unitDraw() - 0.5));
}

float Random::aleaPoint(const Vector4D& p, int seed) {
    const Vector4D q = p + Vector4D(1.5f, 10.1f, 7.8f, 1.0f);
    const float d = q.scal3D(Vector4D(12.9898f, 78.233f, 88.3535f, 0.0f));
    // fmod brings d into (-pi, pi) with its sign kept, so sin always gets a small argument however
    // far the point lies.
    const double h = std::sin(std::fmod(static_cast<double>(d), pi) + 1.3156);
    // fmod keeps the sign of h, so the result lies in (-1, 1); seed 0 still scales by 0 + 1.
    return static_cast<float>(std::fmod(h * ((seed + 1) * 43758.5453), 1.0));
}

float Random::noise(const Vector4D& p, int base, int seed) {
    const float b = static_cast<float>(base);
    // c000 is the lower corner of p's cell and f the position inside it, in cells, smoothed by
    // fade; with base 0 both calls leave p as it is and every corner equals p.
    Vector4D c000 = p;
    c000.floorBase(base);
    Vector4D f = p;
    f.fractBase(base);
    MathExtended::fade(f);

    const Vector4D c100 = c000 + Vector4D(b, 0.0f, 0.0f, 0.0f);
    const Vector4D c110 = c000 + Vector4D(b, b, 0.0f, 0.0f);
    const Vector4D c010 = c000 + Vector4D(0.0f, b, 0.0f, 0.0f);
    const Vector4D c001 = c000 + Vector4D(0.0f, 0.0f, b, 0.0f);
    const Vector4D c101 = c001 + Vector4D(b, 0.0f, 0.0f, 0.0f);
    const Vector4D c111 = c001 + Vector4D(b, b, 0.0f, 0.0f);
    const Vector4D c011 = c001 + Vector4D(0.0f, b, 0.0f, 0.0f);

    auto lerp = [](float a, float b, float t) { return MathExtended::lerp(a, b, t); };
    // Four blends along x, then two along y, then one along z.
    const float u0 = lerp(aleaPoint(c000, seed), aleaPoint(c100, seed), f.x);
    const float u1 = lerp(aleaPoint(c010, seed), aleaPoint(c110, seed), f.x);
    const float u2 = lerp(aleaPoint(c001, seed), aleaPoint(c101, seed), f.x);
    const float u3 = lerp(aleaPoint(c011, seed), aleaPoint(c111, seed), f.x);
    const float w0 = lerp(u0, u1, f.y);
    const float w1 = lerp(u2, u3, f.y);
    return lerp(w0, w1, f.z);
}

}  // namespace velmur
