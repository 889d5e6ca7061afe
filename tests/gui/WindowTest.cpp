/*
 * Tests that a GL window recomputes its layout only while it is visible and something has changed,
 * and that GUI events fill their fields and dump as text. CountingWindow counts each layout pass
 * and then runs the base pass. A change made while the window is hidden is held back, and showing
 * the window applies it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/IGUIEvent.h"
#include "gui/IWindowGL.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

class CountingWindow : public IWindowGL {
public:
    CountingWindow() : IWindowGL(nullptr) {}
    void doUpdate() override {
        ++updates;
        // The base pass runs after the count, and the getNeedUpdate checks below depend on it
        // clearing the flag.
        IWindowGL::doUpdate();
    }
    int updates = 0;
};

TEST(Window, LayoutIsRecomputedOnlyWhileVisible) {
    CountingWindow window;
    EXPECT_TRUE(window.getNeedUpdate());
    // At construction the flag is already set, so the first showing performs exactly one pass.
    window.update();  // hidden: waits until shown
    EXPECT_EQ(window.updates, 0);
    window.setVisible(true);
    EXPECT_EQ(window.updates, 1);
    EXPECT_FALSE(window.getNeedUpdate());
    window.setVisible(true);  // nothing changed since
    EXPECT_EQ(window.updates, 1);

    window.setPosition(3, 4);
    EXPECT_TRUE(window.getNeedUpdate());
    window.update();
    EXPECT_EQ(window.updates, 2);

    window.setVisible(false);
    // The size changes while the window is hidden, so update does nothing until setVisible(true)
    // applies it.
    window.setSize(5, 6);
    window.update();
    EXPECT_EQ(window.updates, 2);
    window.setVisible(true);
    EXPECT_EQ(window.updates, 3);
    // Position (3, 4) and size (5, 6) both survive the deferred pass, so 3 + 4 + 5 + 6 = 18.
    EXPECT_EQ(window.getX() + window.getY() + window.getWidth() + window.getHeight(), 18);
}

TEST(GUIEvent, ConstructorsFillTheirFieldsAndDumpWritesThreeLines) {
    // The five-argument constructor takes x, y, action, button and modifier, and leaves key and
    // scanCode at zero.
    const IGUIEvent mouse(12, 34, 1, 2, 4);
    EXPECT_EQ(std::vector<int>({mouse.x, mouse.y, mouse.action, mouse.button, mouse.modifier,
                                mouse.key, mouse.scanCode}),
              std::vector<int>({12, 34, 1, 2, 4, 0, 0}));
    // The four-argument constructor takes key, scanCode, action and modifier, and leaves x, y and
    // button at zero.
    const IGUIEvent keyEvent(256, 9, 2, 1);
    EXPECT_EQ(std::vector<int>({keyEvent.x, keyEvent.y, keyEvent.action, keyEvent.button,
                                keyEvent.modifier, keyEvent.key, keyEvent.scanCode}),
              std::vector<int>({0, 0, 2, 0, 1, 256, 9}));

    test::CoutCapture cap;
    keyEvent.dump();
    // The last two lines each begin with a space.
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"X: 0 Y: 0", " key: 256 scan code: 9",
                                                     " action: 2 modifier: 1"}));
    EXPECT_STREQ(keyEvent.getInstanceClassName(), "IGUIEvent");
}

}  // namespace
}  // namespace velmur
