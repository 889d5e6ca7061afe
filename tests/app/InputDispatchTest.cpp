/*
 * Checks that the application manager's static window callbacks, given a window that was never
 * registered, each print exactly one error line and do nothing else, and that registration refuses
 * a null window or a null application. The manager is one shared instance reached through
 * getInstance, and the second test ends its service once it has checked it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/Application3D.h"
#include "app/ApplicationManager3D.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

using test::CoutCapture;

// Never registered: only its address is used.
GLFWwindow* strangerWindow() {
    // A function-local static gives one fixed, distinct address for the whole process, so every
    // case passes the same pointer, and the test never uses it as a real window.
    static int somewhere = 0;
    return reinterpret_cast<GLFWwindow*>(&somewhere);
}

TEST(ApplicationManager3D, CallbackOfAnUnknownWindowWritesItsLineOnly) {
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {"key", [] { ApplicationManager3D::manageKeyCallback(strangerWindow(), 90, 0, 1, 0); },
         "[Error] Key callback application not available"},
        {"cursor", [] { ApplicationManager3D::manageCursorPosCallback(strangerWindow(), 3, 4); },
         "[Error] Cursor Position callback application not available"},
        {"scroll", [] { ApplicationManager3D::manageScrollCallback(strangerWindow(), 0, 1); },
         "[Error] scroll callback application not available"},
        {"button",
         [] { ApplicationManager3D::manageMouseButtonCallback(strangerWindow(), 1, 0, 0); },
         "[Error] Mouse Button callback application not available"},
        {"resize",
         [] { ApplicationManager3D::manageFramebufferSizeCallback(strangerWindow(), 40, 30); },
         "[Error] framebuffer size callback application not available"},
    };
    // Each case gets its own CoutCapture, so the single expected line can only come from that
    // case's call.
    for (const Case& c : cases) {
        CoutCapture console;
        c.call();
        EXPECT_EQ(console.lines(), std::vector<std::string>{c.line}) << "case " << c.name;
    }
}

TEST(ApplicationManager3D, RefusesToRegisterNothing) {
    Application3D app;
    CoutCapture console;
    ApplicationManager3D* manager = ApplicationManager3D::getInstance();
    EXPECT_EQ(manager, ApplicationManager3D::getInstance());
    // Both refusals return false and log in call order: the null window first, then the null
    // application.
    EXPECT_FALSE(manager->syndicateWindow(nullptr, &app));
    EXPECT_FALSE(manager->syndicateWindow(strangerWindow(), nullptr));
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"[Error] syndication of NULL window",
                                        "[Error] syndication of NULL application"}));
    // Neither refused call left a registration behind, so the stranger window still maps to no
    // application.
    EXPECT_EQ(ApplicationManager3D::applicationOf(strangerWindow()), nullptr);
    ApplicationManager3D::endService();
}

}  // namespace
}  // namespace velmur
