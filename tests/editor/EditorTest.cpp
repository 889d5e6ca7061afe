#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/EditorSession.h"

namespace velmur::test {

namespace {

constexpr int farX = 60, farY = 60;  // a point of the window far from the building
// The part of the window where the building stands.
constexpr int areaX0 = 440, areaY0 = 180, areaX1 = 1000, areaY1 = 620;

int buildingPixels(const Screenshot& shot) {
    return shot.countDifferent(areaX0, areaY0, areaX1, areaY1, clearRed, clearGreen, clearBlue, 12);
}

// A screenshot on which the building is drawn: the first cube's face is not the clear colour,
// the far corner is.
bool buildingDrawn(const Screenshot& shot) {
    return shot.valid() && shot.distance(cubeX, cubeY, clearRed, clearGreen, clearBlue) > 20 &&
           shot.distance(farX, farY, clearRed, clearGreen, clearBlue) <= 3;
}

// Right-click on the point of the first cube, the pointer then parked away from the building.
void clickCube(EditorSession& editor) {
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.moveTo(farX, farY));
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
    ASSERT_TRUE(editor.moveTo(farX, farY));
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
