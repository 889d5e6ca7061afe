/*
 * Checks Triangle and TriangleTextured through their public members: corner equality and its
 * tolerance, degenerate shapes and derived values, picking with a line, transforms, per-corner
 * normals, the rules on owned and linked points, and the text format written by save and read by
 * load. Tests that capture standard output pin the exact warning and error lines these classes
 * print. The TriangleStorage fixture registers a material with code 7 in the MaterialManager
 * singleton before each test and ends that service after it, so a loaded code can be resolved to
 * that material.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "geometry/GeometryTestSupport.h"
#include "geometry/Material.h"
#include "geometry/MaterialManager.h"
#include "geometry/Triangle.h"
#include "geometry/TriangleTextured.h"
#include "support/CoutCapture.h"

using namespace velmur;
using velmur::test::CoutCapture;
using velmur::test::D;
using velmur::test::P;
using velmur::test::samePoint;

namespace {

// Shared corners for the tests; d differs from c only in which coordinate is 1, so putting d in
// place of c changes exactly one corner.
const Vector4D a = P(0, 0, 0), b = P(1, 0, 0), c = P(0, 1, 0), d = P(0, 0, 1);
// aNear and bNear differ from a and b by 0.00005 in the first coordinate, which the equality cases
// below expect to count as the same corner.
const Vector4D aNear = P(0.00005f, 0, 0), bNear = P(1.00005f, 0, 0);

TEST(TriangleEquality, IgnoresOrderAndOrientationButNotCorners) {
    struct Case {
        const char* name;
        Triangle left, right;
        bool equal;
    };
    // The last two cases are the same pair swapped, with opposite results: the match runs from
    // left to right only, so {a, a, b} is covered by {a, b, c}, while the c on the left finds no
    // match in {a, a, b}.
    Case cases[] = {
        {"same", {a, b, c}, {a, b, c}, true},
        {"rotated", {a, b, c}, {b, c, a}, true},
        {"reversed", {a, b, c}, {a, c, b}, true},
        {"one corner differs", {a, b, c}, {a, b, d}, false},
        {"within tolerance", {a, b, c}, {aNear, bNear, c}, true},
        // Not a one-to-one match: each corner only needs some equal corner on the other side.
        {"near-duplicate corners", {a, aNear, b}, {a, b, bNear}, true},
        {"repeated corner covered", {a, a, b}, {a, b, c}, true},
        {"extra corner uncovered", {a, b, c}, {a, a, b}, false},
    };
    // The streamed name tells which row of the table failed.
    for (const auto& k : cases) EXPECT_EQ(k.left == k.right, k.equal) << "case " << k.name;

    // reverseOrientation swaps corners 1 and 2, so points[1] becomes c, and equality still holds
    // because corner order does not count.
    Triangle reversed(a, b, c);
    reversed.reverseOrientation();
    EXPECT_TRUE(reversed == Triangle(a, b, c));
    EXPECT_TRUE(samePoint(*reversed.points[1], c));
}

TEST(TriangleGeometry, DegenerateAndDerivedValues) {
    // A default triangle and one with two corners within the tolerance (a and aNear) are both
    // rejected as degenerate.
    EXPECT_FALSE(Triangle().isTriangle());
    EXPECT_FALSE(Triangle(a, aNear, b).isTriangle());
    EXPECT_TRUE(Triangle(a, b, c).isTriangle());

    // Worked numbers: the edges (3, 0, 0) and (0, 3, 0) have the cross product (0, 0, 9), so
    // getNormal is not normalised; the mean of the three corners is (1, 1, 0).
    Triangle t(P(0, 0, 0), P(3, 0, 0), P(0, 3, 0));
    EXPECT_TRUE(samePoint(t.getNormal(), D(0, 0, 9)));
    EXPECT_TRUE(samePoint(t.getIsoBaryCenter(), P(1, 1, 0)));
    Vector4D low, high;
    // getLimits takes the minimum and maximum on each axis separately: x over 2, -3, 0 gives -3 to
    // 2; y over -1, 4, 0 gives -1 to 4; z over 5, 0, 7 gives 0 to 7.
    Triangle(P(2, -1, 5), P(-3, 4, 0), P(0, 0, 7)).getLimits(low, high);
    EXPECT_TRUE(samePoint(low, P(-3, -1, 0)));
    EXPECT_TRUE(samePoint(high, P(2, 4, 7)));
}

// Corners equal to the query point are skipped before the nearest is chosen. From the origin,
// corner 0 is skipped and the distances 5 and 2 pick points[2]. From (4, 0, 0) the distances 4, 1
// and about 4.47 pick points[1]. When every corner of the collapsed triangle equals the query, the
// result is nullptr.
TEST(TriangleGeometry, NearestExcludedSkipsCornersEqualToThePoint) {
    Triangle t(P(0, 0, 0), P(5, 0, 0), P(0, 2, 0));
    Vector4D origin = P(0, 0, 0);
    EXPECT_EQ(t.getNearestExcluded(&origin), t.points[2]);
    Vector4D far = P(4, 0, 0);
    EXPECT_EQ(t.getNearestExcluded(&far), t.points[1]);
    Triangle collapsed(P(1, 1, 1), P(1, 1, 1), P(1.00005f, 1, 1));
    Vector4D corner = P(1, 1, 1);
    EXPECT_EQ(collapsed.getNearestExcluded(&corner), nullptr);
}

// The infinite line counts in both senses; a line through an edge or a corner hits from either
// side, so a pick along the shared diagonal of a quad finds a face.
TEST(TriangleLineTest, BothSensesEdgesAndCorners) {
    // The triangle lies in the z = 0 plane with legs on the x and y axes, so its hypotenuse is x +
    // y = 1. The case at (0.5001, 0.5001) gives a sum of 1.0002, which must already count as
    // outside.
    const Triangle t(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    // (third, third) is the mean of the corners, well inside the face.
    const float third = 1.0f / 3.0f;
    struct Case {
        const char* name;
        Vector4D origin, direction;
        bool hit;
    } cases[] = {
        {"centroid, +z", P(third, third, -5), D(0, 0, 1), true},
        {"centroid, -z", P(third, third, 5), D(0, 0, -1), true},
        {"outside", P(2, 2, 0), D(0, 0, 1), false},
        {"slanted through inside", P(0, 0, 4), D(0.05f, 0.05f, -1), true},
        {"on edge, +z", P(0.5f, 0, 5), D(0, 0, 1), true},
        {"on edge, -z", P(0.5f, 0, 5), D(0, 0, -1), true},
        {"on hypotenuse, -z", P(0.5f, 0.5f, 5), D(0, 0, -1), true},
        {"just past hypotenuse", P(0.5001f, 0.5001f, 5), D(0, 0, -1), false},
        {"on corner, +z", P(0, 0, 5), D(0, 0, 1), true},
        {"on corner, -z", P(0, 0, 5), D(0, 0, -1), true},
    };
    // Each case uses the same triangle; the slanted case reaches z = 0 after four steps, at (0.2,
    // 0.2), which is inside.
    for (const auto& k : cases)
        EXPECT_EQ(t.isIntersectingLine(k.origin, k.direction), k.hit) << "case " << k.name;
}

// Both given normals have unit length: 0.6² + 0.8² = 1. After scaling by 2, each normal is brought
// back to unit length, so slanted ends up equal to itself, and the missing normal of corner 1
// stays nullptr.
TEST(TriangleTransform, ScalesPointsAndKeepsUnitNormals) {
    const Vector4D n = D(0, 0, 1), slanted = D(0.6f, 0, 0.8f);
    Triangle t(a, b, c, nullptr, &n, nullptr, &slanted);
    Matrix4D scale = Matrix4D::getI4();
    scale.enlarge(2.0f);
    t.transform(scale);
    EXPECT_TRUE(samePoint(*t.points[1], P(2, 0, 0)));
    EXPECT_NEAR(t.normals[0]->norm3D(), 1.0f, 1e-6f);
    EXPECT_NEAR(t.normals[2]->norm3D(), 1.0f, 1e-6f);
    EXPECT_TRUE(samePoint(*t.normals[2], slanted));
    EXPECT_EQ(t.normals[1], nullptr);

    // enlarge(0.5) halves the doubled corners, bringing (2, 0, 0) back to (1, 0, 0).
    t.enlarge(0.5f);
    EXPECT_TRUE(samePoint(*t.points[1], P(1, 0, 0)));
}

// setNormal attaches the normal to the corner equal to the given point within tolerance and
// returns false when no corner matches, as with (7, 7, 7). checkNormals passes while the only
// normal points along +z, as the face normal (1,0,0)×(0,1,0) does, and fails once that normal is
// turned to -z.
TEST(TriangleNormals, SetGetAndCheckAgainstTheFace) {
    Triangle t(a, b, c);
    EXPECT_FALSE(t.hasNormals());
    EXPECT_FALSE(t.setNormal(P(7, 7, 7), D(0, 0, 1)));
    EXPECT_TRUE(t.setNormal(P(0.00005f, 0, 0), D(0, 0, 1)));
    EXPECT_TRUE(t.hasNormals());
    ASSERT_NE(t.getNormal(a), nullptr);
    EXPECT_EQ(t.getNormal(b), nullptr);
    EXPECT_TRUE(t.checkNormals());
    EXPECT_TRUE(t.setNormal(a, D(0, 0, -1)));
    EXPECT_FALSE(t.checkNormals());
}

// The triangle gives up its own corners with releasePoints, then points at an outside array with
// ownership off. Assignment to it is refused with an error and leaves that array unchanged.
// replaceLinked swaps a corner pointer only when the old pointer is one of its corners and the
// triangle does not own its points.
TEST(TriangleOwnership, LinkedTrianglesRefuseAssignmentAndOnlyReplaceLinks) {
    Vector4D shared[3] = {a, b, c};
    Vector4D other = d;
    const Vector4D n = D(0, 0, 1);
    Triangle linked(a, b, c, nullptr, &n, &n, &n);
    linked.releasePoints();
    linked.ownership = false;
    for (int i = 0; i < 3; ++i) linked.points[i] = &shared[i];

    // Standard output is recorded from here on, so the exact lines printed can be compared.
    CoutCapture cap;
    linked = Triangle(P(5, 5, 5), P(6, 5, 5), P(5, 6, 5));
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"[ERROR] assignment to not owned triangle"});
    EXPECT_TRUE(samePoint(shared[0], a));

    // The assignment error is cleared so that only the two replaceLinked warnings remain to be
    // checked.
    cap.clear();
    EXPECT_FALSE(linked.replaceLinked(&other, &shared[0]));
    EXPECT_TRUE(linked.replaceLinked(&shared[1], &other));
    EXPECT_EQ(linked.points[1], &other);
    Triangle owned(a, b, c);
    EXPECT_FALSE(owned.replaceLinked(owned.points[0], &other));
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                               "[warning] attempt to replace no existing linked point in Triangle",
                               "[warning] attempt to replace owned points by links in Triangle"}));
    // The linked triangle still deletes its own normals: the leak checker would see them.
}

// The constructor that takes heap pointers prints a warning and takes ownership of them. The copy
// gets corners at new addresses that still compare equal.
TEST(TriangleOwnership, AdoptingConstructorWarnsAndOwns) {
    CoutCapture cap;
    Triangle t(new Vector4D(a), new Vector4D(b), new Vector4D(c), nullptr);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"[Warning] use of dangerous constructor !"});
    EXPECT_TRUE(t.ownership);

    Triangle copy(t);
    EXPECT_NE(copy.points[0], t.points[0]);
    EXPECT_TRUE(copy == t);
}

class TriangleStorage : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager receives the material under its name; code 7 is the number save writes and
        // load looks up.
        auto* stone = new Material("stone");
        stone->code = 7;
        ASSERT_TRUE(MaterialManager::getInstance()->addMaterial("stone", stone));
        material = stone;
    }
    // Ending the service discards the registry, so each test registers stone afresh.
    void TearDown() override { MaterialManager::endService(); }

    const Material* material = nullptr;
};

// Worked layout: the type name; hardness 1; ownership 1; three corners of four values each; then,
// for each corner, a flag followed by four normal values when the flag is 1 (1 0 0 1 0, then 0,
// then 1 0 0 1 0); finally material flag 1 and code 7.
TEST_F(TriangleStorage, SavesOneValuePerLineAndLoadsBack) {
    const Vector4D n = D(0, 0, 1);
    Triangle t(a, b, c, material, &n, nullptr, &n);
    t.hardness = true;
    std::ostringstream out;
    ASSERT_TRUE(t.save(out));
    EXPECT_EQ(out.str(),
              "Triangle\n1\n1\n"
              "0\n0\n0\n1\n1\n0\n0\n1\n0\n1\n0\n1\n"
              "1\n0\n0\n1\n0\n0\n1\n0\n0\n1\n0\n"
              "1\n7\n");
    // A stream set to format numbers its own way still formats them.
    std::ostringstream signs;
    // The 25 characters cover the header, both flags and the first corner: only the coordinates
    // take the plus sign, and the two flags stay bare.
    signs << std::showpos;
    ASSERT_TRUE(t.save(signs));
    EXPECT_EQ(signs.str().substr(0, 25), "Triangle\n1\n1\n+0\n+0\n+0\n+1\n");

    // load reads from just after the type name, so the test takes "Triangle" off the stream first.
    std::istringstream in(out.str());
    std::string name;
    in >> name;
    Triangle loaded;
    ASSERT_TRUE(loaded.load(in));
    EXPECT_TRUE(loaded == t);
    EXPECT_TRUE(loaded.hardness);
    EXPECT_EQ(loaded.material, material);
    // The normal flags come back as written: normals on corners 0 and 2, none on corner 1.
    ASSERT_NE(loaded.normals[0], nullptr);
    EXPECT_EQ(loaded.normals[1], nullptr);
    ASSERT_NE(loaded.normals[2], nullptr);
    EXPECT_TRUE(samePoint(*loaded.normals[2], n));
}

// The stream gives ownership 0, yet the loaded triangle owns the points it allocated. A material
// flag of 1 with an unknown code clears the material that was set before the load.
TEST_F(TriangleStorage, LoadedTriangleKeepsOwningItsPoints) {
    std::istringstream in("0 0  0 0 0 1  1 0 0 1  0 1 0 1  0 0 0  1 99");
    Triangle loaded;
    loaded.material = material;
    ASSERT_TRUE(loaded.load(in));
    EXPECT_TRUE(loaded.ownership);
    EXPECT_EQ(loaded.material, nullptr);  // no material has code 99

    CoutCapture cap;
    // Because the triangle owns its points, the assignment succeeds and prints nothing.
    loaded = Triangle(P(5, 5, 5), P(6, 5, 5), P(5, 6, 5));
    EXPECT_EQ(cap.str(), "");
    EXPECT_TRUE(samePoint(*loaded.points[0], P(5, 5, 5)));
}

TEST_F(TriangleStorage, AbsentMaterialFlagKeepsTheMaterial) {
    // A material flag of 0 is the last value, and load then leaves the existing material pointer
    // untouched.
    std::istringstream in("0 1  0 0 0 1  1 0 0 1  0 1 0 1  0 0 0  0");
    Triangle loaded;
    loaded.material = material;
    ASSERT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.material, material);
}

// Each input stops at a different step. The message names that step and, for points and normals,
// the 0-based index that failed: the second point breaks after "1 0", and three 0 flags would be
// needed to get past the normals.
TEST_F(TriangleStorage, TruncatedInputNamesTheFailingStep) {
    const std::string points = " 0 0 0 1  1 0 0 1  0 1 0 1 ";
    struct Case {
        const char* name;
        std::string input;
        const char* message;
    } cases[] = {
        {"empty", "", "[ERROR] Loading Triangle - Hardness "},
        {"not a flag", "x", "[ERROR] Loading Triangle - Hardness "},
        {"no ownership", "0", "[ERROR] Loading Triangle - Ownership "},
        {"second point cut", "0 1  0 0 0 1  1 0", "[ERROR] Loading Triangle - Points loading 1"},
        {"no normal flag", "0 1" + points,
         "[ERROR] Loading Triangle - Normales loading check if available 0"},
        {"normal cut", "0 1" + points + "1 0 0",
         "[ERROR] Loading Triangle - Normales loading are available 0"},
        {"third normal flag missing", "0 1" + points + "0 0",
         "[ERROR] Loading Triangle - Normales loading check if available 2"},
    };
    // A fresh triangle and capture for each case check that exactly one error line is printed.
    for (const auto& k : cases) {
        std::istringstream in(k.input);
        Triangle t;
        CoutCapture cap;
        EXPECT_FALSE(t.load(in)) << "case " << k.name;
        EXPECT_EQ(cap.lines(), std::vector<std::string>{k.message}) << "case " << k.name;
    }
}

// reverseOrientation swaps the texture coordinates of corners 1 and 2 along with the points. A
// copy allocates its own coordinates.
TEST(TriangleTexturedTest, CoordinatesFollowTheCornersAndAreNotStored) {
    const Vector4D uv0(0, 0, 0, 0), uv1(1, 0, 0, 0), uv2(0, 1, 0, 0);
    TriangleTextured t(a, b, c, nullptr, nullptr, nullptr, nullptr, &uv0, &uv1, &uv2);
    t.reverseOrientation();
    EXPECT_TRUE(samePoint(*t.points[1], c));
    EXPECT_TRUE(samePoint(*t.mapCoords[1], uv2));
    EXPECT_TRUE(samePoint(*t.mapCoords[2], uv1));

    TriangleTextured copy(t);
    EXPECT_NE(copy.mapCoords[0], t.mapCoords[0]);
    EXPECT_TRUE(samePoint(*copy.mapCoords[1], uv2));

    std::ostringstream out;
    ASSERT_TRUE(t.save(out));
    std::ostringstream plain;
    // Copying into a plain Triangle keeps only the base part. Its saved body, without the header,
    // must equal the textured one, which shows that save writes no texture coordinates.
    ASSERT_TRUE(Triangle(t).save(plain));
    EXPECT_EQ(out.str(),
              "TriangleTextured\n" + plain.str().substr(std::string("Triangle\n").size()));
}

}  // namespace
