#pragma once

#include "core/Object.h"

namespace velmur {

class IGUIEvent;
class IInteractor;
class IScreenGL;

// Base of the rectangular windows drawn over the scene. The base class draws nothing; it keeps
// the geometry, visibility and focus state that the GUI routes events by.
class IWindowGL : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // GLFW_KEY_ESCAPE.
    static constexpr int keyEscape = 256;

    explicit IWindowGL(IScreenGL* screen);
    IWindowGL(const IWindowGL&) = delete;
    IWindowGL& operator=(const IWindowGL&) = delete;

    virtual void doUpdate();
    virtual void setPosition(int x, int y);
    virtual void setSize(int width, int height);
    virtual void setParent(IWindowGL* parent);
    virtual void setScreen(IScreenGL* screen);
    virtual void setInteractor(IInteractor* interactor);
    virtual void draw();
    virtual void setVisible(bool visible);
    virtual void enterCursor(const IGUIEvent& event);
    virtual void exitCursor(const IGUIEvent& event);
    virtual void moveCursor(const IGUIEvent& event);
    virtual void button(const IGUIEvent& event);
    // Returns whether the key was consumed; the base window never consumes it.
    virtual bool manageKey(const IGUIEvent& event);

    void update();
    // Both borders count as inside.
    bool isIn(const IGUIEvent& event) const;

    int getX() const { return x; }
    int getY() const { return y; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    IScreenGL* getScreen() const { return screen; }
    IWindowGL* getParent() const { return parent; }
    IInteractor* getInteractor() const { return interactor; }
    bool isVisible() const { return visible; }
    bool getNeedUpdate() const { return needUpdate; }
    bool isFocused() const { return focused; }
    bool isFocusable() const { return focusable; }
    void setFocusable(bool value) { focusable = value; }
    bool getCloseOnEscape() const { return closeOnEscape; }
    void setCloseOnEscape(bool value) { closeOnEscape = value; }

protected:
    IScreenGL* screen;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    IWindowGL* parent = nullptr;
    IInteractor* interactor = nullptr;
    bool visible = false;
    bool needUpdate = true;
    bool focused = false;
    bool focusable = false;
    bool closeOnEscape = false;

private:
    // The GUI moves the keyboard focus between its windows.
    friend class GUI;
};

}  // namespace velmur
