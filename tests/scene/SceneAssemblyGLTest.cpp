/*
 * GL tests of scene objects that share vertices or gather other objects: an indexed mesh's shared
 * points and smoothed normals, its reordering of whole triangles, a compound placing its parts,
 * and a handler drawing one level of detail. Each test builds objects, makes them with a program
 * from SceneGLTest, draws them, and reads framebuffer pixels at object coordinates through at().
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "geometry/ShapeIndexed.h"
#include "render/GLBaseStructure.h"
#include "scene/Compound3D.h"
#include "scene/IHandler3D.h"
#include "scene/SceneGLTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/ShapeIndexed3D.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

using SceneAssemblyGLTest = SceneGLTest;

// Unit face normal computed from the triangle's points; it is the normal expected at a point that
// belongs to one face only.
Vector4D unitNormal(const Triangle& t) {
    Vector4D n = t.getNormal();
    n.normalize3D();
    return n;
}

// Two triangles folded along the diagonal a-c: the fold's points get the mean of both faces'
// normals, the two other points their own face's.
TEST_F(SceneAssemblyGLTest, IndexedMeshSharesPointsAndSmoothsTheirNormals) {
    // b and d are raised to 0.5 so that the two faces tilt differently, and the mean normal on the
    // fold differs from either face's normal.
    const Vector4D a = P(-1, -1, 0), b = P(1, -1, 0.5f), c = P(1, 1, 0), d = P(-1, 1, 0.5f);
    auto* mesh = new ShapeIndexed();
    mesh->addTriangle(new Triangle(a, b, c));
    mesh->addTriangle(new Triangle(a, c, d));
    const Vector4D first = unitNormal(*mesh->triangles.front());
    const Vector4D second = unitNormal(*mesh->triangles.back());
    // The two unit normals are summed and renormalized to give the mean direction expected at a
    // and c.
    Vector4D fold = first + second;
    fold.normalize3D();

    ShapeIndexed3D object(mesh);
    object.setShaderProgram(program(kWhiteFragment));
    CoutCapture capture;
    ASSERT_TRUE(object.make());
    // No error line on standard output while make() built the structure.
    EXPECT_FALSE(capture.contains("[Error]"));

    // Two triangles give six indices. Records are shared, so every index must stay below the four
    // distinct points.
    ASSERT_EQ(object.structure->getIndexCount(), 6);
    const GPattern* records = object.structure->getVertices();
    const unsigned int* indices = object.structure->getIndices();
    // The corners are listed in the order the triangles were added, so index k must lead to the
    // record of corner k.
    const std::vector<Vector4D> corners = {a, b, c, a, c, d};
    for (int k = 0; k < 6; ++k) {
        ASSERT_LT(indices[k], 4u);
        const GPattern& r = records[indices[k]];
        EXPECT_TRUE(vectorNear(P(r.x, r.y, r.z), corners[k])) << "corner " << k;
    }
    // Corners 0 and 2 are a and c, which lie on the fold. Corner 1 is b and corner 5 is d, each on
    // one face only. Corners 3 and 4 repeat a and c.
    const std::map<int, Vector4D> normals = {{0, fold}, {1, first}, {2, fold}, {5, second}};
    for (const auto& [k, expected] : normals) {
        const GPattern& r = records[indices[k]];
        EXPECT_TRUE(vectorNear(D(r.nx, r.ny, r.nz), D(expected.x, expected.y, expected.z)))
            << "corner " << k;
    }

    object.draw();
    // (0.5, -0.5) lies below the diagonal a-c, in a-b-c. (-0.5, 0.5) lies in a-c-d.
    EXPECT_EQ(at(0.5f, -0.5f), kWhite);
    EXPECT_EQ(at(-0.5f, 0.5f), kWhite);
}

// Each triangle keeps its own three vertices when the triangles change places.
TEST_F(SceneAssemblyGLTest, IndexedMeshReordersWholeTriangles) {
    auto* mesh = new ShapeIndexed();
    // Three equal triangles at z 0.3, 0 and -0.3, listed from near to far for the eye the view
    // puts at z 0.5.
    for (float z : {0.3f, 0.0f, -0.3f})
        mesh->addTriangle(new Triangle(P(-1, -1, z), P(1, -1, z), P(-1, 1, z)));
    ShapeIndexed3D object(mesh);
    const Matrix4D view = translation(0, 0, -0.5f);
    object.setShaderProgram(program(kWhiteFragment, view));
    ASSERT_TRUE(object.make());
    const unsigned int* indices = object.structure->getIndices();
    // The indices are copied before reordering, because reorganize() rewrites the array that this
    // same pointer reads afterwards.
    const std::vector<unsigned int> before(indices, indices + 9);

    ASSERT_TRUE(object.reorganize(view));
    // The expected order reverses the triangle blocks, far one first: indices 6..8, then 3..5,
    // then 0..2. Each block's three indices stay together and in order.
    std::vector<unsigned int> expected(before.begin() + 6, before.end());
    expected.insert(expected.end(), before.begin() + 3, before.begin() + 6);
    expected.insert(expected.end(), before.begin(), before.begin() + 3);
    EXPECT_EQ(std::vector<unsigned int>(indices, indices + 9), expected);

    // Once the mesh moved its nodes are numbered anew at the next make(), not before.
    object.transform(translation(0, 0, 0.1f));
    // reorganize() reports false instead of reordering indices that no longer match the moved
    // mesh.
    EXPECT_FALSE(object.reorganize(view));
}

// Both parts are built as the same quarter-square x -1..-0.5, y -1..-0.5. The right one's own
// matrix shifts it one to the right, then the compound's matrix lifts both by one. The parts must
// appear where both matrices put them: left at x -1..-0.5, right at x 0..0.5, both at y 0..0.5.
TEST_F(SceneAssemblyGLTest, CompoundDrawsItsComponentsWhereTheyStand) {
    ShaderProgramBase* white = program(kWhiteFragment);
    Compound3D compound;
    for (const char* name : {"left", "right"}) {
        auto* part = new Shape3D(quadShape(-1, -1, -0.5f, -0.5f));
        part->setShaderProgram(white);
        compound.addJoinedComponent(part, name);
    }
    *compound.components["right"]->getMatrixObjectChange() = translation(1, 0, 0);
    ASSERT_TRUE(compound.make());
    *compound.getMatrixObjectChange() = translation(0, 1, 0);
    // The compound's matrix is written and applied after make(). Only the drawing below shows
    // whether the lift reaches both components.
    compound.changeMatrixObject();

    compound.draw();
    EXPECT_EQ(at(-0.75f, 0.25f), kWhite);
    EXPECT_EQ(at(0.25f, 0.25f), kWhite);
    EXPECT_EQ(at(-0.75f, -0.75f), kBlack) << "not where the parts were made";
    // (-0.25, 0.25) lies in the gap between the left part, ending at -0.5, and the right part,
    // starting at 0.
    EXPECT_EQ(at(-0.25f, 0.25f), kBlack);
}

// The handler draws only the representative of its current level. Level 0 is current at first, as
// the first draw shows.
TEST_F(SceneAssemblyGLTest, HandlerDrawsOnlyTheCurrentLevelAtItsOwnPlace) {
    ShaderProgramBase* white = program(kWhiteFragment);
    IHandler3D handler;
    auto* fine = new Shape3D(quadShape(-1, -1, 0, 0));
    auto* coarse = new Shape3D(quadShape(-1, -1, -0.5f, -0.5f));
    for (Shape3D* level : {fine, coarse}) {
        level->setShaderProgram(white);
        // The levels are made here, before the handler holds them. The handler itself is never
        // made.
        ASSERT_TRUE(level->make());
    }
    handler.setRepresentative(0, fine);
    handler.setRepresentative(1, coarse);
    *handler.getMatrixObjectChange() = translation(1, 1, 0);
    handler.changeMatrixObject();

    handler.draw();
    // The fine quad -1..0 moved by (1, 1) covers 0..1, so both sampled points are lit.
    EXPECT_EQ(at(0.75f, 0.75f), kWhite);
    EXPECT_EQ(at(0.25f, 0.25f), kWhite);

    // Cleared so that pixels left by the fine level cannot pass for the coarse one.
    clear(0, 0, 0, 0);
    handler.setLOD(1);
    handler.draw();
    // The coarse quad -1..-0.5 moved by (1, 1) covers 0..0.5. So (0.25, 0.25) is lit, and (0.75,
    // 0.75), which only the fine level reached, is not.
    EXPECT_EQ(at(0.25f, 0.25f), kWhite);
    EXPECT_EQ(at(0.75f, 0.75f), kBlack);
    EXPECT_EQ(at(-0.75f, -0.75f), kBlack) << "the coarse level stands where the handler stands";
}

}  // namespace
}  // namespace velmur::test
