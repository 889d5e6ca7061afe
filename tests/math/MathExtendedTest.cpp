/*
 * Tests the scalar easing and interpolation helpers, their in-place vector forms, base-two
 * logarithms and an axis-aligned box. The box tests check that the constructor sorts its corners
 * and that containment includes the faces.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Box.h"
#include "math/MathAssertions.h"
#include "math/MathExtended.h"

namespace velmur {
namespace {

using test::vectorNear;

TEST(MathExtended, FadeIsTheQuinticEasingCurve) {
    EXPECT_EQ(MathExtended::fade(0.0f), 0.0f);
    EXPECT_EQ(MathExtended::fade(1.0f), 1.0f);
    EXPECT_EQ(MathExtended::fade(0.5f), 0.5f);
    for (float t : {0.1f, 0.25f, 0.8f}) {
        // The curve is symmetric about its midpoint, so fade(t) + fade(1 − t) = 1.
        EXPECT_NEAR(MathExtended::fade(t) + MathExtended::fade(1.0f - t), 1.0f, 1e-6f) << t;
        // Multiplied out, this is 6t⁵ − 15t⁴ + 10t³.
        EXPECT_NEAR(MathExtended::fade(t), t * t * t * (10 - 15 * t + 6 * t * t), 1e-6f) << t;
    }
    // fade(0.01) = 1e-6 × (10 − 0.15 + 0.0006) ≈ 9.85e-6, far below the linear value of 0.01.
    EXPECT_LT(MathExtended::fade(0.01f), 0.0001f);  // flat at the ends

    Vector4D v(0.0f, 0.5f, 1.0f, 0.5f);
    // The vector overload fades in place, and only x, y and z change. Here 0, 0.5 and 1 are fixed
    // points of the curve.
    MathExtended::fade(v);
    EXPECT_TRUE(vectorNear(v, Vector4D(0, 0.5f, 1, 0.5f), 0.0f));
    Vector4D w(0.25f, 0.75f, 0.1f, 0.25f);
    MathExtended::fade(w);
    EXPECT_EQ(w.x, MathExtended::fade(0.25f));
    // w keeps its input value 0.25 while x becomes fade(0.25).
    EXPECT_EQ(w.w, 0.25f);
}

TEST(MathExtended, LerpBetweenEnds) {
    EXPECT_EQ(MathExtended::lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_EQ(MathExtended::lerp(2.0f, 4.0f, 0.0f), 2.0f);
    EXPECT_EQ(MathExtended::lerp(2.0f, 4.0f, 1.0f), 4.0f);
    // t is not clamped: −1 + 1.5 × (1 − (−1)) = 2 extrapolates past the end.
    EXPECT_EQ(MathExtended::lerp(-1.0f, 1.0f, 1.5f), 2.0f);

    Vector4D out(9, 9, 9, 9);
    // The result overwrites out. For example x = 0 + 0.75 × 4 = 3 and z = −4 + 0.75 × 8 = 2.
    MathExtended::lerp(out, Vector4D(0, 2, -4, 7), Vector4D(4, 2, 4, 3), 0.75f);
    EXPECT_TRUE(vectorNear(out, Vector4D(3, 2, 2, 1), 0.0f));
}

TEST(MathExtended, LogarithmInBaseTwo) {
    // The constant is 1 / ln 2. The tolerances widen as the result grows.
    EXPECT_FLOAT_EQ(MathExtended::invLog2, 1.4426950f);
    EXPECT_NEAR(MathExtended::log2(8.0f), 3.0f, 1e-6f);
    EXPECT_NEAR(MathExtended::log2(1.0f), 0.0f, 1e-7f);
    EXPECT_NEAR(MathExtended::log2(0.5f), -1.0f, 1e-6f);
    EXPECT_NEAR(MathExtended::log2(1024.0f), 10.0f, 1e-5f);
}

TEST(Box, CornersAreSortedOnAllFourComponents) {
    // The corners can be given in any order. min becomes (1, 2, 0, −1) and max becomes (3, 5, 4,
    // 1), component by component.
    const Box box(Vector4D(1, 5, 0, 1), Vector4D(3, 2, 4, -1));
    EXPECT_TRUE(vectorNear(box.min, Vector4D(1, 2, 0, -1), 0.0f));
    EXPECT_TRUE(vectorNear(box.max, Vector4D(3, 5, 4, 1), 0.0f));
}

TEST(Box, InsideIncludesTheFacesAndIgnoresW) {
    const Box box(Vector4D(1, 5, 0, 1), Vector4D(3, 2, 4, 1));
    struct Case {
        const char* name;
        Vector4D p;
        bool inside;
    } cases[] = {
        {"centre", {2, 3, 1, 1}, true},
        {"beyond z", {2, 3, 5, 1}, false},
        {"below x", {0.99f, 3, 1, 1}, false},
        {"above y", {2, 5.01f, 1, 1}, false},
        {"below z", {2, 3, -0.01f, 1}, false},
        {"on the min x face", {1, 3, 1, 1}, true},
        {"on the max y face", {2, 5, 1, 1}, true},
        {"min corner", {1, 2, 0, 1}, true},
        {"max corner", {3, 5, 4, 1}, true},
        {"w far outside", {2, 3, 1, 100}, true},
    };
    // Points on a face or corner count as inside. w is not tested, so w = 100 still passes.
    for (const Case& c : cases) EXPECT_EQ(box.isIn(c.p), c.inside) << "case " << c.name;

    // A box of zero thickness in z still contains points with z exactly 0, because both bounds are
    // inclusive.
    const Box flat(Vector4D(0, 0, 0, 0), Vector4D(2, 2, 0, 0));
    EXPECT_TRUE(flat.isIn(Vector4D(1, 1, 0, 1)));
    EXPECT_FALSE(flat.isIn(Vector4D(1, 1, 0.001f, 1)));
}

}  // namespace
}  // namespace velmur
