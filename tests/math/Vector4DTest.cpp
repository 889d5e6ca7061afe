/*
 * Exercises Vector4D as a four-float value type: its static axes, component access, component-wise
 * and 3D arithmetic, tolerant equality, dominant-axis choice, grid snapping, its product with a
 * column-major Matrix4D, and its text forms. Most checks use vectorNear at zero tolerance because
 * the chosen inputs and results are exactly representable floats. The 3D operations are expected
 * to read only x, y and z and to leave w as it was, while the component-wise ones cover all four.
 * The grid helpers have int, unsigned and float overloads, and the table tests reach each of them
 * through one dispatcher per operation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "math/MathAssertions.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

using test::vectorNear;

// Built during dynamic initialisation of this file: the axes must already hold their values.
const Vector4D staticCopyOfAxisY = Vector4D::axisY;
// The order of dynamic initialisation between files is unspecified, so these two values are only
// dependable if the axes get their values during constant initialisation.
const bool staticAxisXCompare = (Vector4D(1.0f, 0.0f, 0.0f, 0.0f) == Vector4D::axisX);

TEST(Vector4DStatics, AxesAreUnitVectorsUsableDuringStaticInitialisation) {
    EXPECT_TRUE(vectorNear(Vector4D::axisX, Vector4D(1, 0, 0, 0), 0.0f));
    EXPECT_TRUE(vectorNear(Vector4D::axisY, Vector4D(0, 1, 0, 0), 0.0f));
    EXPECT_TRUE(vectorNear(Vector4D::axisZ, Vector4D(0, 0, 1, 0), 0.0f));
    EXPECT_TRUE(vectorNear(Vector4D::axisW, Vector4D(0, 0, 0, 1), 0.0f));
    EXPECT_TRUE(vectorNear(staticCopyOfAxisY, Vector4D(0, 1, 0, 0), 0.0f));
    EXPECT_TRUE(staticAxisXCompare);
}

TEST(Vector4DAccess, ComponentsAreFourContiguousFloats) {
    Vector4D v(1.0f, 2.0f, 3.0f, 4.0f);
    // Indexing from &v.x relies on x, y, z and w being laid out as four contiguous floats.
    const float* raw = &v.x;
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[3], 4.0f);

    const float values[4] = {5.0f, 6.0f, 7.0f, 8.0f};
    Vector4D assigned;
    assigned = values;
    EXPECT_TRUE(vectorNear(assigned, Vector4D(5, 6, 7, 8), 0.0f));
    Vector4D copied;
    copied.copyBase(values);
    EXPECT_TRUE(vectorNear(copied, Vector4D(5, 6, 7, 8), 0.0f));

    EXPECT_TRUE(vectorNear(Vector4D(), Vector4D(0, 0, 0, 0), 0.0f));
    v.setNull();
    EXPECT_TRUE(vectorNear(v, Vector4D(0, 0, 0, 0), 0.0f));
    v.setCoord(-1, -2, -3, -4);
    EXPECT_TRUE(vectorNear(v, Vector4D(-1, -2, -3, -4), 0.0f));
}

TEST(Vector4DAccess, IndexOutsideZeroToThreeIsIgnored) {
    Vector4D v(1.0f, 2.0f, 3.0f, 4.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.getValue(i), static_cast<float>(i + 1)) << i;
    // getValue answers 0 for an index outside 0..3, and setValue below ignores such an index, so
    // the vector keeps the 9 written at z.
    EXPECT_EQ(v.getValue(4), 0.0f);
    EXPECT_EQ(v.getValue(-1), 0.0f);

    v.setValue(9.0f, 2);
    EXPECT_EQ(v.z, 9.0f);
    for (int bad : {4, -1, 100}) {
        v.setValue(7.0f, bad);
        EXPECT_TRUE(vectorNear(v, Vector4D(1, 2, 9, 4), 0.0f)) << "index " << bad;
    }
}

TEST(Vector4DArithmetic, ComponentWiseOverAllFour) {
    const Vector4D a(1.0f, 2.0f, 3.0f, 4.0f);
    const Vector4D b(0.5f, -1.0f, 2.0f, -3.0f);
    EXPECT_TRUE(vectorNear(a + b, Vector4D(1.5f, 1, 5, 1), 0.0f));
    EXPECT_TRUE(vectorNear(a - b, Vector4D(0.5f, 3, 1, 7), 0.0f));
    EXPECT_TRUE(vectorNear(a * 2.0f, Vector4D(2, 4, 6, 8), 0.0f));

    Vector4D v = a;
    v += b;
    EXPECT_TRUE(vectorNear(v, a + b, 0.0f));
    v -= b;
    EXPECT_TRUE(vectorNear(v, a, 0.0f));
    v *= -1.0f;
    EXPECT_TRUE(vectorNear(v, Vector4D(-1, -2, -3, -4), 0.0f));
    v /= 2.0f;
    EXPECT_TRUE(vectorNear(v, Vector4D(-0.5f, -1, -1.5f, -2), 0.0f));
    v.add(1, 1, 1, 1);
    EXPECT_TRUE(vectorNear(v, Vector4D(0.5f, 0, -0.5f, -1), 0.0f));

    Vector4D low = a;
    low.minimize(b);
    EXPECT_TRUE(vectorNear(low, Vector4D(0.5f, -1, 2, -3), 0.0f));
    Vector4D high = a;
    high.maximize(b);
    EXPECT_TRUE(vectorNear(high, Vector4D(1, 2, 3, 4), 0.0f));

    // As std::fmin and std::fmax: a NaN on either side gives way to the number.
    const float nan = std::nanf("");
    // NaN is kept only where both sides are NaN: after minimize, z stays NaN while x, y and w take
    // the numeric side, and maximize below gives (2, 1, 7, 0) the same way.
    Vector4D mixed(nan, 1.0f, nan, 0.0f);
    mixed.minimize(Vector4D(2.0f, nan, nan, -1.0f));
    EXPECT_EQ(mixed.x, 2.0f);
    EXPECT_EQ(mixed.y, 1.0f);
    EXPECT_TRUE(std::isnan(mixed.z));
    EXPECT_EQ(mixed.w, -1.0f);
    mixed = Vector4D(nan, 1.0f, 5.0f, 0.0f);
    mixed.maximize(Vector4D(2.0f, nan, 7.0f, -1.0f));
    EXPECT_TRUE(vectorNear(mixed, Vector4D(2, 1, 7, 0), 0.0f));
}

TEST(Vector4DArithmetic, ThreeDimensionalOperationsIgnoreW) {
    const Vector4D a(3.0f, 4.0f, 12.0f, 100.0f);
    // Traces: sqrt(9 + 16 + 144) = 13 with w = 100 ignored; the dot product with (1, 1, 1) is 3 +
    // 4 + 12 = 19; the difference (3, 4, 12) again has length 13.
    EXPECT_EQ(a.norm3D(), 13.0f);
    EXPECT_EQ(a.scal3D(Vector4D(1, 1, 1, 1000)), 19.0f);
    EXPECT_EQ(Vector4D(1, 2, 3, 9).distance3D(Vector4D(4, 6, 15, -50)), 13.0f);

    // x × y = z, y × z = x, z × x = y; the result is a direction.
    const Vector4D x(1, 0, 0, 5), y(0, 1, 0, 5), z(0, 0, 1, 5);
    EXPECT_TRUE(vectorNear(x.pvect3D(y), Vector4D(0, 0, 1, 0), 0.0f));
    EXPECT_TRUE(vectorNear(y.pvect3D(z), Vector4D(1, 0, 0, 0), 0.0f));
    EXPECT_TRUE(vectorNear(z.pvect3D(x), Vector4D(0, 1, 0, 0), 0.0f));
    // (1, 2, 3) × (4, 5, 6) = (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (-3, 6, -3), and w is 0 even
    // though the unit inputs above carry w 5.
    EXPECT_TRUE(vectorNear(Vector4D(1, 2, 3, 0).pvect3D(Vector4D(4, 5, 6, 0)),
                           Vector4D(-3, 6, -3, 0), 0.0f));
}

TEST(Vector4DArithmetic, NormalizeKeepsWAndLeavesZeroLength) {
    Vector4D v(3.0f, 0.0f, 4.0f, 9.0f);
    v.normalize3D();
    // (3, 0, 4) has length 5, giving (0.6, 0, 0.8); the tolerance absorbs the float rounding of
    // 0.6 and 0.8.
    EXPECT_TRUE(vectorNear(v, Vector4D(0.6f, 0, 0.8f, 9), 1e-7f));

    Vector4D onlyW(0.0f, 0.0f, 0.0f, 7.0f);
    // A zero 3D length leaves every component, w included, unchanged.
    onlyW.normalize3D();
    EXPECT_TRUE(vectorNear(onlyW, Vector4D(0, 0, 0, 7), 0.0f));
}

TEST(Vector4DArithmetic, MirrorReflectsOnlyWhatPointsAgainstTheNormal) {
    struct Case {
        const char* name;
        Vector4D v, normal, expected;
    } cases[] = {
        {"against", {1, -2, 0, 0}, {0, 1, 0, 0}, {1, 2, 0, 0}},
        {"along", {1, 2, 0, 0}, {0, 1, 0, 0}, {1, 2, 0, 0}},
        {"tangent", {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {"normal not unit", {1, -2, 3, 0}, {0, 2, 0, 0}, {1, 2, 3, 0}},
        {"oblique", {0, -1, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}},
        {"w of the normal counts", {0, -1, 0, 0}, {0, 1, 0, 1}, {0, 1, 0, 2}},
    };
    // The expected values follow v − 2(v·n)/(n·n)·n with 3D dot products, applied only when v·n <
    // 0: for "oblique", v·n = −1 and n·n = 2, so v gains (1, 1) and becomes (1, 0); in the last
    // case the 3D n·n is 1, so v gains 2n including its w of 1, giving (0, 1, 0, 2).
    for (const Case& c : cases) {
        Vector4D v = c.v;
        v.mirror3D(c.normal);
        EXPECT_TRUE(vectorNear(v, c.expected, 1e-6f)) << "case " << c.name;
    }
}

TEST(Vector4DEquality, ToleranceOfOneTenThousandthInBothOrders) {
    struct Case {
        const char* name;
        Vector4D a, b;
        bool aEqualsB, bEqualsA;
    } cases[] = {
        {"tiny against zero", {0.00005f, 0, 0, 0}, {0, 0, 0, 0}, true, true},
        {"just inside absolute", {0.00009f, 0, 0, 0}, {0, 0, 0, 0}, true, true},
        {"just outside absolute", {0.00011f, 0, 0, 0}, {0, 0, 0, 0}, false, false},
        {"near one, absolute", {1.00009f, 0, 0, 0}, {1, 0, 0, 0}, true, true},
        {"one is not above one", {1.0002f, 0, 0, 0}, {1, 0, 0, 0}, false, false},
        {"half, absolute", {0.5f, 0, 0, 0}, {0.50011f, 0, 0, 0}, false, false},
        {"large, relative", {1000.05f, 0, 0, 0}, {1000, 0, 0, 0}, true, true},
        {"large, relative outside", {1000.11f, 0, 0, 0}, {1000, 0, 0, 0}, false, false},
        {"negative, relative", {-3.0f, 0, 0, 0}, {-3.0002f, 0, 0, 0}, true, true},
        {"opposite signs", {2, 0, 0, 0}, {-2, 0, 0, 0}, false, false},
        {"zero against large", {0, 0, 0, 0}, {5, 0, 0, 0}, false, false},
        {"w alone differs", {1, 2, 3, 0}, {1, 2, 3, 1}, false, false},
        {"z alone differs", {1, 2, 3.01f, 0}, {1, 2, 3, 0}, false, false},
        {"all within", {1, -2, 1000.05f, 0.00003f}, {1.00005f, -2.0001f, 1000, 0}, true, true},
        // The deviation is divided by the right-hand operand: one float step decides.
        {"relative to the right operand",
         {1.11093187f, 0, 0, 0},
         {1.11104298f, 0, 0, 0},
         true,
         false},
    };
    // The tolerance is 1e-4, used as an absolute bound near magnitude 1 and as a bound relative to
    // the right operand for larger values. 1000.05 against 1000 is 5e-5 apart relatively and
    // passes, and 0.5 against 0.50011 is 1.1e-4 apart and fails. Checking both orders and !=
    // exposes asymmetry and an inconsistent inequality.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.aEqualsB) << "case " << c.name << ": a == b";
        EXPECT_EQ(c.b == c.a, c.bEqualsA) << "case " << c.name << ": b == a";
        EXPECT_EQ(c.a != c.b, !c.aEqualsB) << "case " << c.name << ": a != b";
    }
}

TEST(Vector4DEquality, IsNullIncludesTheBounds) {
    EXPECT_TRUE(Vector4D().isNull());
    // The bound 0.0001 itself counts as null for either sign; 0.00011 in any single component, w
    // included, does not.
    EXPECT_TRUE(Vector4D(0.0001f, -0.0001f, 0.00005f, 0).isNull());
    for (int i = 0; i < 4; ++i) {
        Vector4D v;
        v.setValue(0.00011f, i);
        EXPECT_FALSE(v.isNull()) << "component " << i;
        v.setValue(-0.00011f, i);
        EXPECT_FALSE(v.isNull()) << "component " << i;
    }
}

TEST(Vector4DMainAxis, DominantAxisWithTiesToTheLaterAxis) {
    struct Case {
        const char* name;
        Vector4D v, expected;
    } cases[] = {
        {"x dominant", {5, 1, 2, 3}, {1, 0, 0, 0}},
        {"negative x", {-5, 1, -2, 0}, {-1, 0, 0, 0}},
        {"x = -y tie goes to y", {-3, 3, 1, 0}, {0, 1, 0, 0}},
        {"x = y tie, negative y", {3, -3, 1, 0}, {0, -1, 0, 0}},
        {"x = z tie goes to z", {2, -1, -2, 5}, {0, 0, -1, 0}},
        {"y = z tie goes to z", {1, -4, 4, 0}, {0, 0, 1, 0}},
        {"all equal goes to z", {3, 3, 3, 0}, {0, 0, 1, 0}},
        {"y dominant", {0.5f, -7, 2, 0}, {0, -1, 0, 0}},
        {"only w, zero counts positive", {0, 0, 0, 1}, {0, 0, 1, 0}},
        {"tiny negative z with w", {0, 0, -0.00001f, 1}, {0, 0, -1, 0}},
        {"null vector is returned as it is", {0.00001f, 0, 0, 0}, {0.00001f, 0, 0, 0}},
        {"null negative tiny", {0, -0.00009f, 0, 0.0001f}, {0, -0.00009f, 0, 0.0001f}},
    };
    // getMainAxis returns a signed unit vector along the largest of |x|, |y| and |z|, ignoring w.
    // Ties go to the later axis and a zero component counts as positive. A vector that isNull
    // accepts comes back unchanged, while (0, 0, -0.00001, 1) is not null because of its w and so
    // yields -z.
    for (const Case& c : cases)
        EXPECT_TRUE(vectorNear(c.v.getMainAxis(), c.expected, 0.0f)) << "case " << c.name;
}

enum class Step { Int, Unsigned, Float };

// Routes one integer step to the int, unsigned or float overload, so each table row exercises the
// chosen overload with the same numbers.
void floorBase(Vector4D& v, Step step, int b) {
    switch (step) {
        case Step::Int:
            v.floorBase(b);
            break;
        case Step::Unsigned:
            v.floorBase(static_cast<unsigned int>(b));
            break;
        case Step::Float:
            v.floorBase(static_cast<float>(b));
            break;
    }
}

void fractBase(Vector4D& v, Step step, int b) {
    switch (step) {
        case Step::Int:
            v.fractBase(b);
            break;
        case Step::Unsigned:
            v.fractBase(static_cast<unsigned int>(b));
            break;
        case Step::Float:
            v.fractBase(static_cast<float>(b));
            break;
    }
}

TEST(Vector4DGrid, FloorBaseSnapsDownAndFloatStepSnapsOntoNearLine) {
    struct Case {
        const char* name;
        Step step;
        int b;
        Vector4D v, expected;
    } cases[] = {
        {"int", Step::Int, 2, {3.99995f, -1, 6.5f, 7.3f}, {2, -2, 6, 7.3f}},
        {"unsigned", Step::Unsigned, 2, {3.99995f, -1, 6.5f, 7.3f}, {2, -2, 6, 7.3f}},
        {"float snaps up", Step::Float, 2, {3.99995f, -1, 6.5f, 7.3f}, {4, -2, 6, 7.3f}},
        {"int negative", Step::Int, 4, {-4.00005f, -0.5f, 4, 0}, {-8, -4, 4, 0}},
        {"float negative", Step::Float, 4, {-4.00005f, -0.5f, 4, 0}, {-4, -4, 4, 0}},
        {"float outside snap distance", Step::Float, 2, {3.9998f, 0, 0, 0}, {2, 0, 0, 0}},
        {"int step 0", Step::Int, 0, {3.5f, -1.5f, 2.25f, 1}, {3.5f, -1.5f, 2.25f, 1}},
        {"unsigned step 0", Step::Unsigned, 0, {3.5f, -1.5f, 2.25f, 1}, {3.5f, -1.5f, 2.25f, 1}},
        {"float step 0", Step::Float, 0, {3.5f, -1.5f, 2.25f, 1}, {3.5f, -1.5f, 2.25f, 1}},
    };
    // With step 2, the integer overloads floor 3.99995 to 2, while the float overload treats it as
    // on the line at 4; 3.9998 is too far below and goes to 2. With step 4, -4.00005 goes to -8 by
    // int and to -4 by float. Step 0 leaves the vector as it is, and w never changes.
    for (const Case& c : cases) {
        Vector4D v = c.v;
        floorBase(v, c.step, c.b);
        EXPECT_TRUE(vectorNear(v, c.expected, 0.0f)) << "case " << c.name;
    }
}

TEST(Vector4DGrid, FractBaseGivesPositionInCellInCells) {
    struct Case {
        const char* name;
        Step step;
        int b;
        Vector4D v, expected;
    } cases[] = {
        {"int", Step::Int, 4, {6, -1, 8, 7.3f}, {0.5f, 0.75f, 0, 7.3f}},
        {"unsigned", Step::Unsigned, 4, {6, -1, 8, 7.3f}, {0.5f, 0.75f, 0, 7.3f}},
        {"float", Step::Float, 4, {6, -1, 8, 7.3f}, {0.5f, 0.75f, 0, 7.3f}},
        {"step one", Step::Int, 1, {2.25f, -2.25f, -3, 0}, {0.25f, 0.75f, 0, 0}},
        // No snapping correction here, unlike floorBase(float).
        {"float just below a line", Step::Float, 2, {3.99995f, 0, 0, 0}, {0.999975f, 0, 0, 0}},
        {"int step 0", Step::Int, 0, {6, -1, 8, 2}, {6, -1, 8, 2}},
        {"unsigned step 0", Step::Unsigned, 0, {6, -1, 8, 2}, {6, -1, 8, 2}},
        {"float step 0", Step::Float, 0, {6, -1, 8, 2}, {6, -1, 8, 2}},
    };
    // The result is the position in the cell as a fraction in [0, 1): with step 4, 6 gives 1.5 →
    // 0.5 and -1 gives -0.25 → 0.75, because flooring goes toward minus infinity; w stays 7.3.
    for (const Case& c : cases) {
        Vector4D v = c.v;
        fractBase(v, c.step, c.b);
        EXPECT_TRUE(vectorNear(v, c.expected, 1e-6f)) << "case " << c.name;
    }

    Vector4D fractional(0.5f, -0.25f, 0, 0);
    // Steps below one work as well: 0.5 / 0.5 = 1 has fraction 0, and -0.25 / 0.5 = -0.5 has
    // fraction 0.5.
    fractional.fractBase(0.5f);
    EXPECT_TRUE(vectorNear(fractional, Vector4D(0, 0.5f, 0, 0), 0.0f));
}

TEST(Vector4DGrid, FloorKeepsW) {
    Vector4D v(1.5f, -1.5f, 2.0f, 3.7f);
    v.floor();
    EXPECT_TRUE(vectorNear(v, Vector4D(1, -2, 2, 3.7f), 0.0f));
}

TEST(Vector4DTransform, MultiplyByMatrixIsColumnVectorProduct) {
    Matrix4D m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
    // Unit vectors pick out the columns of the column-major storage.
    Vector4D ex = Vector4D::axisX;
    ex *= m;
    EXPECT_TRUE(vectorNear(ex, Vector4D(1, 2, 3, 4), 0.0f));
    Vector4D ew = Vector4D::axisW;
    ew *= m;
    EXPECT_TRUE(vectorNear(ew, Vector4D(13, 14, 15, 16), 0.0f));

    Vector4D v(1, -2, 0.5f, 3);
    const Vector4D expected = m * v;
    v *= m;
    EXPECT_TRUE(vectorNear(v, expected, 0.0f));
    // With m[i] = i + 1 the columns are (1..4), (5..8), (9..12) and (13..16), so v = (1, -2, 0.5,
    // 3) gives 1·col0 − 2·col1 + 0.5·col2 + 3·col3.
    EXPECT_TRUE(vectorNear(
        v, Vector4D(1 - 10 + 4.5f + 39, 2 - 12 + 5 + 42, 3 - 14 + 5.5f + 45, 4 - 16 + 6 + 48),
        0.0f));
}

TEST(Vector4DText, SaveWritesOneValuePerLine) {
    std::ostringstream out;
    EXPECT_TRUE(Vector4D(1.0f, 2.5f, -3.0f, 1.0f / 3.0f).save(out));
    // The default stream precision of six significant digits prints 1/3 as 0.333333 and whole
    // values without a decimal point.
    EXPECT_EQ(out.str(), "1\n2.5\n-3\n0.333333\n");
}

TEST(Vector4DText, SaveThenLoadRestoresSixSignificantDigits) {
    const Vector4D values[] = {
        {3.14159265f, -0.000123456789f, 12345678.9f, 1e-10f},
        {0, -0.0f, 1, -1},
        {2.0f / 3.0f, -7.77777777f, 1e20f, 999999.5f},
    };
    for (const Vector4D& original : values) {
        std::stringstream text;
        original.save(text);
        // Starting from 9 in every component makes any component that load skips show up as a
        // mismatch.
        Vector4D loaded(9, 9, 9, 9);
        loaded.load(text);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(test::sameToSixDigits(loaded.getValue(i), original.getValue(i)))
                << "component " << i << " of" << original << " loaded as" << loaded;
    }
}

TEST(Vector4DText, StreamAndDumpFormats) {
    const Vector4D v(1.0f, 2.5f, -3.0f, 0.0f);
    std::ostringstream out;
    out << v;
    // Each component is written after a tab and inside brackets, with no trailing newline, whereas
    // dump writes to std::cout and ends with a tab and a newline.
    EXPECT_EQ(out.str(), "\t[1]\t[2.5]\t[-3]\t[0]");

    test::CoutCapture capture;
    v.dump();
    EXPECT_EQ(capture.str(), "v[0]=1\tv[1]=2.5\tv[2]=-3\tv[3]=0\t\n");
}

TEST(Vector4DText, InstanceCounterPrintsTheNewCount) {
    const int before = Vector4D::countInstance;
    test::CoutCapture capture;
    Vector4D::addInstance(nullptr);
    Vector4D::addInstance(nullptr);
    Vector4D::subInstance(nullptr);
    EXPECT_EQ(Vector4D::countInstance, before + 1);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "instances of Vectors: " + std::to_string(before + 1));
    EXPECT_EQ(lines[1], "instances of Vectors: " + std::to_string(before + 2));
    EXPECT_EQ(lines[2], "instances of Vectors: " + std::to_string(before + 1));
    // This last subInstance brings the shared static count back to its starting value, so later
    // readers of countInstance see no change.
    Vector4D::subInstance(nullptr);
}

}  // namespace
}  // namespace velmur
