/*
 * Starts a full HiddenApplication through ApplicationRun on a private data directory. It then
 * checks the start-up sequence both through its log and through the live GLFW window and OpenGL
 * state. Each test makes its own run, and the run's release terminates GLFW when it goes out of
 * scope. The [Success] lines fix the order of the steps. Values from config.def are checked where
 * they land: in the window, World and the managers. The failure cases each make one step fail and
 * check that the log ends on that step's error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/StartedApplication.h"
#include "gui/GUI.h"
#include "gui/GUIManager.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureManager.h"
#include "world/World.h"

namespace velmur {
namespace {

// A fixed 320 by 200 window lets the window size, viewport and World size be checked exactly.
constexpr const char* smallWindow = "<View><Width>320</Width><Height>200</Height></View>";

TEST(Startup, RunsEveryStepInOrderAndLeavesTheGLStateSet) {
    test::ApplicationRun<> run;
    ASSERT_TRUE(run.start(smallWindow));

    // The vector comparison fixes the steps' order as well as their presence, so reordering
    // start-up breaks it.
    EXPECT_EQ(run.logLines("[Success]"),
              (std::vector<std::string>{
                  "[Success] configuration retrieved", "[Success] GLFW initialized",
                  "[Success] Window created", "[Success] OpenGL functions initiated",
                  "[Success] events set", "[Success] shader program established",
                  "[Success] openGL variables set", "[Success] GUI created",
                  "[Success] view initiated", "[Success] texture manager ready",
                  "[Success] model retrieved", "[Success] world initialized"}));
    // logLines has already dropped the parser's "tag being parsed" trace.
    std::vector<std::string> lines = run.logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[information] Start logging events on 'out' flow stream");
    // No Author or Version is configured here, so both lines end right after the colon.
    for (const char* line : {"[Information] Author: ", "[Information] Application: Probe",
                             "[Information] Version: ", "[Information] Width for view changed:320",
                             "[Information] Height for view changed:200"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The announcement is printed before the log opens, so it is in run.console. The file name
    // starts with the data directory and "Probe_", followed by the timestamp.
    EXPECT_NE(
        run.console.find("[information] log is now directed to file " + run.data.dir() + "Probe_"),
        std::string::npos)
        << run.console;

    int width = 0, height = 0;
    // The window takes the configured size, is resizable and has its context current.
    glfwGetWindowSize(run.app.window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(glfwGetWindowAttrib(run.app.window, GLFW_RESIZABLE), GLFW_TRUE);
    EXPECT_EQ(glfwGetCurrentContext(), run.app.window);

    GLint value[4] = {};
    glGetIntegerv(GL_VIEWPORT, value);
    // The viewport covers the whole window.
    EXPECT_EQ((std::vector<GLint>(value, value + 4)), (std::vector<GLint>{0, 0, 320, 200}));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The clear colour's red, green and blue equal the fog colour checked below, with alpha 0.
    EXPECT_FLOAT_EQ(clear[0], 0.5f);
    EXPECT_FLOAT_EQ(clear[1], 0.5f);
    EXPECT_FLOAT_EQ(clear[2], 0.6f);
    EXPECT_FLOAT_EQ(clear[3], 0.0f);
    // Blending is off, but its function is already SRC_ALPHA / ONE_MINUS_SRC_ALPHA, so enabling
    // GL_BLEND later needs nothing more. No GL error is left pending.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, value);
    EXPECT_EQ(value[0], GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, value);
    EXPECT_EQ(value[0], GL_BACK);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_SRC, value);
    EXPECT_EQ(value[0], GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, value);
    EXPECT_EQ(value[0], GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_NE(run.app.gui, nullptr);
    EXPECT_TRUE(GUIManager::GetInstance()->verbose);
    EXPECT_EQ(TextureManager::getInstance()->getPath(), run.data.dir());
    ASSERT_NE(ShaderProgramManager::getInstance(), nullptr);
    // The shader path is the Shaders link that ApplicationRun makes inside the data directory.
    // Shader source printing is off unless the configuration asks for it.
    EXPECT_EQ(ShaderProgramManager::getInstance()->getPath(), run.data.dir() + "Shaders/");
    EXPECT_FALSE(ShaderProgramManager::getInstance()->verbose);

    World* world = run.app.world;
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getPath(), run.data.dir());
    EXPECT_EQ(world->getFogColor(), Vector4D(0.5f, 0.5f, 0.6f, 1.0f));
    // Default fog runs from 210 to 300, and the default view distances are 0.5 and 300.
    EXPECT_FLOAT_EQ(world->getFogStart(), 210.0f);
    EXPECT_FLOAT_EQ(world->getFogEnd(), 300.0f);
    EXPECT_EQ(world->fov, run.app.viewAngle);
    EXPECT_EQ(world->width, 320);
    EXPECT_EQ(world->height, 200);
    EXPECT_EQ(world->near, 0.5f);
    EXPECT_EQ(world->far, 300.0f);
    // The view starts as the identity, with the camera at the origin.
    EXPECT_EQ(world->getView(), Matrix4D::getI4());
    Vector4D light(3.0f, -1.0f, -1.0f, 1.0f);
    light.normalize3D();
    // The main light is the direction (3, -1, -1) normalised.
    EXPECT_EQ(world->getMainLight(), light);
    EXPECT_EQ(world->getPhong(), Vector4D(0.2f, 0.8f, 0.8f, 2.0f));
}

// Start and End change the projection; the fog was set before they were read.
TEST(Startup, ViewDistancesFromTheConfigurationLeaveTheFogAsItWas) {
    test::ApplicationRun<> run;
    ASSERT_TRUE(
        run.start("<View><Width>320</Width><Height>200</Height>"
                  "<Start>2</Start><End>500</End></View>"));
    std::vector<std::string> lines = run.logLines("[Information] ");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Information] Start base for view changed:2"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Information] End base for view changed:500"),
              lines.end());
    // Start 2 and End 500 reach both the application and the World's near and far planes. The fog
    // keeps its defaults of 210 and 300.
    EXPECT_EQ(run.app.viewStart, 2.0f);
    EXPECT_EQ(run.app.viewEnd, 500.0f);
    EXPECT_EQ(run.app.world->near, 2.0f);
    EXPECT_EQ(run.app.world->far, 500.0f);
    EXPECT_FLOAT_EQ(run.app.world->getFogStart(), 210.0f);
    EXPECT_FLOAT_EQ(run.app.world->getFogEnd(), 300.0f);
}

// A value that does not read as a number is ignored without a word.
TEST(Startup, UnreadableViewValuesAreIgnored) {
    test::ApplicationRun<> run;
    ASSERT_TRUE(
        run.start("<View><Width>320</Width><Height>200</Height>"
                  "<Start>near</Start><End></End></View>"));
    // Both "near" and an empty End fail to parse, so no "changed" line appears and the defaults
    // 0.5 and 300 stand.
    for (const std::string& line : run.logLines())
        EXPECT_EQ(line.find("base for view changed"), std::string::npos) << line;
    EXPECT_EQ(run.app.viewStart, 0.5f);
    EXPECT_EQ(run.app.viewEnd, 300.0f);
}

TEST(Startup, CullingCanBeSwitched) {
    test::ApplicationRun<> run;
    ASSERT_TRUE(run.start(smallWindow));
    // setCulling only switches GL_CULL_FACE; the face mode stays GL_BACK.
    run.app.setCulling(false);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    run.app.setCulling(true);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(mode, GL_BACK);
}

TEST(Startup, MissingConfigurationKeepsTheDefaultsAndGoesOn) {
    test::ApplicationRun<> run;
    // A null config writes no config.def, so start-up warns and goes on with defaults.
    ASSERT_TRUE(run.start(nullptr));
    std::vector<std::string> lines = run.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[Warning] configuration not found, default values applied"),
              lines.end());
    // The window takes the screen's size.
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    // With no configured size, the window takes the primary monitor's video mode, and that size is
    // logged.
    EXPECT_EQ(run.app.width, mode->width);
    EXPECT_EQ(run.app.height, mode->height);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[information] screen size, width: " + std::to_string(mode->width) +
                            " / height: " + std::to_string(mode->height)),
              lines.end());
    EXPECT_EQ(run.app.viewStart, 0.5f);
    EXPECT_EQ(run.app.viewEnd, 300.0f);
}

TEST(Startup, ShaderSwitchMakesTheProgramManagerVerbose) {
    test::ApplicationRun<> run;
    ASSERT_TRUE(
        run.start("<Shaders><SourceVerbose></SourceVerbose></Shaders>"
                  "<View><Width>320</Width><Height>200</Height></View>"));
    std::vector<std::string> lines = run.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Information] shader source is now verbose"),
              lines.end());
    EXPECT_TRUE(ShaderProgramManager::getInstance()->verbose);
}

// Each failing step ends the sequence with its own line; nothing after it runs.
TEST(StartupFailure, StopsAtTheFailingStepWithItsLine) {
    struct Case {
        const char* name;
        const char* config;
        // prepare runs after the ApplicationRun constructor and before start, so it can change the
        // application or the data directory.
        void (*prepare)(test::HiddenApplication& app, const std::string& data);
        const char* lastLine;
    } cases[] = {
        {"window of no width", "<View><Width>0</Width></View>",
         [](test::HiddenApplication&, const std::string&) {},
         "[ERROR] Unable to initialize Windows"},
        {"a GUI already made", smallWindow,
         [](test::HiddenApplication& app, const std::string&) { app.gui = new GUI(); },
         "[ERROR] unable to create GUI"},
        {"a shader program missing", smallWindow,
         [](test::HiddenApplication&, const std::string& data) {
             // Shaders is a symlink, so remove deletes only the link. A real copy is then made, so
             // deleting shaderLeaf.gdef leaves the shipped folder intact.
             std::filesystem::remove(data + "Shaders");
             std::filesystem::copy(std::string(VELMUR_SOURCE_DIR) + "/data/Shaders",
                                   data + "Shaders");
             std::filesystem::remove(data + "Shaders/shaderLeaf.gdef");
         },
         "[ERROR] unable to establish shader program"},
        {"models asked for", smallWindow,
         [](test::HiddenApplication& app, const std::string&) { app.loadModels = true; },
         "[ERROR] unable to initialize Model manager"},
    };
    for (const Case& c : cases) {
        // A fresh run per case, so one failure can't leave state for the next.
        test::ApplicationRun<> run;
        c.prepare(run.app, run.data.dir());
        EXPECT_FALSE(run.start(c.config)) << "case " << c.name;
        std::vector<std::string> lines = run.logLines();
        ASSERT_FALSE(lines.empty()) << "case " << c.name;
        // The step's error is the final log line, showing that no later step ran or logged.
        EXPECT_EQ(lines.back(), c.lastLine) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur
