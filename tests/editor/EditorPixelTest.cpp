// The picture of the real program against the picture owed by the camera and the palette
// (ScreenModel): every block of a building drawn in its colour at its cell, and the tool's marker
// at the cell a click would change.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/EditorSession.h"
#include "editor/ScreenModel.h"
#include "gui/BitmapFont.h"

namespace velmur::test {

namespace {

constexpr int farX = 60, farY = 60;  // a point of the window far from the building
constexpr double tolerance = 12.0;   // per channel, 0 … 255: lighting is computed in floats

// Shapes of the catalog by id.
enum : unsigned int { cube, wedge, corner, cylinder, smoothCylinder, sphere, post, rod, plate };

struct Comparison {
    int wrong = 0;
    std::string detail;
};

// The pixels of the screenshot that do not have their owed colour, the first few described.
Comparison compare(const Screenshot& shot, const std::vector<ScreenModel::Sample>& samples) {
    Comparison result;
    for (const ScreenModel::Sample& s : samples) {
        if (!shot.valid()) return {static_cast<int>(samples.size()), "no screenshot"};
        const unsigned char* p = &shot.rgb[3 * (static_cast<size_t>(s.y) * shot.width + s.x)];
        double worst = 0.0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(p[c] - s.colour[c]));
        if (worst <= tolerance) continue;
        if (++result.wrong <= 5) {
            std::ostringstream line;
            line << " (" << s.x << ", " << s.y << ") is " << int(p[0]) << "/" << int(p[1]) << "/"
                 << int(p[2]) << ", owed " << std::lround(s.colour[0]) << "/"
                 << std::lround(s.colour[1]) << "/" << std::lround(s.colour[2]) << ";";
            result.detail += line.str();
        }
    }
    return result;
}

// Waits for the screen to show what the model owes: every block with at least one face in
// sight (unless the marker hides it), and the marker when there is one.
// The status line: one line of text and its padding.
constexpr int statusBandHeight = BitmapFont::lineHeight - 2 + 8;

::testing::AssertionResult showsTheModel(EditorSession& editor, const ScreenModel& model,
                                         int blocks, bool marker) {
    std::vector<ScreenModel::Sample> all;
    for (int b = marker ? -1 : 0; b < blocks; ++b) {
        const std::vector<ScreenModel::Sample> seen = model.samples(b);
        // The marker may hide a block whole.
        if (seen.empty() && (b < 0 || !marker))
            return ::testing::AssertionFailure()
                   << (b < 0 ? "the marker" : "block " + std::to_string(b))
                   << " has no face in sight";
        // The status line covers the window's bottom band: what lies behind it is its test's.
        for (const ScreenModel::Sample& sample : seen)
            if (sample.y < ScreenModel::height - statusBandHeight) all.push_back(sample);
    }
    Comparison last;
    // A few frames may pass before a load or a click is drawn.
    if (waitFor([&] { return (last = compare(editor.screenshot(), all)).wrong == 0; },
                std::chrono::seconds(20)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << last.wrong << " of " << all.size() << " pixels wrong:" << last.detail;
}

// The pixel of a point of the building's frame.
void pixelOf(const ScreenModel& model, float x, float y, float z, int& px, int& py) {
    double fx = 0.0, fy = 0.0;
    model.project(Vector4D(x, y, z, 1.0f), fx, fy);
    px = static_cast<int>(std::lround(fx));
    py = static_cast<int>(std::lround(fy));
}

bool loadSave(EditorSession& editor, const std::vector<Block>& blocks) {
    const std::string text = buildingSave(blocks);
    if (text.empty()) return false;
    std::ofstream(editor.savePath(), std::ios::binary | std::ios::trunc) << text;
    const std::string line = "[Information] load name for buildingobject: ";
    const int before = editor.countLog(line);
    return editor.key("F4") && editor.waitForLog(line, before + 1);
}

}  // namespace

// Saves of known blocks, loaded by F4: each block is drawn at its cell in its palette colour,
// whatever its shape, orientation, cell sign or cluster.
TEST(EditorPixels, LoadedBuildingsShowEveryBlockInItsColour) {
    struct Scene {
        const char* name;
        std::vector<Block> blocks;
    };
    const Scene scenes[] = {
        {"the six palette colours, cells of both signs",
         {{0, 0, 0, cube, 0},
          {0, 2, 0, cube, 1},
          {0, -2, 0, cube, 2},
          {0, 0, 2, cube, 3},
          {0, 0, -2, cube, 4},
          {0, 2, 2, cube, 5}}},
        {"the nine shapes, turned",
         {{0, -2, -2, cube, 1, 0},
          {0, -2, 0, wedge, 0, 0},
          {0, -2, 2, corner, 5, 4},
          {0, 0, -2, cylinder, 3, 0},
          {0, 0, 0, smoothCylinder, 4, 17},
          {0, 0, 2, sphere, 1, 0},
          {0, 2, -2, post, 5, 0},
          {0, 2, 0, rod, 3, 0},
          {0, 2, 2, plate, 0, 9}}},
        {"neighbours across the cluster borders of x, y and z",
         {{0, 0, 0, cube, 0},
          {0, -1, 0, cube, 1},
          {0, 0, -1, cube, 5},
          {0, -1, -1, cube, 4},
          {-1, 1, 1, cube, 3}}},
        {"a row of one colour across the x border, seen end on",
         {{-1, 0, 0, cube, 0}, {0, 0, 0, cube, 0}}},
        {"far negative cells", {{-3, -1, -1, cube, 5}, {-2, 1, 1, cube, 1}, {-2, -2, 1, cube, 3}}},
    };
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ASSERT_TRUE(editor.moveTo(farX, farY));
    ScreenModel model;
    model.setPointer(farX, farY);
    for (const Scene& scene : scenes) {
        ASSERT_TRUE(loadSave(editor, scene.blocks)) << "case " << scene.name;
        model.setBlocks(scene.blocks);
        EXPECT_TRUE(showsTheModel(editor, model, static_cast<int>(scene.blocks.size()), false))
            << "case " << scene.name;
    }
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// Right-clicks on the face that looks at the eye, along -x from the first cube: with the
// pointer still there the next frame shows the new block and the marker in front of it (or, in
// removal mode, around the block now under the pointer); with the pointer away, the building
// alone.
TEST(EditorPixels, ClicksShowTheNewBlockAndRemovalsWhatLiesBehind) {
    struct Step {
        const char* name;
        const char* key;  // pressed before the click, or null
        int nearest;      // x of the nearest block on the row from (0, 0, 0) down to it, after
        bool removal;
    };
    const Step steps[] = {
        {"a block across the cluster border", nullptr, -1, false},
        {"a second one in front of it", nullptr, -2, false},
        {"a third one", nullptr, -3, false},
        {"removal shows the block behind", "Delete", -2, true},
        {"and the next one", nullptr, -1, true},
        {"adding again", "Insert", -2, false},
    };
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ScreenModel model;
    int nearest = 0;
    for (const Step& step : steps) {
        if (step.key) {
            ASSERT_TRUE(editor.key(step.key)) << "case " << step.name;
        }
        // The centre of the x face of the nearest block, the one that looks at the eye.
        int x = 0, y = 0;
        pixelOf(model, static_cast<float>(nearest), 0.5f, 0.5f, x, y);
        ASSERT_TRUE(editor.moveTo(x, y)) << "case " << step.name;
        ASSERT_TRUE(editor.click(3)) << "case " << step.name;
        nearest = step.nearest;
        std::vector<Block> row;
        for (int i = 0; i >= nearest; --i) row.push_back({i, 0, 0, cube, 0});
        model.setBlocks(row);
        model.setPointer(x, y);
        model.setMarker({step.removal ? nearest : nearest - 1, 0, 0, cube, 0}, step.removal);
        EXPECT_TRUE(showsTheModel(editor, model, static_cast<int>(row.size()), true))
            << "case " << step.name << ", pointer on the building";

        ASSERT_TRUE(editor.moveTo(farX, farY));
        model.setPointer(farX, farY);
        model.clearMarker();
        EXPECT_TRUE(showsTheModel(editor, model, static_cast<int>(row.size()), false))
            << "case " << step.name << ", pointer away";
    }
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(editor.savedVoxels(), 3);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// The marker over each face in sight of a building of three blocks: in adding mode at the cell
// in front of the face, in the material chosen; in removal mode, enlarged, at the picked block.
TEST(EditorPixels, MarkerShowsTheCellAClickWouldChange) {
    const std::vector<Block> building = {
        {0, 0, 0, cube, 0}, {0, 1, 0, cube, 1}, {0, 0, -1, cube, 2}};
    struct Case {
        const char* name;
        const char* key;  // pressed first, or null
        float at[3];      // the point of the building's frame under the pointer
        Block marker;
        bool removal;
    };
    const Case cases[] = {
        {"adding, on the x face", nullptr, {0.0f, 0.5f, 0.5f}, {-1, 0, 0, cube, 0}, false},
        {"adding in material 1", "KP_8", {0.0f, 1.5f, 0.5f}, {-1, 1, 0, cube, 1}, false},
        {"removal", "Delete", {0.0f, 0.5f, -0.5f}, {0, 0, -1, cube, 0}, true},
        {"removal of another block", nullptr, {0.0f, 1.5f, 0.5f}, {0, 1, 0, cube, 0}, true},
    };
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ASSERT_TRUE(editor.moveTo(farX, farY));
    ASSERT_TRUE(loadSave(editor, building));
    ScreenModel model;
    model.setBlocks(building);
    model.setPointer(farX, farY);
    EXPECT_TRUE(showsTheModel(editor, model, 3, false)) << "no marker before any pick";
    for (const Case& c : cases) {
        if (c.key) {
            ASSERT_TRUE(editor.key(c.key)) << "case " << c.name;
        }
        int x = 0, y = 0;
        pixelOf(model, c.at[0], c.at[1], c.at[2], x, y);
        ASSERT_TRUE(editor.moveTo(x, y)) << "case " << c.name;
        model.setPointer(x, y);
        model.setMarker(c.marker, c.removal);
        EXPECT_TRUE(showsTheModel(editor, model, 3, true)) << "case " << c.name;

        // Away from the building the marker is not drawn, over the building or elsewhere.
        ASSERT_TRUE(editor.moveTo(farX, farY)) << "case " << c.name;
        model.setPointer(farX, farY);
        model.clearMarker();
        EXPECT_TRUE(showsTheModel(editor, model, 3, false)) << "case " << c.name << ", away";
    }
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

}  // namespace velmur::test
