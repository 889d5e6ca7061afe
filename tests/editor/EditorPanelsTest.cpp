// The panels by mouse in the real program: the swatches in the palette's colours, the tools,
// blocks and materials chosen by a click, clicks on a panel kept from the building, the one-shot
// eyedropper, and the file panel of Ctrl+Shift+S, Ctrl+O and Ctrl+N.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/EditorSession.h"
#include "editor/PanelLayout.h"
#include "editor/ScreenModel.h"

namespace velmur::test {

namespace {

const PanelLayout layout = PanelLayout::of(ScreenModel::width, ScreenModel::height);

int centreX(const PanelLayout::Rect& r) { return static_cast<int>(r.centreX()); }
int centreY(const PanelLayout::Rect& r) { return static_cast<int>(r.centreY()); }

::testing::AssertionResult clickOn(EditorSession& editor, const PanelLayout::Rect& r) {
    // Moved there first: the panels see the pointer before the button.
    if (editor.moveTo(centreX(r), centreY(r)) && editor.moveTo(centreX(r) + 1, centreY(r)) &&
        editor.click(1))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no click";
}

// The pixel at the rectangle's centre in the palette colour of that code, within 2 a channel.
::testing::AssertionResult showsColour(const Screenshot& shot, const PanelLayout::Rect& r,
                                       unsigned int code) {
    const Colour c = ScreenModel::palette(code);
    const int owed[3] = {static_cast<int>(std::lround(c[0] * 255.0)),
                         static_cast<int>(std::lround(c[1] * 255.0)),
                         static_cast<int>(std::lround(c[2] * 255.0))};
    const int d = shot.distance(centreX(r), centreY(r), owed[0], owed[1], owed[2]);
    if (d <= 2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << code << " is off by " << d;
}

int blocksIn(const std::string& file) { return EditorSession::voxelsIn(file); }

}  // namespace

TEST(EditorPanels, ShowThePaletteAndTakeTheClicksOverThem) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    // The next block's colour (material 0), then the three materials.
    Screenshot shot;
    const auto swatchesShown = [&] {
        shot = editor.screenshot();
        for (int i = 0; i < PanelLayout::swatchCount; ++i)
            if (!showsColour(shot, layout.swatch[i], i == 0 ? 0 : i - 1)) return false;
        return true;
    };
    ASSERT_TRUE(waitFor(swatchesShown, std::chrono::seconds(30)));
    // The cube's picture is lit in the next block's colour: a shade of it at its centre.
    {
        const Colour c = ScreenModel::palette(0);
        const unsigned char* px =
            &shot.rgb[3 * (static_cast<size_t>(centreY(layout.blockButton[0])) * shot.width +
                           centreX(layout.blockButton[0]))];
        ASSERT_GT(px[0], 20);
        EXPECT_NEAR(double(px[1]) / px[0], c[1] / c[0], 0.06);
        EXPECT_NEAR(double(px[2]) / px[0], c[2] / c[0], 0.06);
    }

    ASSERT_TRUE(clickOn(editor, layout.toolButton[1]));
    EXPECT_TRUE(editor.waitForLog("[Information] tool: box"));
    ASSERT_TRUE(clickOn(editor, layout.toolButton[0]));
    EXPECT_TRUE(editor.waitForLog("[Information] tool: single"));
    ASSERT_TRUE(clickOn(editor, layout.blockButton[2]));
    EXPECT_TRUE(editor.waitForLog("[Information] block chosen: 2"));
    ASSERT_TRUE(clickOn(editor, layout.swatch[3]));
    EXPECT_TRUE(editor.waitForLog("[Information] material chosen: 2"));
    ASSERT_TRUE(waitFor(
        [&] {
            shot = editor.screenshot();
            return showsColour(shot, layout.swatch[0], 2);
        },
        std::chrono::seconds(20)));

    // A right click on a panel adds nothing behind it.
    ASSERT_TRUE(editor.moveTo(centreX(layout.blockButton[4]), centreY(layout.blockButton[4])));
    ASSERT_TRUE(editor.click(3));
    EXPECT_EQ(editor.save() ? editor.savedVoxels() : -1, 1);

    // The eyedropper waits for a right click on a block, and that click adds nothing.
    ASSERT_TRUE(clickOn(editor, layout.toolButton[5]));
    ASSERT_TRUE(editor.waitForLog("[Information] tool: eyedropper, click a block"));
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.moveTo(cubeX + 1, cubeY));
    ASSERT_TRUE(editor.click(3));
    EXPECT_TRUE(editor.waitForLog("[Information] block taken: 0, orientation 0, material 0"));
    EXPECT_EQ(editor.save() ? editor.savedVoxels() : -1, 1);
    EXPECT_EQ(editor.close(), 0);
}

// Save as names the building's new file, Ctrl+N starts an untitled one, Ctrl+O opens the first
// again with its unsaved edit from its journal; keys typed in the panel do not reach the tools;
// another building is replaced only at the second asking.
TEST(EditorPanels, TheFilePanelSavesAsAndOpens) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    const std::string tower = editor.dataDir() + "tower.sav";

    ASSERT_TRUE(editor.key("ctrl+shift+s"));
    ASSERT_TRUE(editor.waitForLog("[Information] file panel: save as"));
    ASSERT_TRUE(editor.type("tower"));
    ASSERT_TRUE(editor.key("Return"));
    ASSERT_TRUE(waitFor([&] { return blocksIn(tower) == 1; }));
    EXPECT_TRUE(waitFor([&] { return editor.title().find("tower.sav") != std::string::npos; }));
    // "b" and "l" were typed into the name, not taken as the box and line tools.
    EXPECT_EQ(editor.countLog("[Information] tool:"), 0);

    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.moveTo(cubeX + 1, cubeY));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(waitFor([&] { return editor.title().find("tower.sav *") != std::string::npos; }));

    ASSERT_TRUE(editor.key("ctrl+n"));
    EXPECT_TRUE(
        waitFor([&] { return editor.title().find("untitled-1.sav") != std::string::npos; }));

    // Esc closes the panel and opens nothing; the keys reach the tools again.
    ASSERT_TRUE(editor.key("ctrl+o"));
    ASSERT_TRUE(editor.waitForLog("[Information] file panel: open"));
    ASSERT_TRUE(editor.key("Escape"));
    ASSERT_TRUE(editor.key("b"));
    EXPECT_TRUE(editor.waitForLog("[Information] tool: box"));

    ASSERT_TRUE(editor.key("ctrl+o"));
    ASSERT_TRUE(editor.waitForLog("[Information] file panel: open", 2));
    ASSERT_TRUE(editor.type("tower"));
    ASSERT_TRUE(editor.key("Return"));
    EXPECT_TRUE(waitFor([&] {
        return editor.title().find("tower.sav * (1 edits recovered)") != std::string::npos;
    })) << editor.title();
    ASSERT_TRUE(editor.key("ctrl+s"));
    EXPECT_TRUE(waitFor([&] { return blocksIn(tower) == 2; }));

    // Another building is replaced by a save as only when asked twice.
    const std::string other = editor.dataDir() + "other.sav";
    std::ofstream(other) << buildingSave({{0, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {2, 0, 0, 0, 1}});
    ASSERT_TRUE(editor.key("ctrl+shift+s"));
    ASSERT_TRUE(editor.waitForLog("[Information] file panel: save as", 2));
    ASSERT_TRUE(editor.type("other"));
    ASSERT_TRUE(editor.key("Return"));
    ASSERT_TRUE(editor.waitForLog("[Information] " + other + " exists: save again to replace it"));
    EXPECT_EQ(blocksIn(other), 3);
    ASSERT_TRUE(editor.key("Return"));
    EXPECT_TRUE(waitFor([&] { return blocksIn(other) == 2; }));
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0);
}

// An open that takes longer than the delay shows its progress (here a delay of 0).
namespace {

// The journal's last record of a kind, without its checksum; empty when there is none.
std::string lastRecord(const EditorSession& editor, const std::string& kind) {
    std::istringstream lines(readFile(editor.savePath() + ".journal"));
    std::string line, last;
    while (std::getline(lines, line))
        if (line.rfind(kind, 0) == 0) last = line.substr(0, line.rfind(" #"));
    return last;
}

// Every face of the block in sight has the colour the model owes it, within 12 a channel.
bool blockShown(const Screenshot& shot, const ScreenModel& model, int block) {
    const std::vector<ScreenModel::Sample> seen = model.samples(block);
    if (seen.empty() || !shot.valid()) return false;
    for (const ScreenModel::Sample& s : seen)
        if (shot.distance(s.x, s.y, int(std::lround(s.colour[0])), int(std::lround(s.colour[1])),
                          int(std::lround(s.colour[2]))) > 12)
            return false;
    return true;
}

}  // namespace

// The palette panel: 256 swatches in the building's colours; a click gives the next block one
// past the first six, and the block is drawn in it; a drag in the picker that a double click
// opens is one edit, shown live on the block, undone by Ctrl+Z and saved with the building.
TEST(EditorPanels, ThePalettePanelChoosesAndEditsAnyOfTheColours) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    Screenshot shot;
    ASSERT_TRUE(waitFor(
        [&] {
            shot = editor.screenshot();
            for (unsigned int code : {0u, 5u, 6u, 77u, 200u, 255u})
                if (!showsColour(shot, layout.paletteSwatch(int(code)), code)) return false;
            return true;
        },
        std::chrono::seconds(30)));

    ASSERT_TRUE(clickOn(editor, layout.paletteSwatch(200)));
    EXPECT_TRUE(editor.waitForLog("[Information] colour chosen: 200"));
    EXPECT_TRUE(waitFor([&] { return showsColour(editor.screenshot(), layout.swatch[0], 200); }))
        << "the next block's swatch";
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    ASSERT_TRUE(waitFor([&] { return lastRecord(editor, "add") == "add -1 0 0 0 0 200"; }))
        << lastRecord(editor, "add");
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}, {-1, 0, 0, 0, 200}});
    model.setPointer(parkX, parkY);
    EXPECT_TRUE(waitFor([&] { return blockShown(editor.screenshot(), model, 1); }))
        << "the block in colour 200";

    // A double click opens the picker; a drag across its square ends as one edit.
    const PanelLayout::Rect& swatch = layout.paletteSwatch(200);
    ASSERT_TRUE(editor.moveTo(centreX(swatch), centreY(swatch)));
    ASSERT_TRUE(editor.click(1));
    ASSERT_TRUE(editor.click(1));
    ASSERT_TRUE(editor.waitForLog("[Information] colour picker: 200"));
    const int squareX = int(layout.picker.x) + 8, squareY = int(layout.picker.y) + 29;
    ASSERT_TRUE(editor.moveTo(squareX + 30, squareY + 30));
    ASSERT_TRUE(editor.mouseDown(1));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(editor.moveTo(squareX + 30 + 15 * step, squareY + 30 + 10 * step));
    ASSERT_TRUE(editor.mouseUp(1));
    ASSERT_TRUE(editor.waitForLog("[Information] colour 200 edited"));
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    EXPECT_EQ(editor.countLog("[Information] colour 200 edited"), 1) << "one edit for the drag";
    const std::string record = lastRecord(editor, "palette");
    std::istringstream fields(record);
    std::string word;
    unsigned int code = 0;
    float r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(fields >> word >> code >> r >> g >> b >> a) << record;
    EXPECT_EQ(code, 200u);
    model.setColour(200, {r, g, b});
    EXPECT_TRUE(waitFor([&] { return blockShown(editor.screenshot(), model, 1); }))
        << "the block in the edited colour " << record;
    ASSERT_TRUE(editor.save());
    EXPECT_NE(readFile(editor.savePath()).find("BuildingPalette"), std::string::npos);

    ASSERT_TRUE(editor.key("ctrl+z"));
    model.setColour(200, ScreenModel::palette(200));
    EXPECT_TRUE(waitFor([&] { return blockShown(editor.screenshot(), model, 1); }))
        << "the block in colour 200 again after the undo";
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

TEST(EditorPanels, ALongOpenShowsItsProgress) {
    EditorSession editor;
    std::ofstream(editor.dataDir() + "config.def")
        << "<View>\n<Width>1280</Width>\n<Height>720</Height>\n<ProgressDelay>0</ProgressDelay>\n"
           "</View>\n";
    const std::string file = editor.dataDir() + "house.sav";
    std::ofstream(file) << buildingSave({{0, 0, 0, 0, 1}, {1, 0, 0, 0, 2}});
    ASSERT_TRUE(editor.start({file})) << editor.console();
    EXPECT_TRUE(editor.waitForLog("[Information] progress shown: Opening " + file));
    EXPECT_EQ(editor.close(), 0);
}

}  // namespace velmur::test
