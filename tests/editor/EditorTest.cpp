#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "editor/EditorSession.h"
#include "editor/ScreenModel.h"

namespace velmur::test {

namespace {

// The part of the window where the building stands.
constexpr int areaX0 = 440, areaY0 = 180, areaX1 = 1000, areaY1 = 620;

int buildingPixels(const Screenshot& shot) {
    return shot.countDifferent(areaX0, areaY0, areaX1, areaY1, clearRed, clearGreen, clearBlue, 12);
}

// A pixel far from the building that the grid leaves clear: the middle of a ground cell,
// between the lines.
std::pair<int, int> clearPoint() {
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}});
    double x = 0.0, y = 0.0;
    Colour owed;
    if (model.project(Vector4D(-3.5f, 0.0f, -1.5f, 1.0f), x, y) &&
        model.expected(int(x), int(y), owed) && owed == ScreenModel::clear())
        return {int(x), int(y)};
    return {-1, -1};
}

// A screenshot on which the building is drawn: the first cube's face is not the clear colour,
// a point far from it is.
bool buildingDrawn(const Screenshot& shot) {
    static const std::pair<int, int> far = clearPoint();
    return shot.valid() && shot.distance(cubeX, cubeY, clearRed, clearGreen, clearBlue) > 20 &&
           shot.distance(far.first, far.second, clearRed, clearGreen, clearBlue) <= 3;
}

// Right-click on the point of the first cube, the pointer then parked over a panel.
void clickCube(EditorSession& editor) {
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
}

}  // namespace

TEST(Editor, StartsDrawsTheBuildingAndClosesCleanly) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    Screenshot shot;
    EXPECT_TRUE(waitFor([&] { return buildingDrawn(shot = editor.screenshot()); }));
    EXPECT_EQ(editor.close(), 0) << editor.console();
    EXPECT_EQ(editor.console().rfind("Add shape Application\n", 0), 0u);
    EXPECT_EQ(editor.countLog("[information] End logging events"), 1);
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_FALSE(editor.ownLeaks()) << editor.console();
}

// One session, edits in turn: each row's keys, then a right-click on the cube's point, then a
// save that must hold that many voxels.
TEST(Editor, ClicksAddAndRemoveBlocksAsTheModeKeysSay) {
    struct Step {
        const char* name;
        const char* key;  // pressed before the click, or null
        int voxels;
    };
    const Step steps[] = {
        {"right-click adds a block on the cube", nullptr, 2},
        {"another click adds in front of it", nullptr, 3},
        {"Delete switches to removal", "Delete", 2},
        {"removal stays on", nullptr, 1},
        {"Insert switches back to adding", "Insert", 2},
    };
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    ASSERT_TRUE(waitFor([&] { return buildingDrawn(editor.screenshot()); }));
    int pixels = buildingPixels(editor.screenshot());
    for (const Step& step : steps) {
        if (step.key) {
            ASSERT_TRUE(editor.key(step.key)) << "case " << step.name;
        }
        clickCube(editor);
        ASSERT_TRUE(editor.save()) << "case " << step.name;
        EXPECT_EQ(editor.savedVoxels(), step.voxels) << "case " << step.name;
        if (step.key == nullptr && step.voxels == 2) {
            // The added block is drawn: the building covers more of the window than before.
            EXPECT_TRUE(waitFor([&] { return buildingPixels(editor.screenshot()) > pixels + 500; }))
                << "case " << step.name;
        }
        pixels = buildingPixels(editor.screenshot());
    }
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// The ground's grid lies under the building's lowest cells: its lines are drawn between clear
// cells, and a click on it adds a block there, beside a building and once it is emptied.
TEST(Editor, TheGroundTakesClicksBesideTheBuildingAndOnceItIsEmptied) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}});
    model.setPointer(parkX, parkY);
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    auto pixel = [&](float x, float z) {
        double px = 0.0, py = 0.0;
        model.project(Vector4D(x, 0.0f, z, 1.0f), px, py);
        return std::make_pair(int(px), int(py));
    };
    // Seen from here the lines along x are the wider ones: the line z = -3, and the middle of
    // the cell beside it.
    const auto line = pixel(7.5f, -3.0f), middle = pixel(7.5f, -2.5f);
    Colour owed;
    ASSERT_TRUE(model.nearGroundLine(line.first + 0.5, line.second + 0.5));
    ASSERT_TRUE(model.expected(middle.first, middle.second, owed));
    ASSERT_EQ(owed, ScreenModel::clear());
    int onLine = 0, besideLine = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const Screenshot shot = editor.screenshot();
            onLine = 0;
            for (int dy = -1; dy <= 1; ++dy)
                onLine = std::max(onLine, shot.distance(line.first, line.second + dy, clearRed,
                                                        clearGreen, clearBlue));
            besideLine =
                shot.distance(middle.first, middle.second, clearRed, clearGreen, clearBlue);
            return onLine > 6 && besideLine <= 3;
        },
        std::chrono::seconds(10)))
        << "the line z = -3 drawn (" << onLine << " from clear), the cell beside it clear ("
        << besideLine << ")";

    // The ground cell (5, -2) beside the cube: the block goes on it.
    const auto ground = pixel(5.5f, -1.5f);
    const std::string journal = editor.savePath() + ".journal";
    auto clickGround = [&] {
        return editor.moveTo(ground.first, ground.second) && editor.click(3) &&
               editor.moveTo(parkX, parkY);
    };
    ASSERT_TRUE(clickGround());
    EXPECT_TRUE(waitFor([&] {
        return readFile(journal).find("\nadd 5 0 -2 0 0 0 #") != std::string::npos;
    })) << readFile(journal);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(editor.savedVoxels(), 2);

    // Both blocks removed, the ground still takes the first block again.
    ASSERT_TRUE(editor.key("Delete"));
    clickCube(editor);
    ASSERT_TRUE(editor.moveTo(ground.first, ground.second - 20));
    ASSERT_TRUE(editor.moveTo(ground.first, ground.second));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.save());
    ASSERT_EQ(editor.savedVoxels(), 0);
    ASSERT_TRUE(editor.key("Insert"));
    ASSERT_TRUE(clickGround());
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(editor.savedVoxels(), 1);
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// F3 then an edit then F4: the load brings back the saved building, and saving it again writes
// the same file.
TEST(Editor, LoadBringsBackTheSavedBuilding) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    clickCube(editor);
    ASSERT_TRUE(editor.save());
    const std::string saved = readFile(editor.savePath());
    ASSERT_EQ(editor.savedVoxels(), 2);

    ASSERT_TRUE(editor.key("Delete"));
    clickCube(editor);
    ASSERT_TRUE(editor.key("F4"));
    ASSERT_TRUE(editor.waitForLog("[Information] load name for buildingobject: "));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(editor.savedVoxels(), 2);
    EXPECT_EQ(readFile(editor.savePath()), saved);
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// A save that cannot be read, then F4: the error is logged and the user's building stays.
TEST(Editor, UnreadableSaveLeavesTheBuildingAsItWas) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    clickCube(editor);
    ASSERT_TRUE(editor.save());
    const std::string whole = readFile(editor.savePath());
    ASSERT_EQ(editor.savedVoxels(), 2);

    struct Case {
        const char* name;
        std::string content;
        const char* error;
    };
    const Case cases[] = {
        {"another class first", "VoxelBuffer\n" + whole.substr(whole.find('\n') + 1),
         "[ERROR] loading objectbuilt is not of the expected class"},
        {"cut in the middle", whole.substr(0, whole.size() / 2),
         "[ERROR] loading objectbuilt failed"},
        {"voxels cut off", whole.substr(0, whole.rfind("BuildingVoxel")),
         "[ERROR] loading objectbuilt failed"},
    };
    for (const Case& c : cases) {
        std::ofstream(editor.savePath(), std::ios::binary | std::ios::trunc) << c.content;
        const int errors = editor.countLog(c.error);
        ASSERT_TRUE(editor.key("F4")) << "case " << c.name;
        EXPECT_TRUE(editor.waitForLog(c.error, errors + 1)) << "case " << c.name;
    }
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(readFile(editor.savePath()), whole);
    EXPECT_TRUE(buildingDrawn(editor.screenshot()));
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// A save that cannot be written reports the error and keeps the previous save whole.
TEST(Editor, FailedSaveKeepsThePreviousSave) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ASSERT_TRUE(editor.save());
    const std::string previous = readFile(editor.savePath());
    // The save is first written beside the old one; a directory in that place cannot be opened.
    std::filesystem::create_directory(editor.savePath() + ".tmp");
    clickCube(editor);
    ASSERT_TRUE(editor.key("F3"));
    EXPECT_TRUE(editor.waitForLog("[ERROR] unable to open save file: "));
    EXPECT_EQ(readFile(editor.savePath()), previous);
    EXPECT_EQ(editor.savedVoxels(), 1);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

}  // namespace velmur::test
