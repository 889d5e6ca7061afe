/*
 * Drives a started application's input through the manager's static GLFW callbacks and checks
 * where each event lands: the application's handlers, the point of view, the GUI and the world's
 * interaction tool. The Input fixture starts a 320x200 window, puts a cube near the centre of view
 * and installs a ProbeInteractor as the tool. Its key, cursor and button helpers call the
 * callbacks with the fixture's window, as GLFW would. RoutedApplication records each handler call
 * before passing it on to the base, and ProbeInteractor records every tool operation with the
 * world's verbose flag at that moment, so the tests compare ordered lists of strings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/ApplicationManager3D.h"
#include "app/StartedApplication.h"
#include "geometry/Shape.h"
#include "gui/GUI.h"
#include "gui/IGUIEvent.h"
#include "gui/IWindowGL.h"
#include "math/Matrix4D.h"
#include "scene/Shape3D.h"
#include "world/IInteractor.h"
#include "world/World.h"

namespace velmur {
namespace {

using test::CoutCapture;

// The configuration every Input test starts with; 320x200 puts the centre pixel at (160, 100).
constexpr const char* smallWindow = "<View><Width>320</Width><Height>200</Height></View>";
constexpr int centreX = 160, centreY = 100;  // over the cube of the fixture
constexpr int cornerX = 2, cornerY = 2;      // over empty space

// Records what reaches the handlers, then lets the base handlers act.
class RoutedApplication : public test::HiddenApplication {
public:
    // Each override records first and then forwards, so the base behaviour (view moves, picking,
    // GUI routing) still runs. The string fixes the order key, scancode, action, mods; for
    // example, a shift-release of A gives "key 65 38 0 1".
    void manageKey(GLFWwindow* w, int key, int scancode, int action, int mods) override {
        calls.push_back("key " + std::to_string(key) + " " + std::to_string(scancode) + " " +
                        std::to_string(action) + " " + std::to_string(mods));
        HiddenApplication::manageKey(w, key, scancode, action, mods);
    }
    void manageCursorPos(GLFWwindow* w, double x, double y) override {
        // Positions are truncated to int, so a cursor at 160.7 is recorded as "cursor 160 …".
        calls.push_back("cursor " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        HiddenApplication::manageCursorPos(w, x, y);
    }
    void manageButton(GLFWwindow* w, int button, int action, int mods) override {
        calls.push_back("button " + std::to_string(button) + " " + std::to_string(action) + " " +
                        std::to_string(mods));
        HiddenApplication::manageButton(w, button, action, mods);
    }
    void manageScroll(GLFWwindow* w, double xoffset, double yoffset) override {
        calls.push_back("scroll " + std::to_string(int(xoffset)) + " " +
                        std::to_string(int(yoffset)));
        HiddenApplication::manageScroll(w, xoffset, yoffset);
    }
    void manageResize(GLFWwindow* w, int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + " " + std::to_string(height));
        HiddenApplication::manageResize(w, width, height);
    }
    // Not forwarded: userActed only records "acted", which lets a test see exactly when the
    // manager calls it.
    void userActed() override { calls.push_back("acted"); }
    std::vector<std::string> calls;
};

// The building tool of the tests: records each call, and the world's log detail at that time.
class ProbeInteractor : public IInteractor {
public:
    // One entry per tool call. withTriangle only tells whether a triangle pointer was passed,
    // amount is set only by rot, and worldVerbose is world->verbose read at call time, which is
    // how a test sees the world's log detail during a pick.
    struct Call {
        std::string operation;
        IObject3D* object;
        bool withTriangle;
        float amount;
        bool worldVerbose;
    };
    explicit ProbeInteractor(World* world) : world(world) {}

    // Every operation except add goes through record and returns true.
    bool release(IObject3D* o, const Triangle* t, const Vector4D*, const Vector4D*) override {
        return record("release", o, t);
    }
    bool move(IObject3D* o, const Triangle* t, const Vector4D*, const Vector4D*) override {
        return record("move", o, t);
    }
    bool rot(IObject3D* o, const Triangle* t, float amount) override {
        return record("rot", o, t, amount);
    }
    bool increase(IObject3D* o, const Triangle* t, const Vector4D*, const Vector4D*) override {
        return record("increase", o, t);
    }
    bool decrease(IObject3D* o, const Triangle* t, const Vector4D*, const Vector4D*) override {
        return record("decrease", o, t);
    }
    bool suppress(IObject3D* o, const Triangle* t, const Vector4D*, const Vector4D*) override {
        return record("suppress", o, t);
    }
    bool add(IObject3D* o, const Triangle* t, const Vector4D* a, const Vector4D* d) override {
        record("add", o, t);
        // For add, the flag also counts the two vector arguments, so one false value proves that
        // insert passed no triangle and no ray.
        calls.back().withTriangle = t != nullptr || a != nullptr || d != nullptr;
        return false;
    }
    bool drag(IObject3D* o, const Triangle* t, const Vector4D*) override {
        return record("drag", o, t);
    }

    // Only the names, in call order; the full entries stay in calls for the tests that check
    // objects and amounts.
    std::vector<std::string> operations() const {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.operation);
        return names;
    }

    World* world;
    std::vector<Call> calls;

private:
    bool record(const char* operation, IObject3D* o, const Triangle* t, float amount = 0.0f) {
        // Dereferences world on every call, so the interactor needs a non-null world that outlives
        // it; the constructor does not check this.
        calls.push_back({operation, o, t != nullptr, amount, world->verbose});
        return true;
    }
};

// A window of the GUI that takes the keys while it has the focus.
class KeyTakingWindow : public IWindowGL {
public:
    KeyTakingWindow() : IWindowGL(nullptr) {}
    // Records the event's key, scan code, action and modifier in that order and returns true; in
    // the GUI test this goes together with the view staying unchanged.
    bool manageKey(const IGUIEvent& event) override {
        keys.push_back(std::to_string(event.key) + " " + std::to_string(event.scanCode) + " " +
                       std::to_string(event.action) + " " + std::to_string(event.modifier));
        return true;
    }
    std::vector<std::string> keys;
};

// The started application with a unit cube straight ahead of the camera and a probe tool.
class Input : public ::testing::Test {
protected:
    void SetUp() override {
        // An assertion failure in SetUp stops the test before any fixture pointer is used.
        ASSERT_TRUE(run.start(smallWindow));
        world = run.app.world;
        cube = new Shape3D(Shape::generateCube());
        // Off centre: the ray through the centre pixel would run along a face diagonal.
        cube->getMatrixObjectChange()->setPosition(-0.3f, -0.6f, -5.0f);
        cube->changeMatrixObject();
        world->addElement("Cube", cube);
        // The tool keeps the world so that record can read its verbose flag; the world later hands
        // the tool out through getInteractor.
        tool = new ProbeInteractor(world);
        run.app.setInteractor(tool);
    }

    // With the defaults, key(code) is a plain press with no scancode or mods. The helper takes
    // action before scancode, while the callback takes scancode first.
    void key(int code, int action = GLFW_PRESS, int scancode = 0, int mods = 0) {
        ApplicationManager3D::manageKeyCallback(run.app.window, code, scancode, action, mods);
    }
    void cursor(double x, double y) {
        ApplicationManager3D::manageCursorPosCallback(run.app.window, x, y);
    }
    // Modifiers are always 0 for button events sent through this helper.
    void button(int which, int action) {
        ApplicationManager3D::manageMouseButtonCallback(run.app.window, which, action, 0);
    }

    test::ApplicationRun<RoutedApplication> run;
    World* world = nullptr;
    Shape3D* cube = nullptr;
    ProbeInteractor* tool = nullptr;
};

// Compares element by element within 1e-5, because the expected matrices are built through a
// different sequence of float operations. A failure names both the case and the element index.
void expectNear(const Matrix4D& actual, const Matrix4D& expected, const std::string& name) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "case " << name << ", element " << i;
}

TEST_F(Input, CallbacksOfTheWindowReachItsApplication) {
    // The window's callbacks are the manager's.
    EXPECT_EQ(glfwSetKeyCallback(run.app.window, nullptr),
              &ApplicationManager3D::manageKeyCallback);
    EXPECT_EQ(glfwSetCursorPosCallback(run.app.window, nullptr),
              &ApplicationManager3D::manageCursorPosCallback);
    EXPECT_EQ(glfwSetScrollCallback(run.app.window, nullptr),
              &ApplicationManager3D::manageScrollCallback);
    EXPECT_EQ(glfwSetMouseButtonCallback(run.app.window, nullptr),
              &ApplicationManager3D::manageMouseButtonCallback);
    EXPECT_EQ(glfwSetFramebufferSizeCallback(run.app.window, nullptr),
              &ApplicationManager3D::manageFramebufferSizeCallback);
    // The manager maps the window back to the started application.
    EXPECT_EQ(ApplicationManager3D::applicationOf(run.app.window), &run.app);

    // Presses, and only they, are told first as the user's acts.
    key(GLFW_KEY_A, GLFW_RELEASE, 38, GLFW_MOD_SHIFT);
    key(GLFW_KEY_A, GLFW_PRESS, 38, 0);
    cursor(cornerX, cornerY);
    ApplicationManager3D::manageScrollCallback(run.app.window, 0.0, -2.0);
    button(GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS);
    button(GLFW_MOUSE_BUTTON_MIDDLE, GLFW_RELEASE);
    ApplicationManager3D::manageFramebufferSizeCallback(run.app.window, 400, 300);
    // Each "acted" comes just before the record of a press, whether of a key or of a button;
    // releases, cursor moves, scrolls and resizes produce none. GLFW_KEY_A is 65, the shift
    // modifier 1 and the middle button 2.
    EXPECT_EQ(run.app.calls,
              (std::vector<std::string>{"key 65 38 0 1", "acted", "key 65 38 1 0", "cursor 2 2",
                                        "scroll 0 -2", "acted", "button 2 1 0", "button 2 0 0",
                                        "resize 400 300"}));
}

// A new size of the window reaches the viewport, the projection and picking; a minimised
// window's size of zero changes nothing.
TEST_F(Input, ResizeMovesTheViewportTheProjectionAndPicking) {
    ApplicationManager3D::manageFramebufferSizeCallback(run.app.window, 400, 300);
    // A zero size is ignored: the checks below still see 400x300, and the log holds a single
    // resize line.
    ApplicationManager3D::manageFramebufferSizeCallback(run.app.window, 0, 0);
    EXPECT_EQ(run.app.width, 400);
    EXPECT_EQ(run.app.height, 300);
    // Reads the viewport back from the GL state.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{0, 0, 400, 300}));
    // The expected projection is rebuilt from the application's own view angle and depth range,
    // with the aspect ratio 400/300.
    Matrix4D projection;
    projection.setProjection(run.app.viewAngle, 400.0f / 300.0f, run.app.viewStart,
                             run.app.viewEnd);
    expectNear(world->getProjection(), projection, "projection");
    // The new centre looks at the cube; with the old size it would be off to the lower right.
    cursor(200, 150);
    // The cursor handler picks under the cursor and tells the tool "move" with the cube, which
    // shows that picking uses the new size.
    ASSERT_EQ(tool->operations(), std::vector<std::string>{"move"});
    EXPECT_EQ(tool->calls[0].object, cube);
    // logLines keeps only the lines starting with the given text.
    EXPECT_EQ(run.logLines("[Information] window resized"),
              std::vector<std::string>{"[Information] window resized: 400x300"});
}

TEST_F(Input, KeysMoveAndTurnThePointOfView) {
    // expected applies the case's change to a copy of the start view; lines is the exact console
    // output of that single key.
    struct Case {
        const char* name;
        int key;
        int action;
        std::function<void(Matrix4D&)> expected;
        std::vector<std::string> lines;
    } cases[] = {
        {"Z forward",
         GLFW_KEY_Z,
         GLFW_PRESS,
         [](Matrix4D& v) { v.translate3D(Vector4D(0, 0, 2.5f, 0)); },
         {"Key Pressed: 90", "next step for key: 90"}},
        {"S backward, repeated",
         GLFW_KEY_S,
         GLFW_REPEAT,
         [](Matrix4D& v) { v.translate3D(Vector4D(0, 0, -2.5f, 0)); },
         {"Key repeated: 83", "next step for key: 83"}},
        {"up",
         GLFW_KEY_UP,
         GLFW_PRESS,
         [](Matrix4D& v) { v.rotX(0.1f); },
         {"Key Pressed: 265", "next step for key: 265"}},
        {"down",
         GLFW_KEY_DOWN,
         GLFW_PRESS,
         [](Matrix4D& v) { v.rotX(-0.1f); },
         {"Key Pressed: 264", "next step for key: 264"}},
        {"right",
         GLFW_KEY_RIGHT,
         GLFW_PRESS,
         [](Matrix4D& v) { v.rotY(0.1f); },
         {"Key Pressed: 262", "next step for key: 262"}},
        {"left",
         GLFW_KEY_LEFT,
         GLFW_PRESS,
         [](Matrix4D& v) { v.rotY(-0.1f); },
         {"Key Pressed: 263", "next step for key: 263"}},
        {"O back to the spawn point",
         GLFW_KEY_O,
         GLFW_PRESS,
         [](Matrix4D& v) { v.setPosition(0, 0, 0); },
         {"Key Pressed: 79", "next step for key: 79"}},
        {"release does nothing but count", GLFW_KEY_Z, GLFW_RELEASE, [](Matrix4D&) {}, {}},
        {"unmapped key",
         GLFW_KEY_Q,
         GLFW_PRESS,
         [](Matrix4D&) {},
         {"Key Pressed: 81", "next step for key: 81"}},
    };
    // A view that is turned and moved, so that every operation shows.
    Matrix4D start = Matrix4D::getRy(0.4f);
    // The position is set after the Y turn, so start has both a rotation and a translation. Z must
    // then translate by +2.5 through translate3D, while O keeps the rotation and only resets the
    // position to the origin.
    start.setPosition(1.0f, -2.0f, 3.0f);
    for (const Case& c : cases) {
        // Both are reset before every case, so each expectation starts from the same view and from
        // the step of 2.5 that the Z and S cases expect.
        world->setView(start);
        run.app.moveStep = 2.5f;
        // Every key event is counted, including the release and the unmapped Q, neither of which
        // moves the view; only the release prints nothing.
        int counted = run.app.keyEventCount;
        CoutCapture console;
        key(c.key, c.action);
        Matrix4D expected = start;
        c.expected(expected);
        expectNear(world->getView(), expected, c.name);
        EXPECT_EQ(console.lines(), c.lines) << "case " << c.name;
        EXPECT_EQ(run.app.keyEventCount, counted + 1) << "case " << c.name;
    }
    // None of the view keys reaches the tool.
    EXPECT_TRUE(tool->calls.empty());
}

TEST_F(Input, CameraFollowsTheKeys) {
    // A step of 1 moves the camera by whole units along z.
    run.app.moveStep = 1.0f;
    CoutCapture console;
    key(GLFW_KEY_Z);
    // The camera is read after world->update; one Z press puts it at z = -1.
    world->update();
    EXPECT_EQ(world->getCamera(), Vector4D(0, 0, -1, 1));
    key(GLFW_KEY_Z, GLFW_REPEAT);
    // Right is pressed after the repeated Z, so it only turns: the camera stays at z = -2, but the
    // view direction leaves -z.
    key(GLFW_KEY_RIGHT);
    world->update();
    EXPECT_EQ(world->getCamera(), Vector4D(0, 0, -2, 1));
    EXPECT_NE(world->getViewDirection(), Vector4D(0, 0, -1, 0));
    // O returns the camera to the origin.
    key(GLFW_KEY_O);
    world->update();
    EXPECT_EQ(world->getCamera(), Vector4D(0, 0, 0, 1));
}

TEST_F(Input, TabCyclesTheRotationAxisAndTellsTheTool) {
    std::vector<int> axes, toolAxes;
    CoutCapture console;
    // Three presses cycle the axis 0 → 1 → 2 → 0, and the tool's rotationAxis follows each step.
    for (int i = 0; i < 3; ++i) {
        key(GLFW_KEY_TAB);
        axes.push_back(run.app.rotationAxis);
        toolAxes.push_back(tool->rotationAxis);
    }
    EXPECT_EQ(axes, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(toolAxes, (std::vector<int>{1, 2, 0}));
    // Without a tool only the counter changes.
    run.app.releaseInteractor();
    EXPECT_EQ(world->getInteractor(), nullptr);
    key(GLFW_KEY_TAB);
    EXPECT_EQ(run.app.rotationAxis, 1);
}

TEST_F(Input, SelectionKeysReachTheToolThroughTheWorld) {
    struct Case {
        const char* name;
        int key;
        const char* operation;
        float amount;
    } cases[] = {
        {"delete", GLFW_KEY_DELETE, "suppress", 0.0f},
        {"page up", GLFW_KEY_PAGE_UP, "rot", 0.15f},
        {"page down", GLFW_KEY_PAGE_DOWN, "rot", -0.15f},
        {"keypad plus", GLFW_KEY_KP_ADD, "increase", 0.0f},
        {"keypad minus", GLFW_KEY_KP_SUBTRACT, "decrease", 0.0f},
        {"insert", GLFW_KEY_INSERT, "add", 0.0f},
    };
    CoutCapture console;
    for (const Case& c : cases) {
        // Cleared for every case, so each key must produce exactly one operation.
        tool->calls.clear();
        key(c.key);
        ASSERT_EQ(tool->operations(), std::vector<std::string>{c.operation}) << "case " << c.name;
        // Only rot carries an amount: +0.15 for page up and -0.15 for page down.
        EXPECT_EQ(tool->calls[0].amount, c.amount) << "case " << c.name;
    }
    // Insert hands the tool no object, no triangle and no ray.
    EXPECT_EQ(tool->calls[0].object, nullptr);
    EXPECT_FALSE(tool->calls[0].withTriangle);
}

TEST_F(Input, CursorPicksUnderItAndMovesTheTool) {
    // A fractional cursor position near the centre still hits the cube.
    cursor(centreX + 0.7, centreY + 0.2);
    cursor(cornerX, cornerY);
    EXPECT_EQ(run.app.cursorX, double(cornerX));
    EXPECT_EQ(run.app.cursorY, double(cornerY));
    ASSERT_EQ(tool->operations(), (std::vector<std::string>{"move", "move"}));
    EXPECT_EQ(tool->calls[0].object, cube);
    // Over empty space the tool is still told, with no object.
    EXPECT_EQ(tool->calls[1].object, nullptr);
    // Over empty space the tool gets no object but still a triangle pointer, and the beam is
    // switched on.
    EXPECT_TRUE(tool->calls[1].withTriangle);
    EXPECT_TRUE(world->beamActive);
}

TEST_F(Input, ButtonsPickOnReleaseAndRemember) {
    // Read across the cases: a right release always tells the tool "release" and leaves the
    // selection alone; a right press only sets pickedObject when over the cube; a left release
    // selects what lies under the cursor, clearing the selection over nothing; a left press
    // changes nothing. With picking off, neither button tells the tool or changes the selection.
    struct Case {
        const char* name;
        int x, y;
        int button, action;
        bool pickingEnabled;
        bool selectedBefore;  // the world's selection is the cube before the click
        std::vector<std::string> toolCalls;
        bool picked;         // pickedObject is the cube afterwards
        bool selectedAfter;  // the world's selection is the cube afterwards
    } cases[] = {
        {"right release over the cube",
         centreX,
         centreY,
         GLFW_MOUSE_BUTTON_RIGHT,
         GLFW_RELEASE,
         true,
         false,
         {"release"},
         false,
         false},
        // The tool hears it too: a drag may end off the object it began on.
        {"right release over nothing",
         cornerX,
         cornerY,
         GLFW_MOUSE_BUTTON_RIGHT,
         GLFW_RELEASE,
         true,
         true,
         {"release"},
         false,
         true},
        {"right press over the cube",
         centreX,
         centreY,
         GLFW_MOUSE_BUTTON_RIGHT,
         GLFW_PRESS,
         true,
         false,
         {},
         true,
         false},
        {"right press over nothing",
         cornerX,
         cornerY,
         GLFW_MOUSE_BUTTON_RIGHT,
         GLFW_PRESS,
         true,
         false,
         {},
         false,
         false},
        {"left release over nothing",
         cornerX,
         cornerY,
         GLFW_MOUSE_BUTTON_LEFT,
         GLFW_RELEASE,
         true,
         true,
         {},
         false,
         false},
        {"left release over the cube",
         centreX,
         centreY,
         GLFW_MOUSE_BUTTON_LEFT,
         GLFW_RELEASE,
         true,
         false,
         {},
         false,
         true},
        {"left press",
         cornerX,
         cornerY,
         GLFW_MOUSE_BUTTON_LEFT,
         GLFW_PRESS,
         true,
         true,
         {},
         false,
         true},
        {"picking off, right release",
         centreX,
         centreY,
         GLFW_MOUSE_BUTTON_RIGHT,
         GLFW_RELEASE,
         false,
         false,
         {},
         false,
         false},
        {"picking off, left release",
         cornerX,
         cornerY,
         GLFW_MOUSE_BUTTON_LEFT,
         GLFW_RELEASE,
         false,
         true,
         {},
         false,
         true},
    };
    CoutCapture console;
    for (const Case& c : cases) {
        // The cursor is placed without its own handler, which would pick too.
        run.app.cursorX = c.x;
        run.app.cursorY = c.y;
        // Picking, pickedObject and the selection are set directly for each case, so no case
        // depends on the one before it.
        run.app.pickingEnabled = c.pickingEnabled;
        run.app.pickedObject = nullptr;
        world->selectedObject = c.selectedBefore ? cube : nullptr;
        tool->calls.clear();
        button(c.button, c.action);
        EXPECT_EQ(tool->operations(), c.toolCalls) << "case " << c.name;
        EXPECT_EQ(run.app.pickedObject, c.picked ? cube : nullptr) << "case " << c.name;
        EXPECT_EQ(world->getSelection(), c.selectedAfter ? cube : nullptr) << "case " << c.name;
    }
}

TEST_F(Input, PickingSwitchRaisesTheWorldLogDetailDuringThePick) {
    CoutCapture console;
    for (bool verbose : {false, true}) {
        // The tool records world->verbose during the pick, and it equals pickingVerbose there;
        // afterwards the world's flag is false again in both rounds.
        run.app.pickingVerbose = verbose;
        run.app.cursorX = centreX;
        run.app.cursorY = centreY;
        tool->calls.clear();
        button(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE);
        ASSERT_EQ(tool->operations(), std::vector<std::string>{"release"});
        EXPECT_EQ(tool->calls[0].object, cube);
        EXPECT_TRUE(tool->calls[0].withTriangle);
        EXPECT_EQ(tool->calls[0].worldVerbose, verbose);
        EXPECT_FALSE(world->verbose);
    }
}

TEST_F(Input, GUITakesEventsBeforeTheScene) {
    auto* window = new KeyTakingWindow();
    // A focusable, visible 50x50 window at the origin: (10, 10) falls inside it, and (102, 102)
    // falls outside it.
    window->setPosition(0, 0);
    window->setSize(50, 50);
    window->setFocusable(true);
    window->setVisible(true);
    run.app.gui->addWindow(window);
    Matrix4D view = world->getView();
    CoutCapture console;

    // The cursor over the window goes to the GUI only.
    cursor(10, 10);
    EXPECT_TRUE(tool->calls.empty());
    EXPECT_EQ(run.app.gui->getCursorWindow(), window);
    // So does a click on it, which gives it the focus.
    run.app.cursorX = 10;
    run.app.cursorY = 10;
    button(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE);
    EXPECT_TRUE(tool->calls.empty());
    EXPECT_EQ(run.app.gui->getFocusWindow(), window);
    // With the focus it takes the keys: the view stays, the key is still counted.
    int counted = run.app.keyEventCount;
    // Scancode 52 and the control modifier (2) appear in the window's record as "90 52 1 2".
    key(GLFW_KEY_Z, GLFW_PRESS, 52, GLFW_MOD_CONTROL);
    EXPECT_EQ(window->keys, std::vector<std::string>{"90 52 1 2"});
    expectNear(world->getView(), view, "key taken by the GUI");
    EXPECT_EQ(run.app.keyEventCount, counted + 1);
    // A key taken by the GUI prints nothing, not even "Key Pressed".
    EXPECT_EQ(console.str(), "");

    // A click outside every window takes the focus away; keys reach the scene again.
    run.app.cursorX = cornerX + 100;
    run.app.cursorY = cornerY + 100;
    button(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    EXPECT_EQ(run.app.gui->getFocusWindow(), nullptr);
    key(GLFW_KEY_Z);
    // The second Z press went to the scene, and the window got none of it.
    EXPECT_EQ(window->keys.size(), 1u);
    EXPECT_TRUE(console.contains("Key Pressed: 90"));
}

}  // namespace
}  // namespace velmur
