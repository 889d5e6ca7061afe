/*
 * Tests for Shape, a list of heap triangles, covering quad splitting, the generated unit cube's
 * bounds, fuse and unfuse, multiset equality, line picking, editing by material, copying, and text
 * save and load with its error paths. fuse and unfuse behave as a symmetric difference of faces: a
 * face equal to one in the mesh, in either orientation, cancels it, and any other face is appended
 * (reversed when unfusing). mergeOneByOne restates that rule one face at a time, and a randomized
 * test compares it with the real methods through sameFaceList. The cube() and expectOutward
 * helpers are shared by most tests, and any triangle handed to addTriangle is always freshly
 * allocated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/GeometryTestSupport.h"
#include "geometry/Material.h"
#include "geometry/Shape.h"
#include "geometry/TriangleTextured.h"
#include "support/CoutCapture.h"

using namespace velmur;
using velmur::test::CoutCapture;
using velmur::test::D;
using velmur::test::P;
using velmur::test::samePoint;

namespace {

// Wraps the pointer that generateCube returns so each test's cube is freed when it goes out of
// scope.
std::unique_ptr<Shape> cube() { return std::unique_ptr<Shape>(Shape::generateCube()); }

// The centre of the box (0,0,0)-(1,1,1) that the cube spans, so expectOutward holds only for
// meshes still in that box.
const Vector4D cubeCenter = P(0.5f, 0.5f, 0.5f);

// Every face of a closed solid around cubeCenter turns its normal away from it.
void expectOutward(const Shape& s, bool outward = true) {
    for (const Triangle* t : s.triangles) {
        // Positive when the normal points the same way as centroid minus centre, e.g. top face
        // centroid z = 1 with normal (0,0,1) gives +0.5; a mesh of reversed faces expects every
        // sign negative.
        float side = t->getNormal().scal3D(t->getIsoBaryCenter() - cubeCenter);
        EXPECT_EQ(side > 0, outward) << "face centred at " << test::text(t->getIsoBaryCenter());
    }
}

TEST(ShapeQuad, SplitsOrCollapsesInTheGivenOrder) {
    const Vector4D a = P(0, 0, 0), b = P(1, 0, 0), c = P(1, 1, 0), d = P(0, 1, 0);
    const Vector4D na = D(1, 0, 0), nb = D(0, 1, 0), nc = D(0, 0, 1), nd = D(1, 1, 0);
    // Each case repeats one corner; the single triangle left keeps the three distinct corners in
    // their cyclic order.
    struct Case {
        const char* name;
        Vector4D q[4];
        std::vector<Triangle> expected;  // corners in order
    } cases[] = {
        {"distinct", {a, b, c, d}, {{a, b, c}, {c, d, a}}},
        {"a == b", {a, a, c, d}, {{a, c, d}}},
        {"b == c", {a, b, b, d}, {{a, b, d}}},
        {"c == d", {a, b, c, c}, {{a, b, c}}},
        {"d == a", {a, b, c, a}, {{a, b, c}}},
    };
    for (const auto& k : cases) {
        Shape s;
        // The four normal pointers ride with their corners, so the check below can tell which
        // corner each surviving normal came from.
        s.addQuad(k.q[0], k.q[1], k.q[2], k.q[3], nullptr, false, &na, &nb, &nc, &nd);
        // ASSERT, because walking the triangle list below with a wrong count would run past its
        // end.
        ASSERT_EQ(s.triangles.size(), k.expected.size()) << "case " << k.name;
        // Advanced in step with the expected list, so the order of the triangles is checked too.
        auto t = s.triangles.begin();
        for (const Triangle& e : k.expected) {
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(samePoint(*(*t)->points[i], *e.points[i]))
                    << "case " << k.name << " corner " << i;
            ++t;
        }
    }
    // The normals travel with their corners: the second half of a split quad is (c, d, a).
    Shape s;
    s.addQuad(a, b, c, d, nullptr, false, &na, &nb, &nc, &nd);
    const Triangle* second = s.triangles.back();
    EXPECT_TRUE(samePoint(*second->normals[0], nc));
    EXPECT_TRUE(samePoint(*second->normals[2], na));
    // a == b: (a, c, d) with (na, nc, nd).
    Shape collapsed;
    collapsed.addQuad(a, a, c, d, nullptr, false, &na, &nb, &nc, &nd);
    // In (a, c, d), corner 1 is c and carries nc; the duplicate corner b and its normal nb are
    // dropped.
    EXPECT_TRUE(samePoint(*collapsed.triangles.front()->normals[1], nc));
}

TEST(ShapeCube, TwelveOutwardFacesWithinTheUnitBox) {
    auto shape = cube();
    EXPECT_EQ(shape->triangles.size(), 12u);
    expectOutward(*shape);
    Vector4D low, high, lowest;
    ASSERT_TRUE(shape->getLimits(low, high));
    EXPECT_TRUE(samePoint(low, P(0, 0, 0)));
    EXPECT_TRUE(samePoint(high, P(1, 1, 1)));
    ASSERT_TRUE(shape->getMinPointY(lowest));
    EXPECT_TRUE(samePoint(lowest, P(0, 0, 0)));

    Matrix4D move = Matrix4D::getI4();
    move.setPosition(3, -2, 1);
    shape->transform(move);
    // Scaling comes after the move, so the offset doubles too: the box moves to (3,-2,1)-(4,-1,2),
    // then doubling gives (6,-4,2)-(8,-2,4).
    shape->enlarge(2.0f);
    ASSERT_TRUE(shape->getLimits(low, high));
    EXPECT_TRUE(samePoint(low, P(6, -4, 2)));
    EXPECT_TRUE(samePoint(high, P(8, -2, 4)));

    Shape empty;
    // An empty mesh reports false from both queries; the outputs are not checked afterwards.
    EXPECT_FALSE(empty.getLimits(low, high));
    EXPECT_FALSE(empty.getMinPointY(lowest));
}

TEST(ShapeMinPointY, FirstTriangleWithTheStrictlyLowestY) {
    Shape s;
    s.addTriangle(new Triangle(P(5, 1, 5), P(6, 1, 5), P(5, 2, 5)));
    s.addTriangle(new Triangle(P(0, 0, 0), P(9, 0, 9), P(0, 3, 0)));
    s.addTriangle(new Triangle(P(-4, 0, -4), P(1, 0, 1), P(1, 1, 1)));
    Vector4D lowest;
    ASSERT_TRUE(s.getMinPointY(lowest));
    // The second and third faces both reach y = 0, and the second wins; within it, (0,0,0) comes
    // before (9,0,9) at the same height, so ties never replace the first found.
    EXPECT_TRUE(samePoint(lowest, P(0, 0, 0)));
}

TEST(ShapeFuse, FaceSetSymmetricDifference) {
    const Triangle t(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    Triangle reversed(t);
    reversed.reverseOrientation();
    const Triangle sharingAnEdge(P(0, 0, 0), P(1, 0, 0), P(0, -1, 0));

    auto shape = cube();
    // A separately generated cube has a matching face for all 12, so every face cancels.
    shape->fuse(*std::unique_ptr<Shape>(Shape::generateCube()));
    EXPECT_TRUE(shape->triangles.empty()) << "fused with an equal copy";

    shape = cube();
    // Source and target are the same list here; the result must still be empty.
    shape->fuse(*shape);
    EXPECT_TRUE(shape->triangles.empty()) << "fused with itself";

    Shape one, other;
    one.addTriangle(new Triangle(t));
    other.addTriangle(new Triangle(reversed));
    // The reversed copy counts as the same face, so orientation is ignored when matching.
    one.fuse(other);
    EXPECT_TRUE(one.triangles.empty()) << "a face and its reverse cancel";

    // one is empty again, so after this add and the fuse the count is 1 + 1: matching needs all
    // three corners.
    one.addTriangle(new Triangle(t));
    Shape neighbour;
    neighbour.addTriangle(new Triangle(sharingAnEdge));
    one.fuse(neighbour);
    EXPECT_EQ(one.triangles.size(), 2u) << "an edge in common is not a face in common";

    // Two cubes stacked along z (their shared square is split along the same diagonal): it
    // cancels, ten faces each remain.
    auto lower = cube();
    auto upper = cube();
    Matrix4D shift = Matrix4D::getI4();
    shift.setPosition(0, 0, 1);
    upper->transform(shift);
    // lower's top and upper's bottom are the same two triangles at z = 1, so 12 - 2 + 12 - 2 = 20.
    lower->fuse(*upper);
    EXPECT_EQ(lower->triangles.size(), 20u);
}

// What a fuse reports is what it did: the faces taken out (still alive, no longer in the mesh)
// and the faces appended, which are the end of the list, in order.
TEST(ShapeFuse, ReportsTheFacesTakenOutAndAppended) {
    auto lower = cube();
    auto upper = cube();
    Matrix4D shift = Matrix4D::getI4();
    shift.setPosition(0, 0, 1);
    upper->transform(shift);
    Shape::FaceChanges changes;
    // removed holds owning pointers (used through get()), so the taken-out triangles outlive their
    // removal; added holds the appended faces.
    lower->fuse(*upper, &changes);
    ASSERT_EQ(changes.removed.size(), 2u);
    ASSERT_EQ(changes.added.size(), 10u);
    for (const auto& face : changes.removed) {
        EXPECT_FALSE(lower->hasTriangle(*face));
        EXPECT_TRUE(upper->hasTriangle(*face));
        // hasTriangle compares by value; counting the pointer confirms the object itself left the
        // list.
        EXPECT_EQ(std::count(lower->triangles.begin(), lower->triangles.end(), face.get()), 0);
    }
    auto tail = lower->triangles.end();
    std::advance(tail, -10);
    // The last ten list elements must be the added faces, in the same order.
    EXPECT_TRUE(std::equal(changes.added.begin(), changes.added.end(), tail));

    // Taken out again by the next fuse: reported as removed by that one.
    Shape::FaceChanges undone;
    // The ten appended faces match upper's and go; upper's two bottom faces are no longer in
    // lower, so they come back reversed: 20 - 10 + 2 = 12.
    lower->unfuse(*upper, &undone);
    EXPECT_EQ(undone.removed.size(), 10u);
    EXPECT_EQ(undone.added.size(), 2u);
    EXPECT_EQ(lower->triangles.size(), 12u);
}

TEST(ShapeFuse, DifferentDiagonalsDoNotCancel) {
    Shape square, other;
    square.addQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), 1.0f, false);
    // Starting at (1,0,0) splits along the other diagonal, so no triangle shares all three corners
    // with the first square: 2 + 2 = 4.
    other.addQuad(P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0), 1.0f, false);
    square.fuse(other);
    EXPECT_EQ(square.triangles.size(), 4u);
}

TEST(ShapeUnfuse, RemovesSharedFacesAndAddsTheOthersReversed) {
    Shape empty;
    auto solid = cube();
    // Nothing to cancel, so all 12 faces arrive reversed; == still holds because orientation does
    // not count, and expectOutward(false) sees each one reversed.
    empty.unfuse(*solid);
    ASSERT_EQ(empty.triangles.size(), 12u);
    EXPECT_TRUE(empty == *solid);
    expectOutward(empty, false);

    // Placing then removing a block restores the mesh.
    auto base = cube();
    auto block = cube();
    Matrix4D up = Matrix4D::getI4();
    up.setPosition(0, 0, 1);
    block->transform(up);
    auto edited = cube();
    edited->fuse(*block);
    EXPECT_EQ(edited->triangles.size(), 20u);
    // The block's two bottom faces, reversed, are base's top faces again, which is why the result
    // equals base.
    edited->unfuse(*block);
    EXPECT_EQ(edited->triangles.size(), 12u);
    EXPECT_TRUE(*edited == *base);

    edited->unfuse(*edited);
    EXPECT_TRUE(edited->triangles.empty());
}

// The face-by-face definition: each face of other erases the first equal face of the mesh, or
// is appended (reversed when unfusing).
void mergeOneByOne(Shape& mesh, const Shape& other, bool reverse) {
    for (const Triangle* t : other.triangles) {
        // The first equal face cancels and this face is not appended; a repeat in other then
        // cancels a second equal face or is appended.
        if (mesh.eraseTriangle(*t)) continue;
        auto* copy = new Triangle(*t);
        if (reverse) copy->reverseOrientation();
        mesh.addTriangle(copy);
    }
}

::testing::AssertionResult sameFaceList(const Shape& a, const Shape& b) {
    // Stricter than ==: same count, same order and exact corner positions (tolerance 0), with the
    // mismatch put into the failure message.
    if (a.triangles.size() != b.triangles.size())
        return ::testing::AssertionFailure()
               << a.triangles.size() << " faces against " << b.triangles.size();
    auto u = b.triangles.begin();
    for (const Triangle* t : a.triangles) {
        for (int i = 0; i < 3; ++i)
            if (!samePoint(*t->points[i], *(*u)->points[i], 0.0f))
                return ::testing::AssertionFailure() << "faces differ at corner " << i;
        ++u;
    }
    return ::testing::AssertionSuccess();
}

TEST(ShapeFuse, MatchesTheFaceByFaceDefinition) {
    // A fixed seed makes the 300 trials repeatable.
    std::mt19937 random(7);
    // Lattice values, some moved to the edge of the tolerance (relative above magnitude 1), up
    // or down; some moved just beyond it.
    const float lattice[] = {0.0f, 1.0f, 2.0f, 500.0f};
    auto nudge = [&](float v, float amount) {
        // The step grows with magnitude above 1: nudging 500 by 0.00009 moves it 0.045, while 0 or
        // 1 moves 0.00009.
        float step = amount * std::max(1.0f, std::abs(v));
        return random() % 2 ? v + step : v - step;
    };
    auto coordinate = [&]() {
        float v = lattice[random() % 4];
        if (random() % 6 == 0) v = nudge(v, 0.00009f);
        if (random() % 16 == 0) v = nudge(v, 0.01f);
        return v;
    };
    auto face = [&]() {
        return Triangle(P(coordinate(), coordinate(), coordinate()),
                        P(coordinate(), coordinate(), coordinate()),
                        P(coordinate(), coordinate(), coordinate()));
    };
    // A face of the mesh, its corners moved within the tolerance.
    auto nearCopy = [&](const Triangle& t) {
        Triangle copy(t);
        for (Vector4D* p : copy.points)
            for (float* v : {&p->x, &p->y, &p->z})
                if (random() % 2) *v = nudge(*v, 0.00009f);
        return copy;
    };
    for (int trial = 0; trial < 300; ++trial) {
        Shape mesh, other;
        // Only four values per coordinate, so equal faces inside the mesh are likely, which
        // exercises cancelling the first equal face.
        for (int i = 0; i < 40; ++i) mesh.addTriangle(new Triangle(face()));
        for (int i = 0; i < 12; ++i) {
            auto pick = mesh.triangles.begin();
            // Drawn on every pass but used only when a near copy is chosen.
            std::advance(pick, random() % mesh.triangles.size());
            Triangle t = random() % 2 ? face() : nearCopy(**pick);
            // Matching ignores orientation, so reversing a near copy must still cancel it.
            if (random() % 2) t.reverseOrientation();
            other.addTriangle(new Triangle(t));
            if (random() % 4 == 0) other.addTriangle(new Triangle(t));  // a repeated face
        }
        // Odd trials unfuse, even trials fuse.
        const bool reverse = trial % 2;
        Shape merged(mesh), reference(mesh);
        if (reverse)
            merged.unfuse(other);
        else
            merged.fuse(other);
        mergeOneByOne(reference, other, reverse);
        // Stops at the first trial that disagrees, naming it.
        ASSERT_TRUE(sameFaceList(merged, reference)) << "case trial " << trial;
    }
}

TEST(ShapeEquality, MultisetOfFaces) {
    const Triangle t1(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    const Triangle t2(P(0, 0, 1), P(1, 0, 1), P(0, 1, 1));
    auto make = [](std::vector<Triangle> faces) {
        auto s = std::make_unique<Shape>();
        for (const auto& f : faces) s->addTriangle(new Triangle(f));
        return s;
    };
    Triangle t2reversed(t2);
    t2reversed.reverseOrientation();
    struct Case {
        const char* name;
        std::unique_ptr<Shape> left, right;
        bool equal;
    };
    Case cases[] = {
        {"both empty", make({}), make({}), true},
        {"empty right", make({t1}), make({}), false},
        {"order and orientation", make({t1, t2}), make({t2reversed, t1}), true},
        {"counts differ", make({t1, t2}), make({t1, t2, t1}), false},
        {"repeats differ", make({t1, t1, t2}), make({t1, t2, t2}), false},
    };
    for (const auto& k : cases) EXPECT_EQ(*k.left == *k.right, k.equal) << "case " << k.name;
}

TEST(ShapePicking, NearestFrontFaceAhead) {
    auto shape = cube();
    const Vector4D origin = P(0.25f, 0.75f, 5);
    EXPECT_TRUE(shape->isIntersectingBoundariesLine(origin, D(0, 0, -1)));
    Triangle hit;
    // Heading -z from z = 5, the ray crosses the top and bottom faces; the top is nearer, and the
    // point (0.25, 0.75) lies in its half where y > x.
    ASSERT_TRUE(shape->getIntersectingLine(origin, D(0, 0, -1), hit));
    EXPECT_TRUE(samePoint(*hit.points[0], P(1, 1, 1)));
    EXPECT_TRUE(samePoint(*hit.points[1], P(0, 1, 1)));
    EXPECT_TRUE(samePoint(*hit.points[2], P(0, 0, 1)));

    // Looking away: both faces crossed by the line lie behind the origin.
    Triangle untouched(P(9, 9, 9), P(8, 9, 9), P(9, 8, 9));
    EXPECT_FALSE(shape->getIntersectingLine(origin, D(0, 0, 1), untouched));
    // On failure the output triangle keeps its old corners.
    EXPECT_TRUE(samePoint(*untouched.points[0], P(9, 9, 9)));

    // From inside, every face the line crosses lies behind or turns its back.
    EXPECT_FALSE(shape->getIntersectingLine(P(0.25f, 0.75f, 0.5f), D(0, 0, -1), untouched));

    Shape missed;
    EXPECT_FALSE(missed.isIntersectingBoundariesLine(origin, D(0, 0, -1)));
}

TEST(ShapePicking, FaceCentreSeenHeadOnIsPicked) {
    // The centre of each face lies on the diagonal its two triangles share.
    auto shape = cube();
    const Vector4D n = D(0, 0, 1);
    Triangle hit;
    // (0.5, 0.5) lies on the diagonal edge shared by both top triangles, and a top face is still
    // returned.
    ASSERT_TRUE(shape->getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), hit));
    EXPECT_TRUE(hit.getNormal() == n);
}

TEST(ShapePicking, LinkedOutTriangleReportsTheAssignmentError) {
    auto shape = cube();
    Vector4D shared[3] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
    Triangle out(shared[0], shared[1], shared[2]);
    out.releasePoints();
    out.ownership = false;
    // out now points at the test's array and is marked not owning, the case in which writing the
    // hit prints an error.
    for (int i = 0; i < 3; ++i) out.points[i] = &shared[i];
    CoutCapture cap;
    // The hit is still reported as found; only the printed line shows the refused assignment.
    EXPECT_TRUE(shape->getIntersectingLine(P(0.25f, 0.75f, 5), D(0, 0, -1), out));
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"[ERROR] assignment to not owned triangle"});
}

TEST(ShapeEditing, EraseRemoveAndDrainByMaterial) {
    Material stone("stone"), wood("wood");
    auto shape = cube();
    shape->setMaterial(&stone);
    // A value copy, used for lookups after the mesh's own face is erased; a second erase finds
    // nothing.
    const Triangle face = *shape->triangles.front();
    EXPECT_TRUE(shape->hasTriangle(face));
    EXPECT_TRUE(shape->eraseTriangle(face));
    EXPECT_FALSE(shape->hasTriangle(face));
    EXPECT_FALSE(shape->eraseTriangle(face));

    Triangle* taken = shape->triangles.front();
    // removeTriangle unlinks by pointer without freeing, so the test deletes it; 12 - 1 - 1 leaves
    // 10.
    EXPECT_TRUE(shape->removeTriangle(taken));
    EXPECT_FALSE(shape->removeTriangle(taken));
    delete taken;
    EXPECT_EQ(shape->triangles.size(), 10u);

    auto it = shape->triangles.begin();
    // Faces 1, 4 and 7 get the second material; draining must move exactly these, in list order.
    std::vector<Triangle*> woodFaces{*std::next(it, 1), *std::next(it, 4), *std::next(it, 7)};
    for (Triangle* t : woodFaces) t->material = &wood;
    Shape drained;
    drained.drainShapeOfMaterial(shape.get(), &wood);
    // A null source adds nothing.
    drained.drainShapeOfMaterial(nullptr, &wood);
    EXPECT_EQ(std::vector<Triangle*>(drained.triangles.begin(), drained.triangles.end()),
              woodFaces);
    EXPECT_EQ(shape->triangles.size(), 7u);

    // Draining a shape into itself only moves the faces to the end.
    shape->triangles.front()->material = &wood;
    Triangle* first = shape->triangles.front();
    // The one matching face is taken out and appended to the same list, so only its position
    // changes.
    shape->drainShapeOfMaterial(shape.get(), &wood);
    EXPECT_EQ(shape->triangles.size(), 7u);
    EXPECT_EQ(shape->triangles.back(), first);

    shape->clear();
    EXPECT_TRUE(shape->triangles.empty());
    shape->addQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), 1.0f, false);
    EXPECT_EQ(shape->triangles.size(), 2u);
}

TEST(ShapeCopy, PlainOwnedTriangles) {
    Shape textured;
    const Vector4D uv(0, 0, 0, 0);
    TriangleTextured::addShapeQuad(&textured, P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0),
                                   nullptr, false, nullptr, nullptr, nullptr, nullptr, &uv, &uv,
                                   &uv, &uv);
    ASSERT_EQ(textured.triangles.size(), 2u);
    EXPECT_STREQ(textured.triangles.back()->getInstanceClassName(), "TriangleTextured");
    // The second half of a textured quad is (a, c, d), so corner 1 is c.
    EXPECT_TRUE(samePoint(*textured.triangles.back()->points[1], P(1, 1, 0)));  // (a, c, d)

    Shape copy(textured);
    // Copying builds plain Triangles, dropping the texture class, yet the faces compare equal.
    EXPECT_STREQ(copy.triangles.front()->getInstanceClassName(), "Triangle");
    EXPECT_TRUE(copy == textured);
    Shape assigned;
    assigned = copy;
    EXPECT_TRUE(assigned == copy);
    // Assignment makes its own triangles rather than sharing pointers.
    EXPECT_NE(assigned.triangles.front(), copy.triangles.front());
}

TEST(ShapeStorage, SaveThenLoadRestoresTheFaces) {
    auto shape = cube();
    std::ostringstream out;
    ASSERT_TRUE(shape->save(out));
    // The header is the class name and face count, 9 characters for 12 faces.
    EXPECT_EQ(out.str().substr(0, 9), "Shape\n12\n");

    std::istringstream in(out.str());
    std::string name;
    in >> name;
    Shape loaded;
    ASSERT_TRUE(loaded.load(in));
    EXPECT_TRUE(loaded == *shape);
    expectOutward(loaded);

    std::istringstream none("0");
    Shape empty;
    EXPECT_TRUE(empty.load(none));
    EXPECT_TRUE(empty.triangles.empty());
}

std::string triangleBlock(const Triangle& t) {
    std::ostringstream out;
    EXPECT_TRUE(t.save(out));
    return out.str();
}

// A large mesh is written in chunks, a face of another class through its own save: the text is
// still the faces' own records in the mesh's order, whatever the stream's format.
TEST(ShapeStorage, SaveWritesEachFaceRecordInOrder) {
    Shape shape;
    const Vector4D uv(0.5f, 0.25f, 0, 0);
    for (int i = 0; i < 3000; ++i) {
        const float x = static_cast<float>(i) * 0.37f;
        if (i == 1500)
            shape.addTriangle(new TriangleTextured(P(x, 0, 0), P(x, 1, 0), P(x, 0, 1), nullptr,
                                                   nullptr, nullptr, nullptr, &uv, &uv, &uv));
        else
            shape.addTriangle(new Triangle(P(x, -2, 1e-7f), P(x, 1, 0), P(x, 0, 1e9f)));
    }
    for (bool showpos : {false, true}) {
        std::ostringstream saved, expected;
        if (showpos) {
            // Both streams get the flag, so the test checks that output matches each face's own
            // save under the caller's format flags.
            saved << std::showpos;
            expected << std::showpos;
        }
        ASSERT_TRUE(shape.save(saved));
        expected << "Shape\n" << shape.triangles.size() << "\n";
        for (const Triangle* t : shape.triangles) ASSERT_TRUE(t->save(expected));
        EXPECT_GT(saved.str().size(), 1u << 16);
        EXPECT_EQ(saved.str(), expected.str()) << "showpos " << showpos;
    }
}

TEST(ShapeStorage, LoadFailuresKeepTheEarlierTriangles) {
    const Triangle t1(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    const Triangle t2(P(0, 0, 1), P(1, 0, 1), P(0, 1, 1));
    const Vector4D uv(0, 0, 0, 0);
    const TriangleTextured textured(P(0, 0, 2), P(1, 0, 2), P(0, 1, 2), nullptr, nullptr, nullptr,
                                    nullptr, &uv, &uv, &uv);
    const std::string two = triangleBlock(t1) + triangleBlock(t2);
    std::string cut = triangleBlock(t1);
    // Dropping the last two characters leaves a record that ends early.
    cut.resize(cut.size() - 2);  // the material flag is gone

    struct Case {
        const char* name;
        std::string input;
        size_t kept;
        const char* message;
    } cases[] = {
        {"no count", "", 0, "[ERROR] Loading Shape - 2 "},
        {"count not a number", "many", 0, "[ERROR] Loading Shape - 2 "},
        {"a block missing", "3\n" + two, 2,
         "[ERROR] inconsistency in class loading for Triangle in Shape"},
        {"another class", "2\n" + two.substr(0, two.size() / 2) + "Shape\n", 1,
         "[ERROR] inconsistency in class loading for Triangle in Shape"},
        {"textured block", "2\n" + triangleBlock(t1) + triangleBlock(textured), 1,
         "[ERROR] inconsistency in class loading for Triangle in Shape"},
        {"bad triangle", "2\n" + triangleBlock(t1) + "Triangle\n0\nx\n", 1,
         "[ERROR] Loading Triangle - Ownership "},
        {"stream ends in material flag", "1\n" + cut, 0,
         "[ERROR] result of stream loaded triangle: 0"},
    };
    for (const auto& k : cases) {
        std::istringstream in(k.input);
        Shape s;
        // Captures what is printed to cout; only the first line is compared.
        CoutCapture cap;
        EXPECT_FALSE(s.load(in)) << "case " << k.name;
        EXPECT_EQ(s.triangles.size(), k.kept) << "case " << k.name;
        ASSERT_FALSE(cap.lines().empty()) << "case " << k.name;
        EXPECT_EQ(cap.lines().front(), k.message) << "case " << k.name;
    }
}

}  // namespace
