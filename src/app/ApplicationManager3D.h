#pragma once

#include <map>

#include "core/Object.h"

struct GLFWwindow;

namespace velmur {

class Application3D;

// Routes the callbacks of each GLFW window to the application that owns the window.
class ApplicationManager3D : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static ApplicationManager3D* getInstance();
    static void endService();

    // Maps the window to the application (replacing an earlier entry) and installs the key,
    // character, cursor-position, scroll, mouse-button and framebuffer-size callbacks on it; false
    // for a null argument.
    [[nodiscard]] bool syndicateWindow(GLFWwindow* window, Application3D* application);
    void syndicateKeyCallback(GLFWwindow* window);
    void syndicateCursorPosCallback(GLFWwindow* window);
    void syndicateMouseButtonCallback(GLFWwindow* window);
    void syndicateScrollCallback(GLFWwindow* window);
    void syndicateFramebufferSizeCallback(GLFWwindow* window);

    static void manageKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void manageCharCallback(GLFWwindow* window, unsigned int codepoint);
    static void manageCursorPosCallback(GLFWwindow* window, double x, double y);
    static void manageScrollCallback(GLFWwindow* window, double xoffset, double yoffset);
    static void manageMouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
    static void manageFramebufferSizeCallback(GLFWwindow* window, int width, int height);

    // The application of a window, or null when the window was never registered.
    static Application3D* applicationOf(GLFWwindow* window);

    static ApplicationManager3D* singleton;
    static std::map<GLFWwindow*, Application3D*> applications;

private:
    ApplicationManager3D() = default;
    ApplicationManager3D(const ApplicationManager3D&) = delete;
    ApplicationManager3D& operator=(const ApplicationManager3D&) = delete;
};

}  // namespace velmur
