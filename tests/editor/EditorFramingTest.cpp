// F and the opening of a building frame it: the real program shows a building far larger than
// the start view, whichever way the view looks, and a building of one cube opens as it always
// did.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editor/EditorSession.h"
#include "editor/ScreenModel.h"

namespace velmur::test {

namespace {

constexpr int farX = 60, farY = 60;  // a point of the window far from the first cube
constexpr double tolerance = 12.0;   // per channel: lighting is computed in floats
const std::string framed = "[Information] building framed";

// The twelve edges of a box of 400 cells, with a solid core of 24 cells about its centre: the
// box reaches far beyond the start view and its far plane, and the ray through the middle of a
// framed view meets the core.
const char* const bigBuilding = R"(
local n = 399
for _, a in ipairs({0, n}) do
  for _, b in ipairs({0, n}) do
    building:fill(0, a, b, n, a, b, "cube", 0, 0)
    building:fill(a, 0, b, a, n, b, "cube", 0, 0)
    building:fill(a, b, 0, a, b, n, "cube", 0, 0)
  end
end
building:fill(188, 188, 188, 211, 211, 211, "cube", 0, 0)
)";

// Framing puts the centre of the building's box on the line of sight: the middle of the window.
bool middleShowsTheBuilding(const EditorSession& editor) {
    const Screenshot shot = editor.screenshot();
    return shot.valid() && shot.distance(ScreenModel::width / 2, ScreenModel::height / 2, clearRed,
                                         clearGreen, clearBlue) > tolerance;
}

bool waitForMiddle(const EditorSession& editor, bool building) {
    return waitFor([&] { return middleShowsTheBuilding(editor) == building; },
                   std::chrono::seconds(20));
}

}  // namespace

// Opened, the building is framed; turned away from it, F (and neither Ctrl+F nor Alt+F) brings
// it back in the middle of the window, and so does F4, which loads it again.
TEST(EditorFraming, ABuildingLargerThanTheViewIsFramedAtOpeningByFAndByF4) {
    EditorSession editor;
    const std::string script = editor.rootDir() + "big.lua";
    const std::string file = editor.rootDir() + "big.sav";
    std::ofstream(script) << bigBuilding;
    ASSERT_EQ(std::system(("'" + std::string(VELMUR_ADDSHAPE_PATH) + "' --script '" + script +
                           "' '" + file + "' >/dev/null")
                              .c_str()),
              0);
    ASSERT_TRUE(editor.start({file})) << editor.console();
    ASSERT_TRUE(editor.moveTo(farX, farY));
    EXPECT_TRUE(editor.waitForLog(framed));
    EXPECT_TRUE(waitForMiddle(editor, true)) << "at opening";

    struct Step {
        const char* name;
        std::vector<std::string> keys;
        int framings;  // lines of the log that tell a framing, after the keys
    };
    const Step steps[] = {
        {"F", {"ctrl+f", "alt+f", "f"}, 2},
        {"F4", {"F4"}, 3},
    };
    for (const Step& step : steps) {
        // A turn of one radian puts the whole building out of sight: it filled less than the
        // view's half-width of half a radian.
        for (int turn = 0; turn < 10; ++turn) ASSERT_TRUE(editor.key("Right"));
        EXPECT_TRUE(waitForMiddle(editor, false)) << "case " << step.name << ", turned away";
        for (const std::string& key : step.keys) ASSERT_TRUE(editor.key(key));
        ASSERT_TRUE(editor.waitForLog(framed, step.framings)) << "case " << step.name;
        EXPECT_EQ(editor.countLog(framed), step.framings) << "case " << step.name;
        EXPECT_TRUE(waitForMiddle(editor, true)) << "case " << step.name;
    }
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// The first cube, without FILE or from a FILE holding it alone, is drawn where the start view
// puts it, and no framing moves that view.
TEST(EditorFraming, OneCubeOpensAsItAlwaysDid) {
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}});
    model.setPointer(farX, farY);
    const std::vector<ScreenModel::Sample> samples = model.samples(0);
    ASSERT_FALSE(samples.empty());
    for (const bool withFile : {false, true}) {
        EditorSession editor;
        std::vector<std::string> arguments;
        if (withFile) {
            arguments.push_back(editor.rootDir() + "one.sav");
            std::ofstream(arguments.back()) << buildingSave({{0, 0, 0, 0, 0}});
        }
        ASSERT_TRUE(editor.start(arguments)) << editor.console();
        ASSERT_TRUE(editor.moveTo(farX, farY));
        int wrong = -1;
        waitFor(
            [&] {
                const Screenshot shot = editor.screenshot();
                if (!shot.valid()) return false;
                wrong = 0;
                for (const ScreenModel::Sample& s : samples)
                    if (shot.distance(s.x, s.y, int(std::lround(s.colour[0])),
                                      int(std::lround(s.colour[1])),
                                      int(std::lround(s.colour[2]))) > tolerance)
                        ++wrong;
                return wrong == 0;
            },
            std::chrono::seconds(20));
        EXPECT_EQ(wrong, 0) << (withFile ? "from FILE" : "without FILE");
        EXPECT_EQ(editor.countLog(framed), 0);
        EXPECT_EQ(editor.close(), 0) << editor.console();
    }
}

}  // namespace velmur::test

namespace velmur::test {

// Ctrl+1, Ctrl+2 and Ctrl+3 look at a column of three blocks from the top, the front and the
// side: the middle of the window shows the top block's top face, then the middle block's front
// face, then its side face, each in its own colour.
TEST(EditorFraming, CtrlOneTwoThreeLookFromTheTopTheFrontAndTheSide) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    std::ofstream(editor.savePath(), std::ios::binary | std::ios::trunc)
        << buildingSave({{0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {0, 2, 0, 0, 2}});
    ASSERT_TRUE(editor.key("F4"));
    ASSERT_TRUE(editor.waitForLog("[Information] load name for buildingobject: "));
    ASSERT_TRUE(editor.moveTo(farX, farY));
    std::vector<std::array<int, 3>> middles;
    for (const char* key : {"ctrl+1", "ctrl+2", "ctrl+3"}) {
        ASSERT_TRUE(editor.key(key));
        std::array<int, 3> middle{};
        // The view is drawn a frame or two later.
        ASSERT_TRUE(waitFor(
            [&] {
                const Screenshot shot = editor.screenshot();
                if (!shot.valid()) return false;
                const unsigned char* p =
                    &shot.rgb[3 * (static_cast<size_t>(ScreenModel::height / 2) * shot.width +
                                   ScreenModel::width / 2)];
                middle = {p[0], p[1], p[2]};
                return shot.distance(ScreenModel::width / 2, ScreenModel::height / 2, clearRed,
                                     clearGreen, clearBlue) > tolerance &&
                       (middles.empty() || middle != middles.back());
            },
            std::chrono::seconds(20)))
            << key;
        middles.push_back(middle);
    }
    EXPECT_NE(middles[0], middles[2]);
    EXPECT_EQ(editor.countLog("[Information] view from the "), 3);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

}  // namespace velmur::test
