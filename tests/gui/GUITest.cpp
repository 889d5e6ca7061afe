/*
 * Checks how GUI routes cursor moves, clicks and keys to its windows, and how it tracks the window
 * under the cursor and the window with the focus. ProbeWindow overrides the IWindowGL handlers to
 * append a labelled entry to a log shared by every window of a test, so a test can compare the
 * exact sequence of calls. Its key and update handlers still call the base. The Routing fixture
 * builds visible windows with add and empties the log with take between steps; the last test turns
 * on verbose output and compares the messages printed.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/IGUIEvent.h"
#include "gui/IWindowGL.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

constexpr int keyA = 65;
constexpr int modifierShift = 1;

// A window that records what the GUI hands it, in a log shared by all windows of a test.
class ProbeWindow : public IWindowGL {
public:
    ProbeWindow(std::string label, std::vector<std::string>& calls)
        : IWindowGL(nullptr), label(std::move(label)), calls(calls) {}

    void enterCursor(const IGUIEvent&) override { calls.push_back("enter " + label); }
    void exitCursor(const IGUIEvent&) override { calls.push_back("exit " + label); }
    void moveCursor(const IGUIEvent&) override { calls.push_back("move " + label); }
    void button(const IGUIEvent&) override { calls.push_back("button " + label); }
    // Calling the base keeps its escape handling, which the escape tests rely on.
    bool manageKey(const IGUIEvent& event) override {
        calls.push_back("key " + label);
        return IWindowGL::manageKey(event);
    }
    void draw() override { calls.push_back("draw " + label); }
    void doUpdate() override {
        calls.push_back("update " + label);
        IWindowGL::doUpdate();
    }

    std::string label;
    std::vector<std::string>& calls;
};

IGUIEvent at(int x, int y) { return IGUIEvent(x, y, 1, 0, 0); }
IGUIEvent key(int code, int modifier = 0) { return IGUIEvent(code, 0, 1, modifier); }

class Routing : public ::testing::Test {
protected:
    // Position, size, focusability and visibility are set before the window is added. The order of
    // add calls decides which window wins where two overlap.
    ProbeWindow* add(const std::string& label, int x, int y, int width, int height,
                     bool focusable = true) {
        auto* window = new ProbeWindow(label, calls);
        window->setPosition(x, y);
        window->setSize(width, height);
        window->setFocusable(focusable);
        window->setVisible(true);
        gui.addWindow(window);
        return window;
    }
    // The calls since the last look.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    GUI gui;
};

// With no windows nothing is consumed, and changeFocus reports no previous focus window.
TEST_F(Routing, EmptyGUIConsumesNothing) {
    EXPECT_FALSE(gui.moveCursor(at(5, 5)));
    EXPECT_FALSE(gui.button(at(5, 5)));
    EXPECT_FALSE(gui.manageKey(key(keyA)));
    EXPECT_EQ(gui.changeFocus(nullptr), nullptr);
}

// The window starts at (10, 20) and is 30 by 40, so it covers x 10 to 40 and y 20 to 60 with both
// ends included: 41 and 61 miss. A hidden window is never hit.
TEST_F(Routing, WindowHitsIncludeBothBordersAndOnlyVisibleWindows) {
    ProbeWindow* window = add("w", 10, 20, 30, 40);
    struct Case {
        const char* name;
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {"top left corner", 10, 20, true}, {"bottom right corner", 40, 60, true},
        {"middle", 25, 40, true},          {"left of it", 9, 40, false},
        {"right of it", 41, 40, false},    {"above", 25, 19, false},
        {"below", 25, 61, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window->isIn(at(c.x, c.y)), c.inside) << "case " << c.name;
        EXPECT_EQ(gui.getIn(at(c.x, c.y)), c.inside ? window : nullptr) << "case " << c.name;
    }
    window->setVisible(false);
    EXPECT_FALSE(window->isIn(at(25, 40)));
}

// Trace: (60, 60) lies in both windows and a wins, giving only "enter a". (70, 70) stays in a,
// giving "move a". (120, 120) lies only in b, giving "exit a" then "enter b". (500, 500) leaves b
// and returns false. (501, 501) logs nothing.
TEST_F(Routing, CursorEntersMovesInAndLeavesWindows) {
    add("a", 0, 0, 100, 100);
    add("b", 50, 50, 100, 100);  // overlaps a: a, first in the list, wins there
    take();

    EXPECT_TRUE(gui.moveCursor(at(60, 60)));
    EXPECT_TRUE(gui.moveCursor(at(70, 70)));
    EXPECT_TRUE(gui.moveCursor(at(120, 120)));
    EXPECT_FALSE(gui.moveCursor(at(500, 500)));
    EXPECT_FALSE(gui.moveCursor(at(501, 501)));
    EXPECT_EQ(take(),
              (std::vector<std::string>{"enter a", "move a", "exit a", "enter b", "exit b"}));
    EXPECT_EQ(gui.getCursorWindow(), nullptr);
}

// A click on a focusable window moves the focus to it and takes it from the previous one.
TEST_F(Routing, ClicksMoveTheFocusToFocusableWindows) {
    ProbeWindow* a = add("a", 0, 0, 10, 10);
    ProbeWindow* b = add("b", 20, 0, 10, 10);
    ProbeWindow* label = add("label", 40, 0, 10, 10, false);
    take();

    EXPECT_TRUE(gui.button(at(5, 5)));
    EXPECT_EQ(gui.getFocusWindow(), a);
    EXPECT_TRUE(gui.button(at(25, 5)));
    EXPECT_EQ(gui.getFocusWindow(), b);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());

    // A window that cannot take the focus still gets its click.
    EXPECT_TRUE(gui.button(at(45, 5)));
    EXPECT_EQ(gui.getFocusWindow(), b);
    EXPECT_FALSE(label->isFocused());

    // A click beside every window takes the focus away.
    EXPECT_FALSE(gui.button(at(15, 5)));
    EXPECT_EQ(gui.getFocusWindow(), nullptr);
    EXPECT_FALSE(b->isFocused());
    EXPECT_EQ(take(), (std::vector<std::string>{"button a", "button b", "button label"}));
}

// Without a focus window a key reaches no window. Once a has the focus, the key reaches a, yet
// manageKey still returns false.
TEST_F(Routing, KeysGoToTheFocusWindowAndAreNotConsumed) {
    ProbeWindow* a = add("a", 0, 0, 10, 10);
    add("b", 20, 0, 10, 10);
    take();
    EXPECT_FALSE(gui.manageKey(key(keyA)));
    EXPECT_EQ(gui.changeFocus(a), nullptr);
    EXPECT_FALSE(gui.manageKey(key(keyA)));
    EXPECT_EQ(take(), std::vector<std::string>{"key a"});
}

// Each case starts from a fresh single window that has the focus. Only plain escape on a window
// set to close on escape hides it and removes the focus.
TEST_F(Routing, EscapeHidesOnlyWindowsAskingForItAndOnlyWithoutModifiers) {
    struct Case {
        const char* name;
        bool closeOnEscape;
        int key;
        int modifier;
        bool hides;
    };
    const Case cases[] = {
        {"escape", true, IWindowGL::keyEscape, 0, true},
        {"escape with shift", true, IWindowGL::keyEscape, modifierShift, false},
        {"another key", true, keyA, 0, false},
        {"window that stays", false, IWindowGL::keyEscape, 0, false},
    };
    for (const Case& c : cases) {
        gui.releaseWindows();
        ProbeWindow* window = add("w", 0, 0, 10, 10);
        window->setCloseOnEscape(c.closeOnEscape);
        gui.changeFocus(window);
        EXPECT_FALSE(gui.manageKey(key(c.key, c.modifier))) << "case " << c.name;
        EXPECT_EQ(window->isVisible(), !c.hides) << "case " << c.name;
        EXPECT_EQ(window->isFocused(), !c.hides) << "case " << c.name;
        // The next key finds that the window lost the focus and does not reach it.
        take();
        EXPECT_FALSE(gui.manageKey(key(keyA))) << "case " << c.name;
        EXPECT_EQ(gui.getFocusWindow(), c.hides ? nullptr : window) << "case " << c.name;
        EXPECT_EQ(take().size(), c.hides ? 0u : 1u) << "case " << c.name;
    }
}

// After escape hides the window, showing it again does not restore the focus; a click does, and
// keys then reach the window again.
TEST_F(Routing, AWindowShownAgainTakesTheFocusOnAClick) {
    ProbeWindow* window = add("w", 0, 0, 10, 10);
    window->setCloseOnEscape(true);
    gui.changeFocus(window);
    EXPECT_FALSE(gui.manageKey(key(IWindowGL::keyEscape)));
    window->setVisible(true);
    EXPECT_TRUE(gui.button(at(5, 5)));
    EXPECT_TRUE(window->isFocused());
    take();
    EXPECT_FALSE(gui.manageKey(key(keyA)));
    EXPECT_EQ(take(), std::vector<std::string>{"key w"});
}

// changeFocus returns the previous focus window, even when asked for the window that already has
// it. Asking for a non-focusable window leaves the focus where it was, and nullptr clears it.
TEST_F(Routing, ChangeFocusReturnsTheWindowThatHadIt) {
    ProbeWindow* a = add("a", 0, 0, 10, 10);
    ProbeWindow* b = add("b", 20, 0, 10, 10);
    ProbeWindow* fixed = add("fixed", 40, 0, 10, 10, false);
    EXPECT_EQ(gui.changeFocus(a), nullptr);
    EXPECT_EQ(gui.changeFocus(a), a);
    EXPECT_EQ(gui.changeFocus(fixed), a);
    EXPECT_EQ(gui.getFocusWindow(), a);
    EXPECT_EQ(gui.changeFocus(b), a);
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(gui.changeFocus(nullptr), b);
    EXPECT_EQ(gui.getFocusWindow(), nullptr);
    EXPECT_FALSE(b->isFocused());
}

// Windows are drawn in the order they were added. releaseWindows empties the list and clears the
// cursor and focus windows, so later events reach nothing.
TEST_F(Routing, DrawsInOrderAndForgetsReleasedWindows) {
    add("a", 0, 0, 10, 10);
    add("b", 0, 0, 10, 10);
    take();
    gui.draw();
    EXPECT_EQ(take(), (std::vector<std::string>{"draw a", "draw b"}));

    ASSERT_TRUE(gui.moveCursor(at(5, 5)));
    ASSERT_TRUE(gui.button(at(5, 5)));
    gui.releaseWindows();
    EXPECT_TRUE(gui.getWindows().empty());
    EXPECT_EQ(gui.getCursorWindow(), nullptr);
    EXPECT_EQ(gui.getFocusWindow(), nullptr);
    EXPECT_FALSE(gui.moveCursor(at(5, 5)));
    EXPECT_FALSE(gui.manageKey(key(keyA)));
}

// Pointers are formatted the way a stream prints them, so the expected message lines can include
// window addresses.
std::string address(const void* pointer) {
    std::ostringstream text;
    text << pointer;
    return text.str();
}

// The expected order shows that each change of cursor window is announced before the enter or exit
// call it leads to, and that leaving reports a null address before the exit.
TEST(GUIMessages, VerboseWindowsAndGUIWriteTheirSteps) {
    GUI gui;
    gui.verbose = true;
    auto* window = new IWindowGL(nullptr);
    window->verbose = true;
    window->setSize(10, 10);
    window->setFocusable(true);
    window->setVisible(true);
    gui.addWindow(window);
    const std::string self = address(window);

    test::CoutCapture cap;
    EXPECT_TRUE(gui.moveCursor(at(1, 1)));
    EXPECT_TRUE(gui.moveCursor(at(2, 2)));
    EXPECT_TRUE(gui.button(at(2, 2)));
    EXPECT_FALSE(gui.manageKey(key(keyA)));
    EXPECT_FALSE(gui.moveCursor(at(50, 50)));
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                               "[Information] change cursor window: " + self,
                               "[Information] enter cursor window: " + self,
                               "[Information] move cursor window: " + self,
                               "[Information] press button window: " + self,
                               "[Information] manage key on window: " + self,
                               "[Information] change cursor window: " + address(nullptr),
                               "[Information] exit cursor window: " + self,
                           }));
}

}  // namespace
}  // namespace velmur
