// Picking without GL: the ray through a pixel, the nearest face of the pickable objects, the
// selection it records, and the edit commands the selection forwards to the tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/Triangle.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace velmur::test {
namespace {

// The window size in pixels handed to setProjection, so the pixel (400, 300) is the middle of the
// picture and (800, 600) its far corner.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Each test gets its own World with the same projection; the view stays the identity unless a test
// sets one, so the middle pixel looks straight down -z from the origin.
class WorldPicking : public ::testing::Test {
protected:
    void SetUp() override { world.setProjection(0.6f, kWidth, kHeight, 0.5f, 100.0f); }

    // A unit cube off the camera axis by less than its size: the axis meets its front face
    // inside a triangle, not on the diagonal that the two triangles of the face share.
    static Shape3D* cubeAt(float z) { return makeCube(Vector4D(-0.3f, -0.6f, z, 1)); }

    // Every corner of the face lies in the plane z = depth, within the cube's x range.
    static bool faceAtDepth(const Triangle& face, float depth) {
        // All three corners must pass; y is not checked. The bounds -0.3 and 0.7 are the cube's x
        // range, from cubeAt's corner at -0.3 plus one unit, widened by 1e-4 for float rounding.
        for (const Vector4D* p : face.points)
            if (std::abs(p->z - depth) > 1e-4f || p->x < -0.3001f || p->x > 0.7001f) return false;
        return true;
    }

    World world;
};

TEST_F(WorldPicking, RayThroughAPixelProjectsBackOntoThatPixel) {
    struct Case {
        const char* name;
        int x, y;
    };
    // The corners include (800, 600), one past the last pixel, so both edges of the picture are
    // reached.
    const Case cases[] = {
        {"centre", 400, 300},  {"top left", 0, 0},       {"bottom right", 800, 600},
        {"left edge", 0, 300}, {"off centre", 123, 456},
    };
    Matrix4D view = Matrix4D::getI4();
    view.rotY(0.7f);
    view.rotX(-0.3f);
    view.setPosition(2, -1, -6);
    world.setView(view);
    for (const Case& c : cases) {
        Vector4D origin, direction, up;
        ASSERT_TRUE(world.computePick(c.x, c.y, origin, direction, up)) << "case " << c.name;
        EXPECT_NEAR(direction.norm3D(), 1.0f, 1e-5f) << "case " << c.name;
        EXPECT_EQ(direction.w, 0.0f) << "case " << c.name;
        // The ray starts at the eye, which the view maps exactly onto the eye-space origin.
        EXPECT_EQ(world.getView() * origin, Vector4D(0, 0, 0, 1)) << "case " << c.name;
        // A point on the ray lands, through view and projection, on the pixel it came from.
        Vector4D clip = world.getProjection() * (world.getView() * (origin + direction * 7.0f));
        // The inverse of the pick: a normalised x of 0 gives 400 and -1 gives 0.
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * kWidth / 2.0f, c.x, 1e-2f) << "case " << c.name;
        // y is flipped: a normalised y of 1 gives row 0, so pixel (0, 0) is the top left corner.
        EXPECT_NEAR((1.0f - clip.y / clip.w) * kHeight / 2.0f, c.y, 1e-2f) << "case " << c.name;
    }
}

TEST_F(WorldPicking, IdentityViewRays) {
    Vector4D origin, direction, up;
    ASSERT_TRUE(world.computePick(400, 300, origin, direction, up));
    EXPECT_EQ(origin, Vector4D(0, 0, 0, 1));
    EXPECT_EQ(direction, Vector4D(0, 0, -1, 0));
    EXPECT_EQ(up, Vector4D(0, 1, 0, 0));
    // The top left pixel's ray leans left and up, which confirms that pixel rows run downwards.
    ASSERT_TRUE(world.computePick(0, 0, origin, direction, up));
    EXPECT_LT(direction.x, 0.0f);
    EXPECT_GT(direction.y, 0.0f);

    CoutCapture cap;
    world.verbose = true;
    ASSERT_TRUE(world.computePick(400, 300, origin, direction, up));
    // With verbose on, each pick prints its origin and direction on one line in this bracketed
    // form.
    EXPECT_EQ(cap.str(), "Origin: \t[0]\t[0]\t[0]\t[1] / Direction: \t[0]\t[0]\t[-1]\t[0]\n");
}

TEST_F(WorldPicking, SingularViewPicksNothing) {
    world.addElement("cube", cubeAt(-6));
    // The view set here cannot be inverted, so no ray can be made: each overload of pickObject
    // logs one error and returns nullptr.
    world.setView(Matrix4D());
    CoutCapture cap;
    Triangle face;
    Vector4D origin, direction;
    EXPECT_EQ(world.pickObject(400, 300, face, origin, direction), nullptr);
    EXPECT_EQ(world.pickObject(400, 300), nullptr);
    EXPECT_EQ(cap.lines(),
              (std::vector<std::string>{"[Error] ComputePick in World view not invertible",
                                        "[Error] ComputePick in World view not invertible"}));
}

TEST_F(WorldPicking, NearestPickableObjectAndItsFrontFace) {
    // Unit cubes on the axis of the camera: front faces at z = -5 and z = -10.
    Shape3D* near = cubeAt(-6);
    Shape3D* far = cubeAt(-11);
    // Off the ray at x = 3 and y = 3, so it must never be chosen.
    Shape3D* aside = makeCube({3, 3, -6, 1});
    // Names put the far cube first: the distance decides, not the order.
    world.addElement("a far", far);
    world.addElement("b near", near);
    world.addElement("c aside", aside);

    Triangle face;
    Vector4D origin, direction;
    EXPECT_EQ(world.pickObject(400, 300, face, origin, direction), near);
    EXPECT_TRUE(faceAtDepth(face, -5)) << "front face of the near cube";
    EXPECT_EQ(origin, Vector4D(0, 0, 0, 1));
    EXPECT_EQ(direction, Vector4D(0, 0, -1, 0));

    // Objects that are not pickable are skipped, so the ray reaches the far cube.
    near->pickable = false;
    EXPECT_EQ(world.pickObject(400, 300, face, origin, direction), far);
    EXPECT_TRUE(faceAtDepth(face, -10)) << "front face of the far cube";

    CoutCapture cap;
    world.verbose = true;
    // The ray overload logs the name of the object it hits, here the only pickable cube.
    world.pickObject(Vector4D(0, 0, 0, 1), Vector4D(0, 0, -1, 0), face);
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"Object has been preselected: a far"}));
}

TEST_F(WorldPicking, BoundingBoxHitButNoFaceHitLeavesTheFaceAlone) {
    // A single small triangle far off the ray inside a box the ray crosses.
    auto* mesh = new Shape();
    mesh->addTriangle(
        new Triangle(Vector4D(3, 3, -5, 1), Vector4D(4, 3, -5, 1), Vector4D(3, 4, -5, 1)));
    auto* sparse = new Shape3D(mesh);
    sparse->limitMin = Vector4D(-5, -5, -6, 1);
    sparse->limitMax = Vector4D(5, 5, -4, 1);
    // The world-space limits are recomputed after the box is set by hand; the assertion below then
    // shows the box is crossed, so a null result can only come from the triangle test.
    sparse->computeWorldLimits();
    world.addElement("sparse", sparse);

    // Arbitrary corners: any write to the out-parameter would change them.
    const Triangle before(Vector4D(1, 2, 3, 1), Vector4D(4, 5, 6, 1), Vector4D(7, 8, 9, 1));
    Triangle face = before;
    ASSERT_TRUE(sparse->isIntersectingBoundariesLine(Vector4D(0, 0, 0, 1), Vector4D(0, 0, -1, 0)));
    EXPECT_EQ(world.pickObject(Vector4D(0, 0, 0, 1), Vector4D(0, 0, -1, 0), face), nullptr);
    EXPECT_EQ(face, before);
}

TEST_F(WorldPicking, SelectingPickRecordsObjectAndFace) {
    Shape3D* cube = cubeAt(-6);
    world.addElement("cube", cube);

    // The pixel overload also records what it picked: the object as the selection and its front
    // face as the selected triangle.
    EXPECT_EQ(world.pickObject(400, 300), cube);
    EXPECT_EQ(world.getSelection(), cube);
    EXPECT_TRUE(faceAtDepth(*world.getSelectedTriangle(), -5));
    EXPECT_EQ(*world.selectionTriangle, *world.getSelectedTriangle());
    // setup has not run here, so there is no laser program and no highlight.
    EXPECT_FALSE(world.selectionShown) << "no highlight without the laser program";

    // Empty space: nothing selected, the face stays the previous one.
    EXPECT_EQ(world.pickObject(10, 10), nullptr);
    EXPECT_EQ(world.getSelection(), nullptr);
    EXPECT_TRUE(faceAtDepth(*world.getSelectedTriangle(), -5));

    // setSelection accepts registered objects only.
    JournalObject stranger("stranger", nullptr);
    // The stranger was never added to the world, so it is refused and the selection stays empty.
    world.setSelection(&stranger);
    EXPECT_EQ(world.getSelection(), nullptr);
    world.setSelection(cube);
    EXPECT_EQ(world.getSelection(), cube);
}

TEST_F(WorldPicking, CommandsOnTheSelectionGoToTheTool) {
    struct Case {
        const char* name;
        void (*command)(World&);
        const char* operation;
        float amount;
    };
    // Each command reaches the tool under its own operation name; only the rotation carries an
    // amount.
    const Case cases[] = {
        {"add", [](World& w) { w.addSelection(); }, "increase", 0.0f},
        {"subtract", [](World& w) { w.subtractSelection(); }, "decrease", 0.0f},
        {"delete", [](World& w) { w.deleteSelection(); }, "suppress", 0.0f},
        {"rotate", [](World& w) { w.rotSelection(-0.15f); }, "rot", -0.15f},
    };
    Shape3D* cube = cubeAt(-6);
    world.addElement("cube", cube);
    for (const Case& c : cases) {
        // The tool of the previous round no longer exists, so the pointer is reset before any
        // command runs; a new pick restores the selection for each case.
        world.setInteractor(nullptr);
        ASSERT_EQ(world.pickObject(400, 300), cube);
        c.command(world);  // no tool: nothing happens
        EXPECT_EQ(world.getSelection(), cube) << "case " << c.name;

        // The journal records each call the world forwards, with its arguments.
        JournalInteractor tool;
        world.setInteractor(&tool);
        c.command(world);
        ASSERT_EQ(tool.calls.size(), 1u) << "case " << c.name;
        const JournalInteractor::Call& call = tool.calls[0];
        EXPECT_EQ(call.operation, c.operation) << "case " << c.name;
        EXPECT_EQ(call.object, cube) << "case " << c.name;
        EXPECT_EQ(call.triangle, world.getSelectedTriangle()) << "case " << c.name;
        // Commands on a selection forward no ray, so origin and direction are null.
        EXPECT_EQ(call.origin, nullptr) << "case " << c.name;
        EXPECT_EQ(call.direction, nullptr) << "case " << c.name;
        EXPECT_EQ(call.amount, c.amount) << "case " << c.name;
        // The tool's default answer to a delete leaves the selection in place.
        EXPECT_EQ(world.getSelection(), cube) << "case " << c.name << ": still selected";
    }
    // The world's last tool goes out of scope with the loop, so its pointer is cleared here.
    world.setInteractor(nullptr);
}

TEST_F(WorldPicking, DeleteAcceptedByTheToolClearsTheSelection) {
    Shape3D* cube = cubeAt(-6);
    world.addElement("cube", cube);
    JournalInteractor tool;
    // The tool accepts the delete, and the world then drops its selection.
    tool.suppressAnswer = true;
    world.setInteractor(&tool);
    ASSERT_EQ(world.pickObject(400, 300), cube);
    world.deleteSelection();
    EXPECT_EQ(world.getSelection(), nullptr);
    world.setInteractor(nullptr);
}

TEST_F(WorldPicking, ReleasedSelectionCopyIsNotWrittenByLaterPicks) {
    world.addElement("cube", cubeAt(-6));
    // Once the selection is released, the world no longer holds a selected triangle.
    world.releaseSelection();
    EXPECT_EQ(world.getSelectedTriangle(), nullptr);
    EXPECT_NE(world.pickObject(400, 300), nullptr);
    // A later pick succeeds but writes no new triangle.
    EXPECT_EQ(world.getSelectedTriangle(), nullptr);
}

}  // namespace
}  // namespace velmur::test
