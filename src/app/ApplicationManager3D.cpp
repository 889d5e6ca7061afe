/*
 * Dispatches GLFW input and resize callbacks to the Application3D registered for each window.
 * syndicateWindow records the window and application pair in the static applications map and
 * installs the static manage functions as that window's callbacks. Each manage function finds the
 * application through applicationOf and forwards the event, or logs to standard output when the
 * window is unknown (character events are dropped without a message). Key and mouse-button presses
 * also call userActed before forwarding. The map and the singleton are static, so the callbacks
 * need no instance: getInstance creates the singleton on first use and endService deletes it.
 */
#include "app/ApplicationManager3D.h"

#include <iostream>

#include "app/Application3D.h"
#include "render/GLHeaders.h"

namespace velmur {

const char* ApplicationManager3D::className = "ApplicationManager3D";
ApplicationManager3D* ApplicationManager3D::singleton = nullptr;
std::map<GLFWwindow*, Application3D*> ApplicationManager3D::applications;

ApplicationManager3D* ApplicationManager3D::getInstance() {
    // Creates the instance on the first call; later calls return the same pointer until
    // endService.
    if (singleton == nullptr) singleton = new ApplicationManager3D();
    return singleton;
}

void ApplicationManager3D::endService() {
    // Only the instance is deleted: the static map is not cleared, so windows stay registered, and
    // a later getInstance builds a fresh instance.
    delete singleton;
    singleton = nullptr;
}

bool ApplicationManager3D::syndicateWindow(GLFWwindow* window, Application3D* application) {
    if (window == nullptr) {
        std::cout << "[Error] syndication of NULL window" << std::endl;
        return false;
    }
    if (application == nullptr) {
        std::cout << "[Error] syndication of NULL application" << std::endl;
        return false;
    }
    // operator[] replaces any application already registered for this window. GLFW keeps one
    // callback of each kind per window, so registering again also replaces the earlier callbacks.
    applications[window] = application;
    syndicateKeyCallback(window);
    syndicateCursorPosCallback(window);
    syndicateScrollCallback(window);
    syndicateMouseButtonCallback(window);
    syndicateFramebufferSizeCallback(window);
    // The character callback is set here directly, with no syndicate helper of its own.
    glfwSetCharCallback(window, &ApplicationManager3D::manageCharCallback);
    return true;
}

void ApplicationManager3D::syndicateKeyCallback(GLFWwindow* window) {
    glfwSetKeyCallback(window, &ApplicationManager3D::manageKeyCallback);
}

void ApplicationManager3D::syndicateCursorPosCallback(GLFWwindow* window) {
    glfwSetCursorPosCallback(window, &ApplicationManager3D::manageCursorPosCallback);
}

void ApplicationManager3D::syndicateMouseButtonCallback(GLFWwindow* window) {
    glfwSetMouseButtonCallback(window, &ApplicationManager3D::manageMouseButtonCallback);
}

void ApplicationManager3D::syndicateScrollCallback(GLFWwindow* window) {
    glfwSetScrollCallback(window, &ApplicationManager3D::manageScrollCallback);
}

void ApplicationManager3D::syndicateFramebufferSizeCallback(GLFWwindow* window) {
    glfwSetFramebufferSizeCallback(window, &ApplicationManager3D::manageFramebufferSizeCallback);
}

Application3D* ApplicationManager3D::applicationOf(GLFWwindow* window) {
    auto entry = applications.find(window);
    // find is used rather than operator[], so looking up an unknown window does not insert a null
    // entry into the map.
    return entry == applications.end() ? nullptr : entry->second;
}

void ApplicationManager3D::manageKeyCallback(GLFWwindow* window, int key, int scancode, int action,
                                             int mods) {
    if (Application3D* application = applicationOf(window)) {
        // Only presses count as user activity; repeats and releases are forwarded without it.
        if (action == GLFW_PRESS) application->userActed();
        application->manageKey(window, key, scancode, action, mods);
    } else {
        std::cout << "[Error] Key callback application not available" << std::endl;
    }
}

void ApplicationManager3D::manageCharCallback(GLFWwindow* window, unsigned int codepoint) {
    // Unlike the other callbacks, a character for an unregistered window is dropped without a
    // message.
    if (Application3D* application = applicationOf(window))
        application->manageChar(window, codepoint);
}

void ApplicationManager3D::manageCursorPosCallback(GLFWwindow* window, double x, double y) {
    if (Application3D* application = applicationOf(window))
        application->manageCursorPos(window, x, y);
    else
        std::cout << "[Error] Cursor Position callback application not available" << std::endl;
}

void ApplicationManager3D::manageScrollCallback(GLFWwindow* window, double xoffset,
                                                double yoffset) {
    if (Application3D* application = applicationOf(window))
        application->manageScroll(window, xoffset, yoffset);
    else
        std::cout << "[Error] scroll callback application not available" << std::endl;
}

void ApplicationManager3D::manageMouseButtonCallback(GLFWwindow* window, int button, int action,
                                                     int mods) {
    if (Application3D* application = applicationOf(window)) {
        if (action == GLFW_PRESS) application->userActed();
        application->manageButton(window, button, action, mods);
    } else {
        std::cout << "[Error] Mouse Button callback application not available" << std::endl;
    }
}

void ApplicationManager3D::manageFramebufferSizeCallback(GLFWwindow* window, int width,
                                                         int height) {
    if (Application3D* application = applicationOf(window))
        application->manageResize(window, width, height);
    else
        std::cout << "[Error] framebuffer size callback application not available" << std::endl;
}

}  // namespace velmur
