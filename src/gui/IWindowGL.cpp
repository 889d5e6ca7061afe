/*
 * Gives windows default behaviour: a rectangle that takes events while visible, an update that is
 * deferred while hidden, focus that hiding removes, and event handlers that only log.
 */
#include "gui/IWindowGL.h"

#include <iostream>

#include "gui/IGUIEvent.h"

namespace velmur {

const char* IWindowGL::className = "IWindowGL";

IWindowGL::IWindowGL(IScreenGL* screen) : screen(screen) {}

// The default update only clears the flag; position and size changes set it again.
void IWindowGL::doUpdate() { needUpdate = false; }

void IWindowGL::setPosition(int newX, int newY) {
    x = newX;
    y = newY;
    needUpdate = true;
}

void IWindowGL::setSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    needUpdate = true;
}

void IWindowGL::setParent(IWindowGL* newParent) { parent = newParent; }

void IWindowGL::setScreen(IScreenGL* newScreen) { screen = newScreen; }

void IWindowGL::setInteractor(IInteractor* newInteractor) { interactor = newInteractor; }

void IWindowGL::draw() {}

void IWindowGL::setVisible(bool value) {
    visible = value;
    // Hiding drops the focus, which GUI::manageKey notices later. Showing runs any update that was
    // deferred while the window was hidden.
    if (!visible)
        focused = false;
    else if (needUpdate)
        doUpdate();
}

void IWindowGL::enterCursor(const IGUIEvent&) {
    if (verbose) std::cout << "[Information] enter cursor window: " << this << std::endl;
}

void IWindowGL::exitCursor(const IGUIEvent&) {
    if (verbose) std::cout << "[Information] exit cursor window: " << this << std::endl;
}

void IWindowGL::moveCursor(const IGUIEvent&) {
    if (verbose) std::cout << "[Information] move cursor window: " << this << std::endl;
}

void IWindowGL::button(const IGUIEvent&) {
    if (verbose) std::cout << "[Information] press button window: " << this << std::endl;
}

bool IWindowGL::manageKey(const IGUIEvent& event) {
    if (verbose) std::cout << "[Information] manage key on window: " << this << std::endl;
    // Escape with no modifiers hides a window that allows it, but the key is still reported as not
    // consumed.
    if (event.key == keyEscape && closeOnEscape && event.modifier == 0) setVisible(false);
    return false;
}

void IWindowGL::update() {
    if (!visible)
        needUpdate = true;
    else
        doUpdate();
}

bool IWindowGL::isIn(const IGUIEvent& event) const {
    // The edges are inclusive. At x = 10 with width 100, event x values from 10 to 110 hit, which
    // is 101 columns.
    return visible && x <= event.x && event.x <= x + width && y <= event.y && event.y <= y + height;
}

}  // namespace velmur
