#pragma once

#include "core/Object.h"

namespace velmur {

// An input event as the GUI sees it: cursor position, GLFW action, button, key and modifiers.
class IGUIEvent : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    IGUIEvent() = default;
    // A mouse event.
    IGUIEvent(int x, int y, int action, int button, int modifier);
    // A key event.
    IGUIEvent(int key, int scanCode, int action, int modifier);

    void dump() const override;

    int x = 0;
    int y = 0;
    int modifier = 0;
    int action = 0;
    int button = 0;
    int key = 0;
    int scanCode = 0;
};

}  // namespace velmur
