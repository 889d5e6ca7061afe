/*
 * Checks the application's end of life: what releaseAll frees and logs, the memory dump switch,
 * the main loop's update pacing and adaptive move step, and the exit codes of run and setup. Each
 * test starts an application through test::ApplicationRun with an XML-like configuration and
 * afterwards reads the log through logLines. CountingApplication and ScriptedApplication override
 * virtual steps of the loop and of the release to count updates, inject a key or force failures,
 * while still calling the base.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/StartedApplication.h"
#include "math/Matrix4D.h"
#include "render/ShaderProgramManager.h"
#include "world/World.h"

namespace velmur {
namespace {

constexpr const char* smallWindow = "<View><Width>320</Width><Height>200</Height></View>";

TEST(Release, FreesWhatTheApplicationOwnsAndEndsWithTheLog) {
    test::ApplicationRun<> run;
    ASSERT_TRUE(run.start(smallWindow));
    ASSERT_TRUE(run.release());
    std::vector<std::string> lines = run.logLines();
    // The last six lines come in a fixed order: the world is deleted, then the models are cleaned
    // up, and ending the log comes last.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 6, lines.end()),
        (std::vector<std::string>{
            "[information] launch of delete world", "[information] end of delete world",
            "[information] start of model manager clean up", "delete models of ModelManager",
            "[information] end of model manager clean up", "[information] End logging events"}));
    // Release resets every owned pointer, removes the shader program manager's instance and leaves
    // no GL context current.
    EXPECT_EQ(run.app.world, nullptr);
    EXPECT_EQ(run.app.gui, nullptr);
    EXPECT_EQ(run.app.config, nullptr);
    EXPECT_EQ(run.app.interactor, nullptr);
    EXPECT_EQ(run.app.logFile, nullptr);
    EXPECT_EQ(ShaderProgramManager::getInstance(), nullptr);
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);

    // A second release has no log left to close.
    test::CoutCapture console;
    // The log was already closed by the first release, so a second call returns false and prints
    // the error line.
    EXPECT_FALSE(run.app.releaseAll());
    EXPECT_EQ(console.lines().back(), "[ERROR] unable to close log file");
}

TEST(Release, MemorySwitchDumpsTheLivingInstances) {
    test::ApplicationRun<> run;
    ASSERT_TRUE(
        run.start("<Memory><Verbose></Verbose></Memory>"
                  "<View><Width>320</Width><Height>200</Height></View>"));
    ASSERT_TRUE(run.release());
    std::vector<std::string> lines = run.logLines();
    // rfind at position 0 matches only lines that start with the text.
    auto count = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Count of initialized Objects: ", 0) == 0;
    });
    ASSERT_NE(count, lines.end());
    // The application itself is still alive and listed.
    EXPECT_NE(std::find(count, lines.end(),
                        "Object ID: " + std::to_string(run.app.ID) +
                            " / instance of class: Application3D"),
              lines.end());
}

// Counts the world updates and closes the window after a few; one key event is injected into
// the frames of the second update interval.
class CountingApplication : public test::HiddenApplication {
public:
    // The key is sent from updateView, which runs in frames between world updates, and it is a
    // release of A passed directly to manageKey.
    bool updateView() override {
        if (injectKey) {
            manageKey(window, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
            injectKey = false;
        }
        ++frames;
        return HiddenApplication::updateView();
    }
    bool updateWorld(float elapsed) override {
        elapsedTimes.push_back(elapsed);
        moveSteps.push_back(moveStep);
        // True only right after the first update, and cleared once updateView sends the key, so
        // exactly one key falls into the second interval.
        injectKey = elapsedTimes.size() == 1;
        // The third update asks the window to close, so the loop ends after it.
        if (elapsedTimes.size() == 3) glfwSetWindowShouldClose(window, GLFW_TRUE);
        return HiddenApplication::updateWorld(elapsed);
    }

    bool injectKey = false;
    int frames = 0;
    std::vector<float> elapsedTimes;
    std::vector<float> moveSteps;
};

// At 20 updates a second, each interval lasts at least 0.05 s; the 0.9999 factor leaves room for
// float rounding.
TEST(MainLoop, UpdatesTheWorldAtMostUpdateFrequencyTimesASecond) {
    test::ApplicationRun<CountingApplication> run;
    run.app.updateFrequency = 20.0f;
    run.app.moveStep = 7.0f;
    ASSERT_TRUE(run.start(smallWindow));
    double started = glfwGetTime();
    ASSERT_TRUE(run.app.loop());
    double seconds = glfwGetTime() - started;

    ASSERT_EQ(run.app.elapsedTimes.size(), 3u);
    for (float elapsed : run.app.elapsedTimes) EXPECT_GE(elapsed, 0.05f * 0.9999f);
    EXPECT_GE(seconds, 3 * 0.05 * 0.9999);
    EXPECT_GE(run.app.frames, 3);
    // Interval 1 without keys: 0.2; interval 2 with one key in at least 0.05 s: at most 20 keys
    // a second, so 1.0; interval 3 without keys again.
    EXPECT_EQ(run.app.moveSteps, (std::vector<float>{7.0f, 0.2f, 1.0f}));
    EXPECT_EQ(run.app.moveStep, 0.2f);
    // The key count is back to 0 after the last update, although one key was counted in the second
    // interval.
    EXPECT_EQ(run.app.keyEventCount, 0);
}

TEST(MainLoop, MoveStepFollowsTheKeyRate) {
    struct Case {
        const char* name;
        float keyRate;
        float expected;
    } cases[] = {
        {"no key", 0.0f, 0.2f},          {"slow", 0.5f, 1.0f},   {"at 30", 30.0f, 1.0f},
        {"just above 30", 30.01f, 5.0f}, {"at 70", 70.0f, 5.0f}, {"above 70", 70.5f, 3.0f},
    };
    // With a step of 3.0: no keys gives 0.2, rates up to 30 give 1.0, rates above 30 up to 70 give
    // 5.0, and above 70 the result is 3.0, the same as the step passed in.
    for (const Case& c : cases)
        EXPECT_EQ(Application3D::adaptedMoveStep(3.0f, c.keyRate), c.expected) << "case " << c.name;
}

// How the process ends: run() and setup() never return to their caller on these paths.
class ScriptedApplication : public test::HiddenApplication {
public:
    // run() turns and steps the point of view once before the loop; a loop that finds anything
    // else fails, which the exit code shows.
    bool loop() override {
        Matrix4D turned = Matrix4D::getI4();
        turned.rotX(1.0f);
        turned.translate3D(Vector4D(0.0f, 0.0f, 0.1f, 0.0f));
        for (int i = 0; i < 16; ++i)
            if (std::fabs(world->getView().m[i] - turned.m[i]) > 1e-5f) return false;
        // With failLoop set, the check still runs, but the base loop never does.
        return failLoop ? false : HiddenApplication::loop();
    }
    bool releaseAll() override {
        // The base release always runs; failRelease only changes the result.
        bool released = HiddenApplication::releaseAll();
        return failRelease ? false : released;
    }
    bool failLoop = false;
    bool failRelease = false;
};

TEST(ProcessEnd, ExitCodesOfRunAndSetup) {
    struct Case {
        const char* name;
        const char* config;
        bool failLoop;
        bool failRelease;
        int code;
        const char* lastLogLine;
    } cases[] = {
        {"window closed", smallWindow, false, false, 0, "[information] End logging events"},
        {"loop failed", smallWindow, true, false, 1, "[Success] world initialized"},
        {"release failed", smallWindow, false, true, 1, "[information] End logging events"},
        {"start-up failed", "<View><Width>0</Width></View>", false, false, 1,
         "[ERROR] Unable to initialize Windows"},
    };
    // In the "fast" style, googletest forks the child and runs the statement directly in it, so
    // the child uses this run's application object.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const Case& c : cases) {
        test::ApplicationRun<ScriptedApplication> run;
        // The configuration is written for each case before the child calls setup.
        run.data.write("config.def", c.config);
        run.app.failLoop = c.failLoop;
        run.app.failRelease = c.failRelease;
        // In the child, closing the window before run makes the loop end at once. Only a clean run
        // exits 0. A failed loop exits 1 with no release lines in the log, a failed release exits
        // 1 after the log was ended, and a zero width makes setup itself exit 1.
        EXPECT_EXIT(
            {
                std::freopen("/dev/null", "w", stdout);  // the child's console line
                run.app.setup();
                glfwSetWindowShouldClose(run.app.window, GLFW_TRUE);
                run.app.run();
            },
            ::testing::ExitedWithCode(c.code), "")
            << "case " << c.name;
        // The parent reads the log file that the child wrote.
        std::vector<std::string> lines = run.logLines();
        ASSERT_FALSE(lines.empty()) << "case " << c.name;
        EXPECT_EQ(lines.back(), c.lastLogLine) << "case " << c.name;
        run.released = true;  // the child process ran the release
    }
}

}  // namespace
}  // namespace velmur
