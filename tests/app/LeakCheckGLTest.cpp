// The sanitizer build's leak check once the application has ended GLFW: the GL driver's, the
// windowing library's and X's own allocations stay named (and suppressed as theirs), and a leak
// of ours is still caught, also one made in a handler that GLFW calls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "app/StartedApplication.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// clang-format off
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>  // after GLFW itself; brings Xlib
// clang-format on

namespace velmur::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The leaked block's address, inverted so that the leak checker finds no pointer to it.
std::uintptr_t hiddenBlock = 0;

__attribute__((noinline)) void leakOnPurpose() {
    hiddenBlock = ~reinterpret_cast<std::uintptr_t>(new int[7]{});
}

// The leak checker's report; empty when it finds no leak.
std::string reportedLeaks() {
    StdoutCapture errors(2);
    return __lsan_do_recoverable_leak_check() != 0 ? errors.str() : std::string();
}

std::uintptr_t hiddenKeyBlock = 0;

__attribute__((noinline)) void leakInKeyHandler() {
    hiddenKeyBlock = ~reinterpret_cast<std::uintptr_t>(new int[5]{});
}
#endif

// Leaks once when L is pressed, in the handler GLFW calls for the key.
class LeakingApplication : public HiddenApplication {
public:
    void manageKey(GLFWwindow* w, int key, int scancode, int action, int mods) override {
#if defined(__SANITIZE_ADDRESS__)
        if (key == GLFW_KEY_L && action == GLFW_PRESS) leakInKeyHandler();
#endif
        keys += key == GLFW_KEY_L && action == GLFW_PRESS;
        HiddenApplication::manageKey(w, key, scancode, action, mods);
    }
    int keys = 0;
};

// Sends a press of L to the window through the X server, as a keyboard would; GLFW then reads
// it among its events. Xlib is reached through the library GLFW loaded: the tests are not linked
// with it.
bool pressL(GLFWwindow* window) {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return false;
    auto toKeycode =
        reinterpret_cast<KeyCode (*)(Display*, KeySym)>(dlsym(xlib, "XKeysymToKeycode"));
    auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
        dlsym(xlib, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XFlush"));
    Display* display = glfwGetX11Display();
    bool sent = false;
    if (toKeycode && sendEvent && flush && display != nullptr) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = glfwGetX11Window(window);
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = toKeycode(display, XK_L);
        sent = sendEvent(display, event.xkey.window, True, KeyPressMask, &event) != 0;
        flush(display);
    }
    dlclose(xlib);
    return sent;
}

TEST(LeakCheck, AfterTheApplicationEndsOnlyOurOwnLeakIsReported) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker is part of the sanitizer build only";
#else
    {
        ApplicationRun<> run;
        ASSERT_TRUE(run.start(nullptr));
        ASSERT_TRUE(run.release()) << "release ends GLFW";
    }
    leakOnPurpose();
    const std::string report = reportedLeaks();
    EXPECT_FALSE(report.empty());
    EXPECT_NE(report.find("Direct leak of 28 byte(s) in 1 object(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("leakOnPurpose"), std::string::npos) << report;

    delete[] reinterpret_cast<int*>(~hiddenBlock);
    StdoutCapture errors(2);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "nothing else leaks: " << errors.str();
#endif
}

TEST(LeakCheck, ALeakInAKeyHandlerThatGLFWCallsIsReported) {
    {
        ApplicationRun<LeakingApplication> run;
        ASSERT_TRUE(run.start(nullptr));
        ASSERT_TRUE(pressL(run.app.window));
        // GLFW reads the event from the X server and calls the handler from its own frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (run.app.keys == 0 && std::chrono::steady_clock::now() < deadline)
            glfwWaitEventsTimeout(0.1);
        ASSERT_EQ(run.app.keys, 1);
        ASSERT_TRUE(run.release());
    }
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker is part of the sanitizer build only";
#else
    const std::string report = reportedLeaks();
    EXPECT_FALSE(report.empty());
    EXPECT_NE(report.find("Direct leak of 20 byte(s) in 1 object(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("leakInKeyHandler"), std::string::npos) << report;
    EXPECT_NE(report.find("libglfw.so"), std::string::npos)
        << "the handler ran under GLFW's frames: " << report;

    delete[] reinterpret_cast<int*>(~hiddenKeyBlock);
    StdoutCapture errors(2);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "nothing else leaks: " << errors.str();
#endif
}

}  // namespace
}  // namespace velmur::test
