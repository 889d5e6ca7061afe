/*
 * Builds mouse and key events for the GUI and prints them.
 */
#include "gui/IGUIEvent.h"

#include <iostream>

namespace velmur {

const char* IGUIEvent::className = "IGUIEvent";

// key and scanCode stay 0, so a mouse event never matches a key test such as the Escape check in
// IWindowGL.
IGUIEvent::IGUIEvent(int x, int y, int action, int button, int modifier)
    : x(x), y(y), modifier(modifier), action(action), button(button) {}

// Position and button stay 0 for a key event.
IGUIEvent::IGUIEvent(int key, int scanCode, int action, int modifier)
    : modifier(modifier), action(action), key(key), scanCode(scanCode) {}

void IGUIEvent::dump() const {
    std::cout << "X: " << x << " Y: " << y << std::endl;
    std::cout << " key: " << key << " scan code: " << scanCode << std::endl;
    std::cout << " action: " << action << " modifier: " << modifier << std::endl;
}

}  // namespace velmur
