#pragma once

#include <vector>

#include "core/Object.h"

namespace velmur {

class IGUIEvent;
class IWindowGL;

// The windows laid over the scene. It sees every input event before the scene does and says
// whether a window took it: the first visible window under the cursor gets cursor and button
// events, the window with the keyboard focus gets keys.
class GUI : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    GUI() = default;
    GUI(const GUI&) = delete;
    GUI& operator=(const GUI&) = delete;
    ~GUI() override;

    // The GUI owns the window.
    void addWindow(IWindowGL* window);
    void releaseWindows();
    void draw();

    IWindowGL* getIn(const IGUIEvent& event) const;
    // Each returns true when a window consumed the event.
    bool moveCursor(const IGUIEvent& event);
    bool button(const IGUIEvent& event);
    bool manageKey(const IGUIEvent& event);
    // Returns the window that had the focus before.
    IWindowGL* changeFocus(IWindowGL* window);

    const std::vector<IWindowGL*>& getWindows() const { return windows; }
    IWindowGL* getCursorWindow() const { return cursorWindow; }
    IWindowGL* getFocusWindow() const { return focusWindow; }

private:
    void clearFocus();

    std::vector<IWindowGL*> windows;
    IWindowGL* cursorWindow = nullptr;
    IWindowGL* focusWindow = nullptr;
};

}  // namespace velmur
