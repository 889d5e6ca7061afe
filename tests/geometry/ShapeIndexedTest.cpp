/*
 * Tests ShapeIndexed, a Shape whose triangles share corner points through nodes. The nodes are
 * keyed by point address, and each node lists the triangles meeting at its point. Meshes come from
 * a unit cube or a flat grid, and expectConsistent checks the sharing invariants after each build,
 * reduction, edit, copy and load. The tests cover merging of near points, index numbering and node
 * normals, detail reduction by collapsing points, removals inherited from Shape, save and load,
 * and node iteration. Warnings printed to standard output are captured with CoutCapture and
 * compared line by line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/GeometryTestSupport.h"
#include "geometry/Material.h"
#include "geometry/ShapeIndexed.h"
#include "support/CoutCapture.h"

using namespace velmur;
using velmur::test::CoutCapture;
using velmur::test::D;
using velmur::test::P;
using velmur::test::samePoint;

namespace {

// The cube spans (0,0,0) to (1,1,1) with 12 triangles, as the limits and size checks below
// confirm.
std::unique_ptr<Shape> cube() { return std::unique_ptr<Shape>(Shape::generateCube()); }

std::unique_ptr<ShapeIndexed> indexedCube() {
    auto s = std::make_unique<ShapeIndexed>();
    // The temporary cube is destroyed at the end of this statement, so the indexed copy must hold
    // its own shared points.
    s->copyTriangles(cube()->triangles);
    return s;
}

// A flat n x n grid of points in z = 0, spacing 1, faces turned to +z, in row order.
Shape grid(int n) {
    Shape s;
    // Each of the (n-1)² cells gives two triangles: n = 10 makes 81 cells, 162 triangles and 100
    // points.
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
            s.addQuad(P(x, y, 0), P(x + 1, y, 0), P(x + 1, y + 1, 0), P(x, y + 1, 0), 1.0f, false);
    return s;
}

bool links(const Triangle* t, const Vector4D* p) {
    // Matches by address, not by value, so a separate point at the same position does not count.
    return std::find(std::begin(t->points), std::end(t->points), p) != std::end(t->points);
}

// The invariants every path must keep: triangles link node points and are listed in the nodes
// of their corners; nodes list only live triangles of the mesh that link their point; a lookup
// by value finds a live node at that very position.
void expectConsistent(ShapeIndexed& s) {
    // The set lets each node's triangle list be checked against the mesh without scanning the list
    // of triangles for every entry.
    std::set<const Triangle*> inMesh(s.triangles.begin(), s.triangles.end());
    for (const Triangle* t : s.triangles) {
        // Indexed triangles never own their points, because those points are the nodes' shared
        // ones.
        EXPECT_FALSE(t->ownership);
        for (Vector4D* corner : t->points) {
            auto node = s.nodes.find(corner);
            ASSERT_NE(node, s.nodes.end()) << "a corner links no node point";
            const auto& listed = node->second->triangles;
            EXPECT_NE(std::find(listed.begin(), listed.end(), t), listed.end());
        }
    }
    for (const auto& [point, node] : s.nodes) {
        EXPECT_EQ(node->center, point);
        EXPECT_FALSE(node->isEmpty());
        for (const Triangle* t : node->triangles) {
            ASSERT_TRUE(inMesh.count(t)) << "a node lists a triangle that left the mesh";
            EXPECT_TRUE(links(t, point));
        }
        // The lookup goes by value, so a key left at an old position, or a node already deleted,
        // shows up here.
        ShapeNode* found = s.getNode(*point);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(s.nodes.count(found->center)) << "lookup returned a deleted node";
        EXPECT_TRUE(*found->center == *point) << "lookup by a stale position";
    }
}

TEST(ShapeIndexedBuild, CubeSharesItsEightCorners) {
    auto s = indexedCube();
    EXPECT_EQ(s->triangles.size(), 12u);
    EXPECT_EQ(s->nodes.size(), 8u);
    expectConsistent(*s);

    // The number of cube faces that touch the origin, counted on a plain cube, must equal the
    // length of the origin node's list.
    ShapeNode* origin = s->getNode(P(0, 0, 0));
    ASSERT_NE(origin, nullptr);
    auto plain = cube();
    auto meeting = std::count_if(plain->triangles.begin(), plain->triangles.end(),
                                 [](const Triangle* t) { return t->hasPoint(P(0, 0, 0)); });
    EXPECT_EQ(origin->triangles.size(), static_cast<size_t>(meeting));

    Vector4D low, high, lowest;
    ASSERT_TRUE(s->getLimits(low, high));
    EXPECT_TRUE(samePoint(low, P(0, 0, 0)));
    EXPECT_TRUE(samePoint(high, P(1, 1, 1)));
    // Four corners share the lowest y: the same one is chosen whatever the nodes' addresses.
    ASSERT_TRUE(s->getMinPointY(lowest));
    EXPECT_TRUE(samePoint(lowest, P(0, 0, 0)));
    // The first face lies in the bottom face z = 0. Swapping one corner for (1,1,1) gives a
    // triangle the cube does not have.
    EXPECT_TRUE(s->hasTriangle(Triangle(P(0, 0, 0), P(1, 1, 0), P(0, 1, 0))));
    EXPECT_FALSE(s->hasTriangle(Triangle(P(0, 0, 0), P(1, 1, 1), P(0, 1, 0))));

    ShapeIndexed empty;
    EXPECT_FALSE(empty.getLimits(low, high));
    EXPECT_FALSE(empty.getMinPointY(lowest));
}

// A shift of 0.00005 is within the tolerance and joins the first corner, while 1.0002 is not. That
// leaves 3 nodes plus 2 new ones, 5 in all.
TEST(ShapeIndexedBuild, PointsWithinTheToleranceAreOne) {
    ShapeIndexed s;
    s.addTriangle(new Triangle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)));
    s.addTriangle(new Triangle(P(0.00005f, 0, 0), P(1, 0, 1), P(0, 1.0002f, 0)));
    EXPECT_EQ(s.nodes.size(), 5u);
    EXPECT_EQ(s.triangles.back()->points[0], s.triangles.front()->points[0]);
    EXPECT_NE(s.triangles.back()->points[2], s.triangles.front()->points[2]);
    expectConsistent(s);
}

TEST(ShapeIndexedBuild, LinkedTriangleFromAnotherMeshIsCopied) {
    auto source = indexedCube();
    auto* linked = new Triangle(P(0, 0, 0), P(0, 0, 0), P(0, 0, 0));
    // The triangle frees its own points and then borrows three points from the source mesh.
    linked->releasePoints();
    linked->ownership = false;
    for (int i = 0; i < 3; ++i) linked->points[i] = source->triangles.front()->points[i];
    ShapeIndexed s;
    s.addTriangle(linked);
    // addTriangle must copy borrowed points into the mesh, otherwise this reset would leave the
    // new triangle pointing at freed memory.
    source.reset();  // the indexed triangle must not depend on the source's points
    EXPECT_EQ(s.nodes.size(), 3u);
    expectConsistent(s);
}

TEST(ShapeIndexedIndexes, NumberedInMapOrderAndRenumberedAfterAChange) {
    auto s = indexedCube();
    // Nodes are numbered from 0 in map iteration order.
    s->computeIndexes();
    EXPECT_TRUE(s->indexesComputed);
    int expected = 0;
    for (const auto& [point, node] : s->nodes) EXPECT_EQ(node->index, expected++);
    // Any added triangle clears indexesComputed. After renumbering, the 8 cube corners plus 3 new
    // ones give 11 indexes.
    s->addTriangle(new Triangle(P(2, 0, 0), P(3, 0, 0), P(2, 1, 0)));
    EXPECT_FALSE(s->indexesComputed);
    s->computeIndexes();
    expected = 0;
    for (const auto& [point, node] : s->nodes) EXPECT_EQ(node->index, expected++);
    EXPECT_EQ(expected, 11);
}

TEST(ShapeIndexedIndexes, NodeNormals) {
    ShapeIndexed flat(grid(3), 1.0f);
    flat.computeIndexes();
    ShapeNode* middle = flat.getNode(P(1, 1, 0));
    ASSERT_NE(middle, nullptr);
    EXPECT_TRUE(samePoint(middle->normal, D(0, 0, 1)));

    auto s = indexedCube();
    // The five triangle normals at (1,1,1) add up to (0,0,2) + (0,1,0) + (2,0,0) = (2,1,2). That
    // sum has length 3, giving (2/3, 1/3, 2/3).
    s->computeIndexes();
    ShapeNode* corner = s->getNode(P(1, 1, 1));
    ASSERT_NE(corner, nullptr);
    // Two faces on z = 1, one on y = 1, two on x = 1 meet there.
    EXPECT_TRUE(samePoint(corner->normal, D(2.0f / 3, 1.0f / 3, 2.0f / 3), 1e-6f));

    // Per-corner normals win: the first triangle's normal at the point.
    const Vector4D up = D(0, 0, 1), side = D(1, 0, 0);
    ShapeIndexed shaded;
    // At the origin the first triangle carries side, and the second triangle's up there is
    // ignored.
    shaded.addTriangle(new Triangle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), nullptr, &side, &up, &up));
    shaded.addTriangle(new Triangle(P(0, 0, 0), P(0, 1, 0), P(-1, 0, 0), nullptr, &up, &up, &up));
    shaded.computeIndexes();
    EXPECT_TRUE(samePoint(shaded.getNode(P(0, 0, 0))->normal, side));
}

TEST(ShapeIndexedReduce, RefusesFractionsThatKeepNothingOrEverything) {
    const Shape source = grid(4);  // 16 points
    // 0 and 1 are refused, as are values outside that range, and 16 × 0.05 = 0.8 is less than one
    // point. Each refusal leaves all 16 nodes and prints nothing.
    for (float f : {0.0f, 1.0f, -0.5f, 1.5f, 0.05f}) {
        ShapeIndexed s(source, 1.0f);
        CoutCapture cap;
        EXPECT_FALSE(s.reduceDetail(f)) << "case f = " << f;
        EXPECT_EQ(s.nodes.size(), 16u) << "case f = " << f;
        EXPECT_EQ(cap.str(), "") << "case f = " << f;
    }
    // A constructor argument of 0.0 keeps all 16 points, as 1.0 does.
    EXPECT_EQ(ShapeIndexed(source, 0.0f).nodes.size(), 16u);
}

TEST(ShapeIndexedReduce, HalvesAGridAndStaysConsistent) {
    const Shape source = grid(10);  // 100 points, 162 triangles
    for (bool middle : {true, false}) {
        ShapeIndexed s(source, 1.0f);
        // The reduction runs both with merged points moved to the midpoint and with them kept in
        // place.
        s.mergeToMiddle = middle;
        ASSERT_TRUE(s.reduceDetail(0.5f)) << "case mergeToMiddle " << middle;
        EXPECT_LE(s.nodes.size(), 50u);
        EXPECT_LT(s.triangles.size(), 162u);
        expectConsistent(s);

        // Lookups after the reduction see the points where they are now.
        const size_t before = s.nodes.size();
        // A copy of the first node's current position is taken. Adding a triangle there reuses
        // that node, so only the two far corners add nodes.
        Vector4D moved = *s.nodes.begin()->first;
        s.addTriangle(new Triangle(moved, P(20, 20, 0), P(21, 20, 0)));
        EXPECT_EQ(s.nodes.size(), before + 2);
        expectConsistent(s);
    }
}

TEST(ShapeIndexedReduce, CollapsingACubeCornerDropsTheFacesThatDegenerate) {
    for (bool middle : {true, false}) {
        auto s = indexedCube();
        s->mergeToMiddle = middle;
        Vector4D* origin = s->getNode(P(0, 0, 0))->center;
        // Nearest to the origin, first met: (0, 1, 0) in the first face (0,0,0) (0,1,0) (1,1,0).
        ASSERT_TRUE(s->removePointRaw(origin)) << "case mergeToMiddle " << middle;
        EXPECT_EQ(s->nodes.size(), 7u);
        EXPECT_EQ(s->triangles.size(), 10u);
        EXPECT_EQ(s->getNode(P(0, 0, 0)), nullptr);
        EXPECT_NE(s->getNode(middle ? P(0, 0.5f, 0) : P(0, 1, 0)), nullptr);
        EXPECT_EQ(s->getNode(P(0, 0.5f, 0)) != nullptr, middle);
        expectConsistent(*s);

        CoutCapture cap;
        // The removed address is remembered. Removing it again, or removing a point the mesh never
        // had, fails with the two messages in that order.
        EXPECT_TRUE(s->isRemoved(origin));
        EXPECT_FALSE(s->removePointRaw(origin));
        Vector4D stranger = P(0, 0, 0);
        EXPECT_FALSE(s->removePointRaw(&stranger));
        EXPECT_EQ(cap.lines(),
                  (std::vector<std::string>{
                      "[information]the point has already been removed !",
                      "[Warning] attempt to remove not referenced point for ShapeIndexed !"}));

        // A point that is gone can come back as a fresh node.
        s->addTriangle(new Triangle(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1)));
        EXPECT_EQ(s->nodes.size(), 8u);
        expectConsistent(*s);
    }
}

// An isolated face whose corners are all one point has no neighbour to collapse onto, and its
// node (distance -1) is the sampling's first choice every time on a small mesh.
TEST(ShapeIndexedReduce, GivesUpOnAPointThatCannotBeRemoved) {
    ShapeIndexed s(grid(3), 1.0f);
    const Vector4D far = P(50, 50, 50);
    s.addTriangle(new Triangle(far, far, far));
    const size_t before = s.nodes.size();
    CoutCapture cap;
    // Every attempt prints both warnings, and after maxRemovalFailures attempts the reduction
    // stops with the node count unchanged.
    EXPECT_FALSE(s.reduceDetail(0.5f));
    EXPECT_EQ(s.nodes.size(), before);
    auto lines = cap.lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "[Warning] minimal deviation point could not be removed in ShapeIndexed !"),
        ShapeIndexed::maxRemovalFailures);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Error] no nearest border point !"),
              ShapeIndexed::maxRemovalFailures);
    EXPECT_EQ(lines.back(),
              "[Warning] minimal deviation point could not be found in ShapeIndexed ! Detail "
              "reduction aborted");
    expectConsistent(s);
}

TEST(ShapeIndexedEditing, InheritedRemovalsKeepTheNodesConsistent) {
    auto s = indexedCube();
    auto above = cube();
    Matrix4D up = Matrix4D::getI4();
    up.setPosition(0, 0, 1);
    above->transform(up);

    // The two cubes share the face at z = 1. Its four triangles go, 24 − 4 = 20, and its four
    // corners are counted once, 16 − 4 = 12.
    s->fuse(*above);
    EXPECT_EQ(s->triangles.size(), 20u);
    EXPECT_EQ(s->nodes.size(), 12u);
    expectConsistent(*s);

    // Taking the upper cube out again gives back the original 12 triangles and 8 nodes.
    s->unfuse(*above);
    EXPECT_EQ(s->triangles.size(), 12u);
    EXPECT_EQ(s->nodes.size(), 8u);
    EXPECT_TRUE(*s == *cube());
    expectConsistent(*s);

    EXPECT_TRUE(s->eraseTriangle(Triangle(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1))));
    expectConsistent(*s);

    // Fusing the mesh with itself removes every triangle and every node.
    s->fuse(*s);
    EXPECT_TRUE(s->triangles.empty());
    EXPECT_TRUE(s->nodes.empty());

    s->copyTriangles(cube()->triangles);
    // clear also empties the nodes, so the next copyTriangles rebuilds all 8 from nothing.
    s->clear();
    EXPECT_TRUE(s->nodes.empty());
    s->copyTriangles(cube()->triangles);
    EXPECT_EQ(s->nodes.size(), 8u);
    expectConsistent(*s);
}

TEST(ShapeIndexedEditing, RemovedTriangleOutlivesTheMesh) {
    auto s = indexedCube();
    Triangle* taken = s->triangles.front();
    const Triangle expected(*taken);
    // The removed triangle comes back owning copies of its points, so it still compares equal
    // after the mesh is destroyed. The caller deletes it.
    ASSERT_TRUE(s->removeTriangle(taken));
    expectConsistent(*s);
    s.reset();
    EXPECT_TRUE(taken->ownership);
    EXPECT_TRUE(*taken == expected);
    delete taken;
}

TEST(ShapeIndexedEditing, DrainMovesOwnedFacesOutAndIndexesFacesIn) {
    Material stone("stone");
    auto source = indexedCube();
    for (Triangle* t : source->triangles)
        if (t->hasPoint(P(1, 1, 1))) t->material = &stone;
    Shape drained;
    // Exactly 5 cube faces touch (1,1,1). Taking them out leaves 7 triangles and drops the node at
    // (1,1,1).
    drained.drainShapeOfMaterial(source.get(), &stone);
    EXPECT_EQ(drained.triangles.size(), 5u);
    EXPECT_EQ(source->triangles.size(), 7u);
    EXPECT_EQ(source->getNode(P(1, 1, 1)), nullptr);
    expectConsistent(*source);
    source.reset();
    // Each drained triangle owns its points, so destroying the source leaves it intact.
    for (const Triangle* t : drained.triangles) EXPECT_TRUE(t->ownership && t->isTriangle());

    ShapeIndexed target;
    // Draining into an indexed shape empties the plain one, and the 5 faces share 6 distinct
    // corners.
    target.drainShapeOfMaterial(&drained, &stone);
    EXPECT_TRUE(drained.triangles.empty());
    EXPECT_EQ(target.nodes.size(), 6u);
    expectConsistent(target);
}

TEST(ShapeIndexedEditing, TransformMovesPointsNormalsAndLookups) {
    const Vector4D up = D(0, 0, 1);
    ShapeIndexed s;
    s.addTriangle(new Triangle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), nullptr, &up, &up, &up));
    s.computeIndexes();
    Matrix4D turn = Matrix4D::getRx(static_cast<float>(M_PI / 2));
    turn.setPosition(5, 0, 0);
    // A quarter turn about x followed by a move of 5 sends (0,1,0) to (5,0,1) and the normal
    // (0,0,1) to (0,-1,0). The transform also clears the indexes.
    s.transform(turn);
    EXPECT_FALSE(s.indexesComputed);
    EXPECT_TRUE(samePoint(*s.triangles.front()->points[2], P(5, 0, 1), 1e-6f));
    EXPECT_TRUE(samePoint(*s.triangles.front()->normals[0], D(0, -1, 0), 1e-6f));
    EXPECT_EQ(s.getNode(P(0, 0, 0)), nullptr);
    // The old positions are no longer found. (5,0,0) and (6,0,0) are reused, so only (5,5,5) adds
    // a node: 3 + 1 = 4.
    s.addTriangle(new Triangle(P(5, 0, 0), P(6, 0, 0), P(5, 5, 5)));
    EXPECT_EQ(s.nodes.size(), 4u);
    expectConsistent(s);
}

TEST(ShapeIndexedEditing, CopiesAreIndependentAndReleasedIndexesLeaveOwnedFaces) {
    auto s = indexedCube();
    // The copy and the assignment build their own nodes, so both survive the destruction of s.
    ShapeIndexed copy(*s);
    ShapeIndexed assigned;
    assigned = copy;
    s.reset();
    EXPECT_EQ(copy.nodes.size(), 8u);
    EXPECT_EQ(assigned.nodes.size(), 8u);
    expectConsistent(copy);
    expectConsistent(assigned);

    // Releasing the index empties the nodes and gives each triangle ownership of its points, while
    // the triangle values, and so equality, stay the same.
    copy.releasePointsIndex();
    EXPECT_TRUE(copy.nodes.empty());
    for (const Triangle* t : copy.triangles) EXPECT_TRUE(t->ownership);
    EXPECT_TRUE(copy == assigned);
}

TEST(ShapeIndexedStorage, SavesUnderItsOwnNameAndReindexesOnLoad) {
    auto s = indexedCube();
    std::ostringstream out;
    ASSERT_TRUE(s->save(out));
    // The output starts with the class name and then the triangle count 12.
    EXPECT_EQ(out.str().substr(0, 16), "ShapeIndexed\n12\n");
    std::istringstream in(out.str());
    std::string name;
    in >> name;
    ShapeIndexed loaded;
    ASSERT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.nodes.size(), 8u);
    EXPECT_TRUE(loaded == *s);
    expectConsistent(loaded);
}

TEST(ShapeIndexedNodes, IteratorWrapsAndRefusesNegativeSteps) {
    auto s = indexedCube();
    auto it = s->nodes.begin();
    // Steps wrap modulo the node count: 10 on 8 nodes lands at position 2, and 6 more reach 8,
    // which wraps to begin.
    s->moveIteratorAtDistance(it, 10);  // 10 mod 8
    EXPECT_EQ(it, std::next(s->nodes.begin(), 2));
    s->moveIteratorAtDistance(it, 6);
    EXPECT_EQ(it, s->nodes.begin());
    CoutCapture cap;
    // A negative step prints an error and leaves the iterator where it was.
    s->moveIteratorAtDistance(it, -1);
    EXPECT_EQ(it, s->nodes.begin());
    EXPECT_EQ(cap.lines(),
              std::vector<std::string>{"[Error] step<0 in iterator move for Shape Indexed"});
}

TEST(ShapeIndexedNodes, NodeRefusesUnrelatedTriangles) {
    Vector4D point = P(0, 0, 0);
    ShapeNode node(&point);
    Triangle touching(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    Triangle elsewhere(P(3, 0, 0), P(4, 0, 0), P(3, 1, 0));
    CoutCapture cap;
    // A null triangle and a triangle that does not contain the node's point are both refused, with
    // one warning each.
    EXPECT_FALSE(node.addTriangle(nullptr));
    EXPECT_FALSE(node.addTriangle(&elsewhere));
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                               "[Warning] Null triangle added to shapenode !",
                               "[Warning] attempt to add not related triangle to shapenode !"}));
    EXPECT_TRUE(node.isEmpty());
    EXPECT_TRUE(node.addTriangle(&touching));
    EXPECT_EQ(node.hasLastTriangle(), &touching);
    EXPECT_TRUE(node.hasTriangle(Triangle(P(0, 1, 0), P(0, 0, 0), P(1, 0, 0))));
    float d = 0;
    // Both other corners lie at distance 1, and the first one met, points[1] at (1,0,0), is
    // returned.
    EXPECT_EQ(node.getMinDistancePointExcluded(&point, d), touching.points[1]);
    EXPECT_EQ(d, 1.0f);
    // Adding the same triangle again still returns true, and hasLastTriangle then gives nullptr. A
    // single removeTriangle afterwards leaves the node empty.
    EXPECT_TRUE(node.addTriangle(&touching));
    EXPECT_EQ(node.hasLastTriangle(), nullptr);
    EXPECT_TRUE(node.removeTriangle(&touching));
    EXPECT_TRUE(node.isEmpty());
    // With no triangles, the node returns nullptr and sets the distance to -1.
    EXPECT_EQ(node.getMinDistancePointExcluded(&point, d), nullptr);
    EXPECT_EQ(d, -1.0f);
}

}  // namespace
