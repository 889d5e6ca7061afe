/*
 * Tests Matrix4D, which stores its sixteen floats column by column, with element (row r, column c)
 * at m[4c + r]. The shared fixtures are counting, where every element is distinct, and placement,
 * a rotation plus a translation. The tests cover the storage layout, row operations, products, the
 * restricted mul3 product, element-wise arithmetic, and equality with a tolerance. They also cover
 * world and local rotations, Gauss-Jordan inversion and its two pivot steps, the perspective
 * projection, text output and loading, and the instance counter. Inversion runs normalisePivot
 * then cleanFromPivot for each column, mirroring every row operation onto the matrix that becomes
 * the inverse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "math/MathAssertions.h"
#include "math/Matrix4D.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

using test::matrixNear;
using test::vectorNear;

// This is π/2 in float.
constexpr float halfPi = 1.57079632679f;

// A matrix whose elements all differ: element i holds i + 1.
Matrix4D counting() {
    Matrix4D m;
    // Column c, row r holds 4c + r + 1. For example, row 1 reads 2, 6, 10, 14.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
    return m;
}

// A rigid placement with a translation, the typical model matrix.
Matrix4D placement() {
    // The rotation block is Rz(0.4) × Rx(−1.1), placed at (2, −3, 5).
    Matrix4D m = Matrix4D::getRz(0.4f) * Matrix4D::getRx(-1.1f);
    m.setPosition(2.0f, -3.0f, 5.0f);
    return m;
}

TEST(Matrix4DLayout, ColumnMajorStorage) {
    const Matrix4D zero;
    // The default constructor zeroes every element.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(zero.m[i], 0.0f) << i;

    const Matrix4D m(Vector4D(1, 2, 3, 4), Vector4D(5, 6, 7, 8), Vector4D(9, 10, 11, 12),
                     Vector4D(13, 14, 15, 16));
    EXPECT_TRUE(matrixNear(m, counting(), 0.0f));
    EXPECT_TRUE(vectorNear(m.getColumn(2), Vector4D(9, 10, 11, 12), 0.0f));
    // Row 1 gathers elements 1, 5, 9 and 13, which hold 2, 6, 10 and 14.
    EXPECT_TRUE(vectorNear(m.getLine(1), Vector4D(2, 6, 10, 14), 0.0f));
    // The position is column 3, including its w element of 16.
    EXPECT_TRUE(vectorNear(m.getPosition(), Vector4D(13, 14, 15, 16), 0.0f));
    const float* raw = m.m;
    // The offset is 4 × 3 + 1 = 13, which holds 13 + 1 = 14.
    EXPECT_EQ(raw[4 * 3 + 1], 14.0f);  // row 1, column 3

    Matrix4D rows;
    // setLines takes rows, so its arguments are the transposes of the columns given above.
    rows.setLines(Vector4D(1, 5, 9, 13), Vector4D(2, 6, 10, 14), Vector4D(3, 7, 11, 15),
                  Vector4D(4, 8, 12, 16));
    EXPECT_TRUE(matrixNear(rows, counting(), 0.0f));
    Matrix4D columns;
    columns.setColumns(m.getColumn(0), m.getColumn(1), m.getColumn(2), m.getColumn(3));
    EXPECT_TRUE(matrixNear(columns, counting(), 0.0f));

    Matrix4D edited = counting();
    // Writing row 3 overwrites the last element of every column, so column 1 becomes (5, 6, 7,
    // −2).
    edited.setLine(3, Vector4D(-1, -2, -3, -4));
    EXPECT_TRUE(vectorNear(edited.getColumn(1), Vector4D(5, 6, 7, -2), 0.0f));
    // Zeroing column 0 also zeroes the first element of row 3.
    edited.setColumn(0, Vector4D(0, 0, 0, 0));
    EXPECT_TRUE(vectorNear(edited.getLine(3), Vector4D(0, -2, -3, -4), 0.0f));
}

TEST(Matrix4DLayout, RowOperations) {
    Matrix4D m = counting();
    // Rows 0 and 2 of counting start as (1, 5, 9, 13) and (3, 7, 11, 15).
    m.exchangeLines(0, 2);
    EXPECT_TRUE(vectorNear(m.getLine(0), Vector4D(3, 7, 11, 15), 0.0f));
    EXPECT_TRUE(vectorNear(m.getLine(2), Vector4D(1, 5, 9, 13), 0.0f));
    // Row 1 starts as (2, 6, 10, 14) and is halved to (1, 3, 5, 7).
    m.mulLine(1, 0.5f);
    EXPECT_TRUE(vectorNear(m.getLine(1), Vector4D(1, 3, 5, 7), 0.0f));
    // (4, 8, 12, 16) − 2 × (1, 3, 5, 7) = (2, 2, 2, 2). The source row stays unchanged.
    m.addMulLineToLine(-2.0f, 1, 3);  // row 3 -= 2 × row 1
    EXPECT_TRUE(vectorNear(m.getLine(3), Vector4D(2, 2, 2, 2), 0.0f));
    EXPECT_TRUE(vectorNear(m.getLine(1), Vector4D(1, 3, 5, 7), 0.0f));
}

TEST(Matrix4DLayout, IdentityAndPlacement) {
    Matrix4D identity = counting();
    // setI4 overwrites every element, including the distinct values from counting.
    identity.setI4();
    EXPECT_TRUE(matrixNear(
        identity, Matrix4D(Vector4D::axisX, Vector4D::axisY, Vector4D::axisZ, Vector4D::axisW),
        0.0f));
    EXPECT_TRUE(matrixNear(Matrix4D::getI4(), identity, 0.0f));

    Matrix4D m = Matrix4D::getI4();
    // The vector form of setPosition copies w as well, so element 15 becomes 0.
    m.setPosition(Vector4D(1, 2, 3, 0));
    EXPECT_EQ(m.m[15], 0.0f);
    // Only x, y and z are added, so the translation's w of 7 is ignored. Element 15 ends at 1.
    m.translate3D(Vector4D(1, 1, 1, 7));
    EXPECT_TRUE(vectorNear(m.getPosition(), Vector4D(2, 3, 4, 1), 0.0f));
    // The three-float form sets w to 1.
    m.setPosition(-1, -2, -3);
    EXPECT_TRUE(vectorNear(m.getPosition(), Vector4D(-1, -2, -3, 1), 0.0f));

    Matrix4D scaled = counting();
    // enlarge scales only the upper 3×3 block, meaning indices below 12 that are not row 3. m[0]
    // goes from 1 to 2, while m[3] = 4 and m[12] = 13 stay.
    scaled.enlarge(2.0f);
    for (int i = 0; i < 16; ++i) {
        const bool inBlock = i < 12 && i % 4 != 3;
        EXPECT_EQ(scaled.m[i], (inBlock ? 2.0f : 1.0f) * (i + 1)) << "element " << i;
    }
}

TEST(Matrix4DProducts, MatrixTimesVectorAndMatrix) {
    const Matrix4D a = counting();
    // A unit x vector picks out column 0.
    EXPECT_TRUE(vectorNear(a * Vector4D(1, 0, 0, 0), Vector4D(1, 2, 3, 4), 0.0f));
    // Column 1 plus column 3 gives (5, 6, 7, 8) + (13, 14, 15, 16) = (18, 20, 22, 24).
    EXPECT_TRUE(vectorNear(a * Vector4D(0, 1, 0, 1), Vector4D(18, 20, 22, 24), 0.0f));

    // Element (r, c) of a × b is row r of a dot column c of b.
    Matrix4D b = Matrix4D::getI4();
    b.m[4] = 2.0f;  // row 0, column 1
    const Matrix4D ab = a * b;
    EXPECT_TRUE(vectorNear(ab.getColumn(0), a.getColumn(0), 0.0f));
    // Column 1 of b is (2, 1, 0, 0), so column 1 of a × b is 2 × column 0 + column 1 of a.
    EXPECT_TRUE(vectorNear(ab.getColumn(1), a.getColumn(1) + a.getColumn(0) * 2.0f, 0.0f));
    const Matrix4D ba = b * a;
    // Row 0 of b is (1, 2, 0, 0), so row 0 of b × a is row 0 + 2 × row 1 of a.
    EXPECT_TRUE(vectorNear(ba.getLine(0), a.getLine(0) + a.getLine(1) * 2.0f, 0.0f));

    // (a × b) × v = a × (b × v): the product composes transformations.
    const Matrix4D p = placement();
    const Matrix4D q = Matrix4D::getRy(0.7f) * Matrix4D::getRx(0.2f);
    const Vector4D v(0.3f, -1.2f, 2.0f, 1.0f);
    EXPECT_TRUE(vectorNear((p * q) * v, p * (q * v), 1e-5f));
    EXPECT_TRUE(matrixNear(a * Matrix4D::getI4(), a, 0.0f));
    EXPECT_TRUE(matrixNear(Matrix4D::getI4() * a, a, 0.0f));

    // Translate then rotate differs from rotate then translate.
    Matrix4D t = Matrix4D::getI4();
    t.setPosition(1, 0, 0);
    const Matrix4D rz = Matrix4D::getRz(halfPi);
    // In rz × t, t applies first. The origin moves to (1, 0, 0) and is then turned to (0, 1, 0).
    // In t × rz the rotation leaves the origin in place, and the translation then moves it.
    EXPECT_TRUE(vectorNear((rz * t) * Vector4D::axisW, Vector4D(0, 1, 0, 1), 1e-6f));
    EXPECT_TRUE(vectorNear((t * rz) * Vector4D::axisW, Vector4D(1, 0, 0, 1), 1e-6f));
}

TEST(Matrix4DProducts, Mul3MultipliesBlocksAndCopiesTheRestFromTheRightOperand) {
    const Matrix4D a = counting();
    Matrix4D b = placement();
    // Row 3 and element 15 are filled with non-zero values, so mul3 must differ from the full
    // product.
    b.m[3] = 0.25f;
    b.m[7] = -0.5f;
    b.m[11] = 0.75f;
    b.m[15] = 3.0f;
    const Matrix4D full = a * b;
    const Matrix4D product = a.mul3(b);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            float sum = 0.0f;
            // Only k < 3 contributes, which is the product of the two 3×3 blocks.
            for (int k = 0; k < 3; ++k) sum += a.m[4 * k + r] * b.m[4 * c + k];
            EXPECT_NEAR(product.m[4 * c + r], sum, 1e-5f) << "row " << r << " column " << c;
        }
    // Row 3 and column 3 come unchanged from the right operand b, not from a.
    for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(product.m[i], b.m[i]) << "element " << i;
    EXPECT_FALSE(product == full);
}

TEST(Matrix4DProducts, ElementWiseArithmetic) {
    const Matrix4D a = counting();
    const Matrix4D i = Matrix4D::getI4();
    Matrix4D sum = a + i;
    // Only the diagonal gains 1: m[0] = 1 + 1, while m[1] stays 2.
    EXPECT_EQ(sum.m[0], 2.0f);
    EXPECT_EQ(sum.m[1], 2.0f);
    EXPECT_TRUE(matrixNear(sum - i, a, 0.0f));
    sum -= a;
    EXPECT_TRUE(matrixNear(sum, i, 0.0f));
    sum += a;
    EXPECT_TRUE(matrixNear(sum, a + i, 0.0f));
    // Element 15 holds 16, and 16 × 2 = 32.
    EXPECT_EQ((a * 2.0f).m[15], 32.0f);
    Matrix4D scaled = a;
    scaled *= -1.0f;
    EXPECT_TRUE(matrixNear(scaled + a, Matrix4D(), 0.0f));
}

TEST(Matrix4DEquality, ToleranceRelativeToTheLeftOperand) {
    struct Case {
        const char* name;
        int index;
        float left, right;
        bool leftEqualsRight, rightEqualsLeft;
    } cases[] = {
        {"same", 5, 3.0f, 3.0f, true, true},
        {"tiny left, absolute", 0, 0.00009f, 0.00018f, true, false},
        {"both tiny", 7, 0.00001f, -0.00005f, true, true},
        {"relative inside", 10, 1000.0f, 1000.09f, true, true},
        {"relative outside", 15, 1000.0f, 1000.2f, false, false},
        {"small relative inside", 12, 0.5f, 0.50004f, true, true},
        {"small relative outside", 12, 0.5f, 0.50006f, false, false},
        {"zero against small", 3, 0.0f, 0.0002f, false, false},
        // The deviation is divided by the left-hand operand: one float step decides.
        {"relative to the left operand", 9, 1.11093187f, 1.11104298f, false, true},
    };
    for (const Case& c : cases) {
        Matrix4D left = placement();
        Matrix4D right = left;
        left.m[c.index] = c.left;
        right.m[c.index] = c.right;
        EXPECT_EQ(left == right, c.leftEqualsRight) << "case " << c.name;
        EXPECT_EQ(right == left, c.rightEqualsLeft) << "case " << c.name;
        // != is always the negation of == with the same operand order.
        EXPECT_EQ(left != right, !c.leftEqualsRight) << "case " << c.name;
    }
}

// Each quarter turn is counter-clockwise seen from the positive axis, for example Rx takes y to z.
// A half turn about z maps (1, 2, 3) to (−1, −2, 3).
TEST(Matrix4DRotation, ElementaryRotationsAreRightHanded) {
    struct Case {
        const char* name;
        Matrix4D rotation;
        Vector4D from, to;
    } cases[] = {
        {"Rx y to z", Matrix4D::getRx(halfPi), {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"Rx z to -y", Matrix4D::getRx(halfPi), {0, 0, 1, 0}, {0, -1, 0, 0}},
        {"Ry z to x", Matrix4D::getRy(halfPi), {0, 0, 1, 0}, {1, 0, 0, 0}},
        {"Ry x to -z", Matrix4D::getRy(halfPi), {1, 0, 0, 0}, {0, 0, -1, 0}},
        {"Rz x to y, point", Matrix4D::getRz(halfPi), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"Rz y to -x", Matrix4D::getRz(halfPi), {0, 1, 0, 0}, {-1, 0, 0, 0}},
        {"Rx keeps x", Matrix4D::getRx(0.8f), {2, 0, 0, 1}, {2, 0, 0, 1}},
        {"Rz half turn", Matrix4D::getRz(2 * halfPi), {1, 2, 3, 1}, {-1, -2, 3, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(vectorNear(c.rotation * c.from, c.to, 1e-6f)) << "case " << c.name;
}

// Exact equality requires each element to be the double-precision sine or cosine rounded once to
// float.
TEST(Matrix4DRotation, SinAndCosAreDoublePrecisionRoundedToFloat) {
    const float a = 0.3f;
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const Matrix4D rx = Matrix4D::getRx(a);
    // Rx places cos at rows/columns (1, 1) and (2, 2), sin at row 2 column 1, and −sin at row 1
    // column 2.
    EXPECT_EQ(rx.m[5], c);
    EXPECT_EQ(rx.m[9], -s);
    EXPECT_EQ(rx.m[6], s);
    EXPECT_EQ(rx.m[10], c);
    const Matrix4D ry = Matrix4D::getRy(a);
    EXPECT_EQ(ry.m[0], c);
    EXPECT_EQ(ry.m[8], s);
    EXPECT_EQ(ry.m[2], -s);
    const Matrix4D rz = Matrix4D::getRz(a);
    EXPECT_EQ(rz.m[4], -s);
    EXPECT_EQ(rz.m[1], s);
    EXPECT_EQ(rz.m[15], 1.0f);
}

TEST(Matrix4DRotation, RotXYZMultiplyFromTheLeftIncludingTranslation) {
    struct Case {
        const char* name;
        void (Matrix4D::*rotate)(float);
        Matrix4D (*elementary)(float);
    } cases[] = {
        {"x", &Matrix4D::rotX, &Matrix4D::getRx},
        {"y", &Matrix4D::rotY, &Matrix4D::getRy},
        {"z", &Matrix4D::rotZ, &Matrix4D::getRz},
    };
    for (const Case& c : cases) {
        for (float angle : {0.35f, -2.0f}) {
            Matrix4D m = counting();
            (m.*c.rotate)(angle);
            EXPECT_TRUE(matrixNear(m, c.elementary(angle) * counting(), 1e-5f))
                << "case " << c.name << " angle " << angle;
        }
    }
}

TEST(Matrix4DRotation, RotXTurnsThePositionRotULocalKeepsIt) {
    const float a = 0.6f;
    const float s = std::sin(a), c = std::cos(a);
    Matrix4D world = Matrix4D::getI4();
    world.setPosition(0, 5, 0);
    // Rotating the position (0, 5, 0) about x gives (0, 5cos a, 5sin a).
    world.rotX(a);
    EXPECT_TRUE(vectorNear(world.getPosition(), Vector4D(0, 5 * c, 5 * s, 1), 1e-5f));

    Matrix4D local = Matrix4D::getI4();
    local.setPosition(0, 5, 0);
    local.rotULocal(Vector4D(1, 0, 0, 0), a);
    // rotULocal changes only the orientation block, so the position stays exact.
    EXPECT_TRUE(vectorNear(local.getPosition(), Vector4D(0, 5, 0, 1), 0.0f));
    // The 3×3 blocks agree: both turn the orientation the same way.
    Matrix4D block = world;
    // The position is reset so that only the rotation blocks are compared.
    block.setPosition(0, 5, 0);
    EXPECT_TRUE(matrixNear(local, block, 1e-6f));
}

TEST(Matrix4DRotation, RotULocalAboutTheAxesMatchesElementaryRotations) {
    const float a = 1.234f;
    Matrix4D rx = Matrix4D::getI4(), ry = Matrix4D::getI4(), rz = Matrix4D::getI4();
    // On the identity, a rotation about each unit axis must reproduce the elementary rotations.
    rx.rotULocal(Vector4D::axisX, a);
    ry.rotULocal(Vector4D::axisY, a);
    rz.rotULocal(Vector4D::axisZ, a);
    EXPECT_TRUE(matrixNear(rx, Matrix4D::getRx(a), 1e-6f));
    EXPECT_TRUE(matrixNear(ry, Matrix4D::getRy(a), 1e-6f));
    EXPECT_TRUE(matrixNear(rz, Matrix4D::getRz(a), 1e-6f));

    // Any unit axis stays fixed; the block is left-multiplied; elements 3, 7, 11 stay.
    Vector4D axis(1, -2, 2, 0);
    axis.normalize3D();
    Matrix4D m = placement();
    // Row 3 of column 0 is given a marker value, which must survive the rotation.
    m.m[3] = 0.5f;
    const Matrix4D before = m;
    m.rotULocal(axis, a);
    Matrix4D pure = Matrix4D::getI4();
    pure.rotULocal(axis, a);
    EXPECT_TRUE(vectorNear(pure * axis, axis, 1e-6f));
    for (int col = 0; col < 3; ++col) {
        Vector4D expected = pure * before.getColumn(col);
        // Row 3 is not rotated, so each expected column keeps its original w.
        expected.w = before.getColumn(col).w;
        EXPECT_TRUE(vectorNear(m.getColumn(col), expected, 1e-5f)) << "column " << col;
    }
    // The position column must stay exactly as it was.
    EXPECT_TRUE(vectorNear(m.getColumn(3), before.getColumn(3), 0.0f));
}

TEST(Matrix4DRotation, RotRLocalUsesTheLengthAsAngle) {
    Matrix4D byVector = placement();
    // The vector's direction is the axis and its length, 0.5, is the angle, the same as
    // rotULocal(axisZ, 0.5).
    byVector.rotRLocal(Vector4D(0, 0, 0.5f, 0));
    Matrix4D byAxis = placement();
    byAxis.rotULocal(Vector4D::axisZ, 0.5f);
    EXPECT_TRUE(matrixNear(byVector, byAxis, 1e-6f));

    Matrix4D unchanged = placement();
    // A zero vector leaves every element exactly unchanged.
    unchanged.rotRLocal(Vector4D());
    EXPECT_TRUE(matrixNear(unchanged, placement(), 0.0f));
}

TEST(Matrix4DInvert, InverseTimesMatrixIsIdentity) {
    Matrix4D scaled = placement();
    // Uniform scaling by 3 means the inverse is no longer the transpose.
    scaled.enlarge(3.0f);
    const Matrix4D cases[] = {Matrix4D::getI4(), placement(), scaled,
                              Matrix4D(Vector4D(2, 1, 0, 0), Vector4D(1, 3, 1, 0),
                                       Vector4D(0, 1, 4, 1), Vector4D(1, 0, 2, 5))};
    for (const Matrix4D& m : cases) {
        Matrix4D inverse;
        // invert writes into its argument and returns whether it succeeded.
        ASSERT_TRUE(m.invert(inverse)) << m;
        EXPECT_TRUE(matrixNear(m * inverse, Matrix4D::getI4(), 1e-5f)) << m;
        EXPECT_TRUE(matrixNear(inverse * m, Matrix4D::getI4(), 1e-5f)) << m;
    }
}

TEST(Matrix4DInvert, RowExchangesForZeroAndSmallPivots) {
    // Permutation matrix: every pivot starts at zero; its inverse is its transpose.
    const Matrix4D permutation(Vector4D(0, 0, 1, 0), Vector4D(1, 0, 0, 0), Vector4D(0, 0, 0, 1),
                               Vector4D(0, 1, 0, 0));
    Matrix4D inverse;
    ASSERT_TRUE(permutation.invert(inverse));
    Matrix4D transpose;
    // Writing each row as a column builds the transpose.
    for (int r = 0; r < 4; ++r) transpose.setColumn(r, permutation.getLine(r));
    EXPECT_TRUE(matrixNear(inverse, transpose, 0.0f));

    // A tiny but non-zero leading pivot needs partial pivoting to stay accurate.
    const Matrix4D tinyPivot(Vector4D(1e-7f, 1, 0, 0), Vector4D(1, 1, 0, 0), Vector4D(0, 0, 1, 0),
                             Vector4D(0, 0, 0, 1));
    ASSERT_TRUE(tinyPivot.invert(inverse));
    EXPECT_TRUE(matrixNear(tinyPivot * inverse, Matrix4D::getI4(), 1e-5f));
}

TEST(Matrix4DInvert, SingularMatricesAreRefused) {
    const Matrix4D firstColumnZero(Vector4D(), Vector4D(1, 2, 3, 4), Vector4D(0, 1, 0, 0),
                                   Vector4D(0, 0, 1, 1));
    // Rows 0 and 1 are both (1, 2, 3, 4).
    const Matrix4D equalRows(Vector4D(1, 1, 3, 0), Vector4D(2, 2, 1, 0), Vector4D(3, 3, 2, 0),
                             Vector4D(4, 4, 5, 1));
    // Column 2 = column 0 + column 1: the third pivot vanishes after elimination.
    const Matrix4D dependentColumns(Vector4D(1, 0, 2, 0), Vector4D(0, 1, 1, 0),
                                    Vector4D(1, 1, 3, 0), Vector4D(0, 0, 0, 1));
    Matrix4D noLastRow = Matrix4D::getI4();
    // Clearing element 15 leaves row 3 all zero.
    noLastRow.m[15] = 0.0f;
    const struct {
        const char* name;
        Matrix4D m;
    } cases[] = {{"zero", Matrix4D()},
                 {"first column zero", firstColumnZero},
                 {"equal rows", equalRows},
                 {"dependent columns", dependentColumns},
                 {"projection-like, no last pivot", noLastRow}};
    for (const auto& c : cases) {
        Matrix4D result;
        EXPECT_FALSE(c.m.invert(result)) << "case " << c.name;
    }
}

TEST(Matrix4DInvert, PivotStepChoosesFirstLargestRowAndMirrorsOnOther) {
    // Column 0 is (0, −2, 2, 1). Rows 1 and 2 tie for the largest absolute value, 2.
    Matrix4D m(Vector4D(0, -2, 2, 1), Vector4D(1, 0, 0, 0), Vector4D(0, 1, 0, 0),
               Vector4D(0, 0, 1, 0));
    Matrix4D other = Matrix4D::getI4();
    ASSERT_TRUE(m.normalisePivot(0, other));
    // |−2| = |2|: row 1 is the first of the largest and is swapped to row 0, then divided by −2.
    EXPECT_TRUE(vectorNear(m.getLine(0), Vector4D(1, -0, -0.5f, -0), 0.0f));
    EXPECT_TRUE(vectorNear(m.getLine(1), Vector4D(0, 1, 0, 0), 0.0f));
    EXPECT_TRUE(vectorNear(other.getLine(0), Vector4D(0, -0.5f, 0, 0), 0.0f));
    EXPECT_TRUE(vectorNear(other.getLine(1), Vector4D(1, 0, 0, 0), 0.0f));

    // Subtracting multiples of row 0 gives row 2 = (2, 0, 0, 1) − 2 × (1, 0, −0.5, 0) = (0, 0, 1,
    // 1). The same operation on other gives (0, 0, 1, 0) − 2 × (0, −0.5, 0, 0).
    m.cleanFromPivot(0, other);
    EXPECT_TRUE(vectorNear(m.getColumn(0), Vector4D(1, 0, 0, 0), 0.0f));
    EXPECT_TRUE(vectorNear(m.getLine(2), Vector4D(0, 0, 1, 1), 0.0f));
    EXPECT_TRUE(vectorNear(other.getLine(2), Vector4D(0, 1, 1, 0), 0.0f));

    Matrix4D scratch = Matrix4D::getI4();
    // Pivot indices outside 0 to 3 are refused.
    EXPECT_FALSE(scratch.normalisePivot(4, other));
    EXPECT_FALSE(scratch.normalisePivot(-1, other));
}

TEST(Matrix4DProjection, PerspectiveElements) {
    Matrix4D p = counting();
    // Every element from counting is overwritten. With near 1 and far 10, m[10] = −(10 + 1) / (10
    // − 1) = −11/9, m[14] = −2 × 10 × 1 / 9 = −20/9, and m[11] = −1 copies −z into w.
    p.setProjection(0.5f, 1.5f, 1.0f, 10.0f);
    const double t = std::tan(0.5);
    for (int i = 0; i < 16; ++i) {
        float expected = 0.0f;
        switch (i) {
            case 0:
                expected = static_cast<float>(1.0 / t);
                break;
            case 5:
                expected = static_cast<float>(1.5 / t);
                break;
            case 10:
                expected = -11.0f / 9.0f;
                break;
            case 11:
                expected = -1.0f;
                break;
            case 14:
                expected = -20.0f / 9.0f;
                break;
        }
        EXPECT_FLOAT_EQ(p.m[i], expected) << "element " << i;
    }
    // The near plane maps to depth -1 and the far plane to +1.
    const Vector4D nearPoint = p * Vector4D(0, 0, -1, 1);
    const Vector4D farPoint = p * Vector4D(0, 0, -10, 1);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
}

TEST(Matrix4DProjection, EqualNearAndFarActsAsFarTwiceNear) {
    Matrix4D same, doubled;
    // Equal near and far values are treated as far = 2 × near, which keeps the depth terms finite.
    same.setProjection(0.8f, 0.75f, 1.0f, 1.0f);
    doubled.setProjection(0.8f, 0.75f, 1.0f, 2.0f);
    EXPECT_TRUE(matrixNear(same, doubled, 0.0f));
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(same.m[i])) << "element " << i;
}

TEST(Matrix4DText, SaveWritesSixteenLinesRowByRow) {
    std::ostringstream out;
    EXPECT_TRUE(counting().save(out));
    // Output runs row by row, so the first four values are elements 0, 4, 8 and 12.
    EXPECT_EQ(out.str(), "1\n5\n9\n13\n2\n6\n10\n14\n3\n7\n11\n15\n4\n8\n12\n16\n");
}

TEST(Matrix4DText, SaveThenLoadRestoresSixSignificantDigits) {
    Matrix4D original = placement();
    // These values test the six-digit precision at the extremes: very small, large and repeating.
    original.m[3] = 1e-9f;
    original.m[7] = -123456.789f;
    original.m[15] = 1.0f / 3.0f;
    std::stringstream text;
    original.save(text);
    // Starting from counting ensures that load must overwrite all sixteen elements.
    Matrix4D loaded = counting();
    EXPECT_TRUE(loaded.load(text));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(test::sameToSixDigits(loaded.m[i], original.m[i]))
            << "element " << i << ": " << loaded.m[i] << " for " << original.m[i];
}

TEST(Matrix4DText, StreamFormatUsesBlankFilledFieldsOfNine) {
    Matrix4D m = Matrix4D::getI4();
    m.m[4] = -2.5f;     // row 0, column 1
    m.m[14] = 123.25f;  // row 2, column 3
    std::ostringstream out;
    // The stream's own fill character is '*', yet every field is padded with blanks.
    out.fill('*');
    out << m;
    EXPECT_EQ(out.str(),
              "[        1]\t[     -2.5]\t[        0]\t[        0]\t\n"
              "[        0]\t[        1]\t[        0]\t[        0]\t\n"
              "[        0]\t[        0]\t[        1]\t[   123.25]\t\n"
              "[        0]\t[        0]\t[        0]\t[        1]\t\n"
              "\n");
}

TEST(Matrix4DText, DumpNamesColumnThenRow) {
    Matrix4D m = Matrix4D::getI4();
    m.m[4] = -2.5f;
    test::CoutCapture capture;
    m.dump();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "\tm[0,0]= 1\tm[1,0]= -2.5\tm[2,0]= 0\tm[3,0]= 0");
    EXPECT_EQ(lines[3], "\tm[0,3]= 0\tm[1,3]= 0\tm[2,3]= 0\tm[3,3]= 1");
    EXPECT_EQ(lines[4], "");
}

TEST(Matrix4DText, InstanceCounterPrintsTheNewCount) {
    const int before = Matrix4D::countInstance;
    test::CoutCapture capture;
    // Each call prints the count after changing it, so the output shows before + 1 and then
    // before.
    Matrix4D::addInstance(nullptr);
    Matrix4D::subInstance(nullptr);
    EXPECT_EQ(Matrix4D::countInstance, before);
    EXPECT_EQ(capture.str(), "instances of Matrices: " + std::to_string(before + 1) +
                                 "\ninstances of Matrices: " + std::to_string(before) + "\n");
}

}  // namespace
}  // namespace velmur
