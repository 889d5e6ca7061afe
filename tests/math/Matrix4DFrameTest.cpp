/*
 * Tests setBaseMatrixXAxis, which builds a frame whose first column points along a given
 * direction. isFrameAlong checks that a result is finite, unit length, mutually orthogonal and
 * right-handed, with homogeneous w parts. The known cases pin down which perpendicular axes are
 * chosen, for example the cyclic (z, x, y) frame for +z. The remaining tests cover directions too
 * short to use, which must leave the matrix untouched, nearly-axis inputs, random directions, and
 * use during static initialisation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "math/MathAssertions.h"
#include "math/Matrix4D.h"

namespace velmur {
namespace {

using test::matrixNear;
using test::vectorNear;

// Built during dynamic initialisation: the frame compares against the static axes.
const Matrix4D staticFrameAlongZ = [] {
    Matrix4D frame;
    // A failed call marks element 0 with 99, so the static-initialisation test fails visibly
    // instead of comparing a zero matrix.
    if (!frame.setBaseMatrixXAxis(Vector4D(0, 0, 2, 0))) frame.m[0] = 99.0f;
    return frame;
}();

// Orthonormal, right-handed (column 2 = column 0 × column 1), first column along v, last
// column the homogeneous unit.
::testing::AssertionResult isFrameAlong(const Matrix4D& m, const Vector4D& v) {
    const Vector4D c0 = m.getColumn(0), c1 = m.getColumn(1), c2 = m.getColumn(2);
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m[i])) return ::testing::AssertionFailure() << "element " << i;
    // The expected first column is the input direction normalised in 3D. A 3D length of 3 along x
    // gives (1, 0, 0, 0).
    Vector4D direction = v;
    direction.normalize3D();
    if (!vectorNear(c0, direction, 1e-6f))
        return ::testing::AssertionFailure() << "column 0" << c0 << " for" << v;
    if (std::fabs(c1.norm3D() - 1.0f) > 1e-6f || std::fabs(c2.norm3D() - 1.0f) > 1e-6f)
        return ::testing::AssertionFailure() << "not unit:" << c1 << c2;
    if (std::fabs(c0.scal3D(c1)) > 1e-6f || std::fabs(c0.scal3D(c2)) > 1e-6f ||
        std::fabs(c1.scal3D(c2)) > 1e-6f)
        return ::testing::AssertionFailure() << "not orthogonal:" << c0 << c1 << c2;
    // Only the 3D part of column 2 is compared, with w forced to 0 to match the cross product.
    if (!vectorNear(c0.pvect3D(c1), Vector4D(c2.x, c2.y, c2.z, 0), 1e-6f))
        return ::testing::AssertionFailure() << "not right-handed:" << c0 << c1 << c2;
    // Columns 1 and 2 must have w exactly 0, and column 3 must equal the homogeneous unit exactly.
    if (c1.w != 0.0f || c2.w != 0.0f || !vectorNear(m.getColumn(3), Vector4D::axisW, 0.0f))
        return ::testing::AssertionFailure() << "bad homogeneous parts\n" << m;
    return ::testing::AssertionSuccess();
}

TEST(Matrix4DFrame, KnownDirections) {
    // r = √0.5 ≈ 0.7071 is each component of a unit diagonal in a coordinate plane.
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector4D v, c0, c1, c2;
    } cases[] = {
        {"+x", {3, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"+y", {0, 0.5f, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}},
        {"+z", {0, 0, 2, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {"diagonal xy", {1, 1, 0, 0}, {r, r, 0, 0}, {r, -r, 0, 0}, {0, 0, -1, 0}},
        {"-y", {0, -1, 0, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},
        {"-z", {0, 0, -4, 0}, {0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}},
        {"xz plane", {1, 0, 1, 0}, {r, 0, r, 0}, {r, 0, -r, 0}, {0, 1, 0, 0}},
        // Along -x neither y nor z can carry the perpendicular: a half turn about z.
        {"-x", {-1, 0, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}},
        {"-x long", {-5, 0, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}},
        // w is kept in column 0, so (1, 0, 0, 5) is not the x axis and takes the same path.
        {"+x with w", {1, 0, 0, 5}, {1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        Matrix4D m;
        ASSERT_TRUE(m.setBaseMatrixXAxis(c.v)) << "case " << c.name;
        EXPECT_TRUE(matrixNear(m, Matrix4D(c.c0, c.c1, c.c2, Vector4D::axisW), 1e-6f))
            << "case " << c.name;
        // With w set, column 0 keeps that w, so the orthonormality check is run only on pure
        // directions.
        if (c.v.w == 0.0f) {
            EXPECT_TRUE(isFrameAlong(m, c.v)) << "case " << c.name;
        }
    }
}

TEST(Matrix4DFrame, NoDirectionLeavesTheMatrixUnchanged) {
    // Three inputs that yield no direction: zero, a 3D length of about 1.1e-4, and a vector with
    // only a w part.
    const Vector4D noDirection[] = {{0, 0, 0, 0}, {0.00005f, 0, -0.0001f, 0}, {0, 0, 0, 1}};
    for (const Vector4D& v : noDirection) {
        Matrix4D m = Matrix4D::getRx(0.3f);
        EXPECT_FALSE(m.setBaseMatrixXAxis(v)) << v;
        // A tolerance of zero proves that not one element of the rotation was touched.
        EXPECT_TRUE(matrixNear(m, Matrix4D::getRx(0.3f), 0.0f)) << v;
    }
}

TEST(Matrix4DFrame, NearlyAxisDirectionsStayFinite) {
    // Components next to zero go down to the subnormal 1e-38. These exercise the branch choice
    // near the ±x, +y and +z axes, where a division could overflow.
    const Vector4D cases[] = {
        {-1, 1e-20f, 0, 0},    {-1, -1e-30f, 0, 0}, {-1, 0, 1e-25f, 0}, {-1, 0, -1e-38f, 0},
        {-1, 1e-5f, 1e-5f, 0}, {1e-20f, 1, 0, 0},   {-1e-30f, 0, 1, 0}, {1, 0.001f, 0, 0},
    };
    for (const Vector4D& v : cases) {
        Matrix4D m;
        ASSERT_TRUE(m.setBaseMatrixXAxis(v)) << v;
        EXPECT_TRUE(isFrameAlong(m, v)) << v;
    }
}

TEST(Matrix4DFrame, RandomDirectionsGiveRightHandedOrthonormalFrames) {
    // A fixed seed makes every run test the same 500 directions.
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<float> component(-10.0f, 10.0f);
    for (int i = 0; i < 500; ++i) {
        Vector4D v(component(generator), component(generator), component(generator), 0);
        // Every third case lies in a coordinate plane, where the construction changes branch.
        if (i % 3 == 1) v.y = 0;
        if (i % 3 == 2) v.z = 0;
        // Null vectors are skipped, because the construction refuses them.
        if (v.isNull()) continue;
        Matrix4D m;
        ASSERT_TRUE(m.setBaseMatrixXAxis(v)) << v;
        EXPECT_TRUE(isFrameAlong(m, v)) << "case " << i;
    }
}

TEST(Matrix4DFrame, UsableDuringStaticInitialisation) {
    // This matches the +z case: columns z, x, y and the homogeneous unit.
    EXPECT_TRUE(matrixNear(
        staticFrameAlongZ,
        Matrix4D(Vector4D::axisZ, Vector4D::axisX, Vector4D::axisY, Vector4D::axisW), 0.0f));
}

}  // namespace
}  // namespace velmur
