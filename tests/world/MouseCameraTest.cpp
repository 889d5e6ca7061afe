// The mouse's camera without GL: turns about a centre, slides and wheel steps, checked through
// where points land on the screen and where the eye goes, worked out here from the geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/MathAssertions.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "world/MouseCamera.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace velmur::test {
namespace {

// The viewport size and near plane every projection in these tests is built with.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kNear = 0.5f;

// Screen position in pixels with y counted from the top, plus depth as the distance in front of
// the eye along -z.
struct Pixel {
    double x, y, depth;
};

// Camera coordinates, then clip coordinates divided by w into -1 to 1, then pixels: a point on the
// view axis lands at (400, 300), and y is flipped so the top row is 0.
Pixel pixelOf(const Matrix4D& projection, const Matrix4D& view, const Vector4D& point) {
    const Vector4D camera = view * Vector4D(point.x, point.y, point.z, 1.0f);
    const Vector4D clip = projection * camera;
    return {(clip.x / clip.w + 1.0) * kWidth / 2.0, (1.0 - clip.y / clip.w) * kHeight / 2.0,
            -camera.z};
}

// The inverse view carries the camera's origin back into the world, which is the eye's position.
Vector4D eyeOf(const Matrix4D& view) {
    Matrix4D inverse;
    EXPECT_TRUE(view.invert(inverse));
    return inverse * Vector4D(0, 0, 0, 1);
}

// A view turned and moved, as the arrow keys and Z leave it.
Matrix4D turnedView() {
    Matrix4D view = Matrix4D::getI4();
    view.rotY(0.7f);
    view.rotX(-0.3f);
    view.setPosition(2, -1, -6);
    return view;
}

class MouseCameraTest : public ::testing::Test {
protected:
    void SetUp() override { world.setProjection(0.6f, kWidth, kHeight, kNear, 100.0f); }
    Pixel pixel(const Vector4D& point) const {
        return pixelOf(world.getProjection(), world.getView(), point);
    }
    World world;
};

TEST_F(MouseCameraTest, HorizontalDragTurnsTheEyeAroundTheCentreVerticalDragOverIt) {
    // Straight ahead of the eye, 10 away: the eye runs on a circle of radius 10 about it.
    const Vector4D centre(0, 0, -10, 1);
    struct Case {
        const char* name;
        float yaw, pitch;
        Vector4D eye;
    } cases[] = {
        // Dragged right, the front of the scene follows the pointer: the eye goes left.
        {"right", 0.4f, 0.0f, Vector4D(-10 * std::sin(0.4f), 0, -10 + 10 * std::cos(0.4f), 1)},
        {"left", -0.4f, 0.0f, Vector4D(10 * std::sin(0.4f), 0, -10 + 10 * std::cos(0.4f), 1)},
        // Dragged down, the front goes down: the eye rises.
        {"down", 0.0f, 0.3f, Vector4D(0, 10 * std::sin(0.3f), -10 + 10 * std::cos(0.3f), 1)},
        {"half turn", 3.14159265f, 0.0f, Vector4D(0, 0, -20, 1)},
    };
    for (const Case& c : cases) {
        // From the identity view the eye starts at the origin, 10 from the centre, so each
        // expected eye is a point of that circle; a half turn puts it at z = -20, beyond the
        // centre.
        const Matrix4D view = MouseCamera::orbited(Matrix4D::getI4(), centre, c.yaw, c.pitch);
        EXPECT_TRUE(vectorNear(eyeOf(view), c.eye, 1e-4f)) << "case " << c.name;
        // Still looking at the centre.
        EXPECT_TRUE(vectorNear(view * centre, Vector4D(0, 0, -10, 1), 1e-4f)) << "case " << c.name;
    }
}

TEST_F(MouseCameraTest, TurnsKeepTheCentreOnItsPixelItsDistanceAndTheHorizon) {
    struct Case {
        const char* name;
        Matrix4D view;
        Vector4D centre;
        std::vector<std::pair<float, float>> turns;  // yaw, pitch
    } cases[] = {
        {"identity, centre off the axis",
         Matrix4D::getI4(),
         Vector4D(1.5f, -0.5f, -7, 1),
         {{0.3f, 0.0f}, {0.0f, -0.2f}, {0.1f, 0.25f}}},
        {"turned view", turnedView(), Vector4D(-2, 1, -3, 1), {{-0.6f, 0.4f}, {0.2f, 0.2f}}},
        {"many small steps", turnedView(), Vector4D(0.5f, 0.5f, -4, 1),
         std::vector<std::pair<float, float>>(200, {0.01f, -0.005f})},
    };
    // Three things must hold after all the turns: the centre's pixel, the eye's distance to the
    // centre and m[4].
    for (const Case& c : cases) {
        world.setView(c.view);
        const Pixel before = pixel(c.centre);
        const float distance = eyeOf(c.view).distance3D(c.centre);
        // The height of the camera's horizontal axis (row 0, column 1): no turn rolls the view.
        const float horizon = c.view.m[4];
        // Each turn starts from the view the last one left, so any error would pile up over the
        // 200 small steps.
        for (auto [yaw, pitch] : c.turns)
            world.setView(MouseCamera::orbited(world.getView(), c.centre, yaw, pitch));
        const Pixel after = pixel(c.centre);
        EXPECT_NEAR(after.x, before.x, 1e-2) << "case " << c.name;
        EXPECT_NEAR(after.y, before.y, 1e-2) << "case " << c.name;
        EXPECT_NEAR(eyeOf(world.getView()).distance3D(c.centre), distance, 1e-3f)
            << "case " << c.name;
        EXPECT_NEAR(world.getView().m[4], horizon, 1e-4f) << "case " << c.name;
        // The view must really have changed, or the checks above would pass without testing
        // anything.
        EXPECT_FALSE(matrixNear(world.getView(), c.view, 1e-3f)) << "case " << c.name;
    }
}

TEST_F(MouseCameraTest, PanMovesPointsAtItsDepthByThePixelsDragged) {
    struct Case {
        const char* name;
        Matrix4D view;
        Vector4D point;
        double dx, dy;
    } cases[] = {
        {"right and down", Matrix4D::getI4(), Vector4D(0.3f, 0.2f, -6, 1), 40, 25},
        {"left and up, turned view", turnedView(), Vector4D(-1, 0.5f, -2, 1), -73, -12},
        {"far away", turnedView(), Vector4D(3, 4, -60, 1), 5, -200},
    };
    for (const Case& c : cases) {
        world.setView(c.view);
        const Pixel before = pixel(c.point);
        // The pan is given the point's own depth, so a drag of dx, dy pixels must move a point at
        // that depth by exactly that many pixels.
        world.setView(MouseCamera::panned(c.view, world.getProjection(), kWidth, kHeight,
                                          float(before.depth), c.dx, c.dy));
        const Pixel after = pixel(c.point);
        EXPECT_NEAR(after.x - before.x, c.dx, 1e-2) << "case " << c.name;
        EXPECT_NEAR(after.y - before.y, c.dy, 1e-2) << "case " << c.name;
        EXPECT_NEAR(after.depth, before.depth, 1e-4) << "case " << c.name;
        // A slide, not a turn.
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            EXPECT_EQ(world.getView().m[i], c.view.m[i]) << "case " << c.name << ", element " << i;
    }
}

TEST_F(MouseCameraTest, WheelStepsKeepTheTargetOnItsPixelAndScaleItsDistance) {
    struct Case {
        const char* name;
        double steps;
    } cases[] = {{"one forward", 1}, {"one back", -1}, {"three forward", 3}, {"half", 0.5}};
    const Vector4D target(-1.2f, 0.7f, -3, 1);
    for (const Case& c : cases) {
        const Matrix4D start = turnedView();
        world.setView(start);
        const Pixel before = pixel(target);
        world.setView(MouseCamera::zoomed(start, target, c.steps));
        const Pixel after = pixel(target);
        EXPECT_NEAR(after.x, before.x, 1e-2) << "case " << c.name;
        EXPECT_NEAR(after.y, before.y, 1e-2) << "case " << c.name;
        // Each wheel step scales the depth by 0.8: one forward gives 0.8, one back 1.25, three
        // forward 0.512 and half a step about 0.894.
        EXPECT_NEAR(after.depth, before.depth * std::pow(0.8, c.steps), 1e-4) << "case " << c.name;
        // Back by as many steps: where it started.
        EXPECT_TRUE(
            matrixNear(MouseCamera::zoomed(world.getView(), target, -c.steps), start, 1e-4f))
            << "case " << c.name;
    }
}

// Off the camera axis: the axis would run along the diagonal the two triangles of a face share.
const Vector4D cubeCorner(-0.3f, -0.6f, -5, 1);
// The expected scene centre for one cube: cubeCorner moved 0.5 along each axis.
const Vector4D cubeCentre(0.2f, -0.1f, -4.5f, 1);

// Where the ray through a pixel meets the plane of the cube's front face, z = -4.
Vector4D frontFacePoint(World& world, int x, int y) {
    Vector4D origin, direction, up;
    EXPECT_TRUE(world.computePick(x, y, origin, direction, up));
    // Scaling by (-4 - origin.z) / direction.z takes the ray exactly to z = -4; w is reset so the
    // sum is a point.
    Vector4D point = origin + direction * ((-4.0f - origin.z) / direction.z);
    point.w = 1.0f;
    return point;
}

TEST_F(MouseCameraTest, DragsTurnAboutThePickedPointOrTheSceneCentre) {
    struct Case {
        const char* name;
        std::vector<Vector4D> cubes;  // least corners; empty: no object
        bool pickable;
        int x, y;       // the press
        bool overCube;  // the centre is the point of the front face under the press
        Vector4D centre;
    } cases[] = {
        {"over the cube", {cubeCorner}, true, 400, 300, true, Vector4D()},
        {"over empty space: the centre of the scene",
         {cubeCorner},
         true,
         20,
         20,
         false,
         cubeCentre},
        {"two objects: the centre of both",
         {cubeCorner, Vector4D(2.7f, -0.6f, -9, 1)},
         true,
         20,
         20,
         false,
         Vector4D(1.7f, -0.1f, -6.5f, 1)},
        {"not pickable: as if there were nothing",
         {cubeCorner},
         false,
         400,
         300,
         false,
         Vector4D(0, 0, -MouseCamera::aheadDistance, 1)},
        {"nothing at all: ahead of the eye",
         {},
         true,
         20,
         20,
         false,
         Vector4D(0, 0, -MouseCamera::aheadDistance, 1)},
        {"the scene behind the eye: ahead of it",
         {Vector4D(-0.5f, -0.5f, 8, 1)},
         true,
         20,
         20,
         false,
         Vector4D(0, 0, -MouseCamera::aheadDistance, 1)},
    };
    for (const Case& c : cases) {
        World scene;
        scene.setProjection(0.6f, kWidth, kHeight, kNear, 100.0f);
        for (const Vector4D& corner : c.cubes) {
            Shape3D* cube = makeCube(corner);
            cube->pickable = c.pickable;
            scene.addElement(cube);
        }
        // Over the cube the expected centre is where the press ray meets the front face; otherwise
        // it is fixed. Two cubes with centres (0.2, -0.1, -4.5) and (3.2, -0.1, -8.5) average to
        // (1.7, -0.1, -6.5). A scene behind the eye falls back to the point aheadDistance in
        // front, as with no pickable object.
        const Vector4D centre = c.overCube ? frontFacePoint(scene, c.x, c.y) : c.centre;
        MouseCamera camera;
        camera.press(scene, c.x, c.y, MouseCamera::Drag::orbit);
        EXPECT_TRUE(vectorNear(camera.getCentre(), centre, 1e-4f)) << "case " << c.name;
        const Pixel before = pixelOf(scene.getProjection(), scene.getView(), centre);
        // The pointer moves to (+60, -30) and then (+20, +10) from the press; only the net (+20,
        // +10) shows in the view, at 0.005 per pixel for both yaw and pitch.
        EXPECT_TRUE(camera.follow(scene, c.x + 60, c.y - 30)) << "case " << c.name;
        EXPECT_TRUE(camera.follow(scene, c.x + 20, c.y + 10)) << "case " << c.name;
        // The drag's whole way, turned in one go.
        EXPECT_TRUE(matrixNear(
            scene.getView(),
            MouseCamera::orbited(Matrix4D::getI4(), centre, 20 * 0.005f, 10 * 0.005f), 1e-4f))
            << "case " << c.name;
        const Pixel after = pixelOf(scene.getProjection(), scene.getView(), centre);
        EXPECT_NEAR(after.x, before.x, 1e-2) << "case " << c.name;
        EXPECT_NEAR(after.y, before.y, 1e-2) << "case " << c.name;
        // release reports true after a drag that moved the view; after it, follow does nothing.
        EXPECT_TRUE(camera.release()) << "case " << c.name;
        EXPECT_EQ(camera.dragging(), MouseCamera::Drag::none) << "case " << c.name;
        EXPECT_FALSE(camera.follow(scene, c.x, c.y)) << "case " << c.name;
    }
}

TEST_F(MouseCameraTest, PanDragCarriesThePointUnderThePointer) {
    world.addElement(makeCube(cubeCorner));
    const Vector4D grabbed = frontFacePoint(world, 410, 290);
    MouseCamera camera;
    camera.press(world, 410, 290, MouseCamera::Drag::pan);
    EXPECT_TRUE(camera.follow(world, 450, 270));
    EXPECT_TRUE(camera.follow(world, 380, 330));
    const Pixel now = pixel(grabbed);
    // The grabbed point ends under the last pointer position, whatever the intermediate one was.
    EXPECT_NEAR(now.x, 380, 1e-2);
    EXPECT_NEAR(now.y, 330, 1e-2);
    EXPECT_TRUE(camera.release());
}

TEST_F(MouseCameraTest, PressAndReleaseWithoutMovingLeavesTheView) {
    world.addElement(makeCube(cubeCorner));
    world.setView(turnedView());
    MouseCamera camera;
    camera.press(world, 400, 300, MouseCamera::Drag::orbit);
    EXPECT_TRUE(camera.follow(world, 400, 300));
    // A drag that never moved reports false on release and leaves the view exactly as it was; a
    // second release also reports false.
    EXPECT_FALSE(camera.release());
    EXPECT_TRUE(matrixNear(world.getView(), turnedView(), 0.0f));
    EXPECT_FALSE(camera.release());
}

TEST_F(MouseCameraTest, WheelMovesTowardsThePointUnderTheCursor) {
    struct Case {
        const char* name;
        int x, y;
        bool overCube;  // else: the point of the ray at the depth of the cube's centre
    } cases[] = {{"over the cube", 395, 310, true}, {"over empty space", 100, 500, false}};
    for (const Case& c : cases) {
        World scene;
        scene.setProjection(0.6f, kWidth, kHeight, kNear, 100.0f);
        scene.addElement(makeCube(cubeCorner));
        Vector4D target;
        if (c.overCube) {
            target = frontFacePoint(scene, c.x, c.y);
        } else {
            Vector4D origin, direction, up;
            ASSERT_TRUE(scene.computePick(c.x, c.y, origin, direction, up));
            target = origin + direction * (4.5f / -direction.z);
            target.w = 1.0f;
        }
        const Pixel before = pixelOf(scene.getProjection(), scene.getView(), target);
        // The target starts under the press, so after the zoom it must still be there.
        EXPECT_NEAR(before.x, c.x, 1e-2) << "case " << c.name;
        MouseCamera::zoom(scene, c.x, c.y, 2);
        const Pixel after = pixelOf(scene.getProjection(), scene.getView(), target);
        EXPECT_NEAR(after.x, c.x, 1e-2) << "case " << c.name;
        EXPECT_NEAR(after.y, c.y, 1e-2) << "case " << c.name;
        // Two wheel steps scale the depth by 0.8 x 0.8 = 0.64.
        EXPECT_NEAR(after.depth, before.depth * 0.64, 1e-4) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur::test
