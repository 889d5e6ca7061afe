// The mouse's camera through the application's input dispatch: the middle button turns or slides
// the view, the wheel zooms, and neither edits nor selects anything.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ApplicationManager3D.h"
#include "app/StartedApplication.h"
#include "gui/GUI.h"
#include "gui/IWindowGL.h"
#include "math/MathAssertions.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace velmur {
namespace {

using test::CoutCapture;

constexpr const char* smallWindow = "<View><Width>320</Width><Height>200</Height></View>";
constexpr int centreX = 160, centreY = 100;  // over the cube of the fixture
constexpr int cornerX = 2, cornerY = 2;      // over empty space

struct Pixel {
    double x, y, depth;
};

class MouseCameraInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.start(smallWindow));
        world = run.app.world;
        // Off centre: the ray through the centre pixel would run along a face diagonal.
        cube = test::makeCube(Vector4D(-0.3f, -0.6f, -5.0f, 1.0f));
        world->addElement("Cube", cube);
        tool = new test::JournalInteractor();
        run.app.setInteractor(tool);
    }

    void cursor(double x, double y) {
        ApplicationManager3D::manageCursorPosCallback(run.app.window, x, y);
    }
    void button(int which, int action, int mods = 0) {
        ApplicationManager3D::manageMouseButtonCallback(run.app.window, which, action, mods);
    }
    void middle(int action, int mods = 0) { button(GLFW_MOUSE_BUTTON_MIDDLE, action, mods); }

    // Where the ray through a pixel meets the plane of the cube's front face, z = -4, with the
    // view of the moment.
    Vector4D frontFacePoint(int x, int y) {
        Vector4D origin, direction, up;
        EXPECT_TRUE(world->computePick(x, y, origin, direction, up));
        Vector4D point = origin + direction * ((-4.0f - origin.z) / direction.z);
        point.w = 1.0f;
        return point;
    }
    Pixel pixelOf(const Vector4D& point) const {
        const Vector4D camera = world->getView() * point;
        const Vector4D clip = world->getProjection() * camera;
        return {(clip.x / clip.w + 1.0) * world->width / 2.0,
                (1.0 - clip.y / clip.w) * world->height / 2.0, -camera.z};
    }
    std::vector<std::string> toolOperations() const {
        std::vector<std::string> names;
        for (const auto& call : tool->calls) names.push_back(call.operation);
        return names;
    }

    test::ApplicationRun<test::HiddenApplication> run;
    World* world = nullptr;
    Shape3D* cube = nullptr;
    test::JournalInteractor* tool = nullptr;
};

TEST_F(MouseCameraInput, MiddleDragTurnsAboutThePointUnderThePressAndEditsNothing) {
    CoutCapture console;
    const Vector4D grabbed = frontFacePoint(centreX, centreY);
    cursor(centreX, centreY);
    middle(GLFW_PRESS);
    const Matrix4D before = world->getView();
    cursor(centreX + 6, centreY - 4);
    cursor(centreX + 8, centreY + 3);
    EXPECT_FALSE(test::matrixNear(world->getView(), before, 1e-3f));
    const Pixel turned = pixelOf(grabbed);
    EXPECT_NEAR(turned.x, centreX, 1e-2);
    EXPECT_NEAR(turned.y, centreY, 1e-2);
    // Released over the cube: a click there would have selected it.
    middle(GLFW_RELEASE);
    EXPECT_EQ(world->getSelection(), nullptr);
    // The marker followed the pointer; nothing was added, removed or released on the tool.
    EXPECT_EQ(toolOperations(), (std::vector<std::string>{"move", "move", "move"}));
    EXPECT_EQ(tool->calls.back().object, cube);

    // A middle click that moves nothing still selects, as before.
    middle(GLFW_PRESS);
    middle(GLFW_RELEASE);
    EXPECT_EQ(world->getSelection(), cube);
}

TEST_F(MouseCameraInput, ShiftMiddleDragCarriesThePointUnderThePointer) {
    CoutCapture console;
    const Vector4D grabbed = frontFacePoint(centreX, centreY);
    cursor(centreX, centreY);
    middle(GLFW_PRESS, GLFW_MOD_SHIFT);
    cursor(centreX + 30, centreY + 12);
    cursor(centreX - 25, centreY + 20);
    const Pixel slid = pixelOf(grabbed);
    EXPECT_NEAR(slid.x, centreX - 25, 1e-2);
    EXPECT_NEAR(slid.y, centreY + 20, 1e-2);
    EXPECT_NEAR(slid.depth, 4.0, 1e-4);
    middle(GLFW_RELEASE, GLFW_MOD_SHIFT);
    EXPECT_EQ(world->getSelection(), nullptr);
}

TEST_F(MouseCameraInput, WheelZoomsTowardsThePointUnderTheCursor) {
    CoutCapture console;
    const int x = centreX + 7, y = centreY - 5;
    const Vector4D target = frontFacePoint(x, y);
    cursor(x, y);
    tool->calls.clear();
    ApplicationManager3D::manageScrollCallback(run.app.window, 0.0, 1.0);
    Pixel zoomed = pixelOf(target);
    EXPECT_NEAR(zoomed.x, x, 1e-2);
    EXPECT_NEAR(zoomed.y, y, 1e-2);
    EXPECT_NEAR(zoomed.depth, 4.0 * 0.8, 1e-4);
    // The marker is placed again under the unmoved cursor, in the new view.
    EXPECT_EQ(toolOperations(), std::vector<std::string>{"move"});
    ApplicationManager3D::manageScrollCallback(run.app.window, 0.0, -2.0);
    zoomed = pixelOf(target);
    EXPECT_NEAR(zoomed.x, x, 1e-2);
    EXPECT_NEAR(zoomed.depth, 4.0 / 0.8, 1e-4);
    // A sideways wheel does not zoom.
    const Matrix4D before = world->getView();
    ApplicationManager3D::manageScrollCallback(run.app.window, 1.0, 0.0);
    EXPECT_TRUE(test::matrixNear(world->getView(), before, 0.0f));
}

TEST_F(MouseCameraInput, DragEndsOnAReleaseTheGUITakesAndNeedsPicking) {
    auto* window = new IWindowGL(nullptr);
    window->setPosition(0, 0);
    window->setSize(50, 50);
    window->setVisible(true);
    run.app.gui->addWindow(window);
    CoutCapture console;

    cursor(centreX, centreY);
    middle(GLFW_PRESS);
    cursor(10, 10);
    run.app.cursorX = 10;
    run.app.cursorY = 10;
    middle(GLFW_RELEASE);
    const Matrix4D released = world->getView();
    cursor(centreX, centreY);
    EXPECT_TRUE(test::matrixNear(world->getView(), released, 0.0f));

    // With picking off, the middle button reaches only the GUI.
    run.app.pickingEnabled = false;
    middle(GLFW_PRESS);
    cursor(centreX + 40, centreY);
    EXPECT_TRUE(test::matrixNear(world->getView(), released, 0.0f));
}

}  // namespace
}  // namespace velmur
