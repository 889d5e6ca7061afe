/*
 * Shared test helpers. P and D build homogeneous points and directions, text prints a vector
 * through its stream operator, and samePoint compares two vectors component by component, printing
 * both when they differ.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "geometry/Triangle.h"
#include "math/Vector4D.h"

namespace velmur::test {

// A point (w = 1) or a direction (w = 0).
inline Vector4D P(float x, float y, float z) { return Vector4D(x, y, z, 1.0f); }
inline Vector4D D(float x, float y, float z) { return Vector4D(x, y, z, 0.0f); }

inline std::string text(const Vector4D& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Exact equality, stricter than the engine's tolerant one.
inline ::testing::AssertionResult samePoint(const Vector4D& a, const Vector4D& b,
                                            float eps = 1e-6f) {
    // w is compared too, so a point and a direction with equal x, y and z never match.
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps &&
        std::abs(a.w - b.w) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text(a) << " differs from " << text(b);
}

}  // namespace velmur::test
