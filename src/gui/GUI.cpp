/*
 * Routes input to a list of owned windows. getIn picks the first visible window, in insertion
 * order, whose rectangle holds the event; moveCursor and button dispatch to that window, and keys
 * go to the focus window. cursorWindow and focusWindow point into the list.
 */
#include "gui/GUI.h"

#include <iostream>

#include "gui/IGUIEvent.h"
#include "gui/IWindowGL.h"

namespace velmur {

const char* GUI::className = "GUI";

GUI::~GUI() { releaseWindows(); }

void GUI::addWindow(IWindowGL* window) { windows.push_back(window); }

void GUI::releaseWindows() {
    for (IWindowGL* window : windows) delete window;
    windows.clear();
    // Both pointed into the deleted windows.
    cursorWindow = nullptr;
    focusWindow = nullptr;
}

void GUI::draw() {
    for (IWindowGL* window : windows) window->draw();
}

IWindowGL* GUI::getIn(const IGUIEvent& event) const {
    for (IWindowGL* window : windows)
        if (window->isIn(event)) return window;
    return nullptr;
}

bool GUI::moveCursor(const IGUIEvent& event) {
    IWindowGL* under = getIn(event);
    // When the window changes, the old one gets an exit and the new one an enter, with no move.
    // Leaving every window returns false.
    if (under != cursorWindow) {
        if (verbose) std::cout << "[Information] change cursor window: " << under << std::endl;
        if (cursorWindow) cursorWindow->exitCursor(event);
        cursorWindow = under;
        if (!under) return false;
        under->enterCursor(event);
        return true;
    }
    if (!under) return false;
    under->moveCursor(event);
    return true;
}

void GUI::clearFocus() {
    if (focusWindow) focusWindow->focused = false;
    focusWindow = nullptr;
}

bool GUI::button(const IGUIEvent& event) {
    IWindowGL* under = getIn(event);
    if (!under) {
        clearFocus();
        return false;
    }
    // The click first moves the focus, which stays unchanged if the window is not focusable, and
    // then the window receives the click.
    changeFocus(under);
    under->button(event);
    return true;
}

bool GUI::manageKey(const IGUIEvent& event) {
    if (!focusWindow) return false;
    if (focusWindow->focused) return focusWindow->manageKey(event);
    // It lost the focus on its own, for example by being hidden.
    focusWindow = nullptr;
    return false;
}

IWindowGL* GUI::changeFocus(IWindowGL* window) {
    IWindowGL* previous = focusWindow;
    // A focus window that was hidden meanwhile has lost its focus and may take it again.
    if (window == focusWindow && (!window || window->focused)) return previous;
    if (!window) {
        clearFocus();
    } else if (window->focusable) {
        clearFocus();
        focusWindow = window;
        window->focused = true;
    }
    return previous;
}

}  // namespace velmur
