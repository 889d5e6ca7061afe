// Termination signals close the editor as its close button does: the release runs, the log gets
// its end line, the exit code is 0, and a save under way is finished whole.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "editor/EditorSession.h"

namespace velmur::test {

TEST(EditorSignals, EachTerminationSignalClosesTheEditorCleanly) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        EditorSession editor;
        ASSERT_TRUE(editor.start()) << "case " << c.name << editor.console();
        ASSERT_TRUE(editor.signal(c.number)) << "case " << c.name;
        EXPECT_EQ(editor.waitExit(), 0) << "case " << c.name << editor.console();
        const std::vector<std::string> lines = editor.logLines();
        ASSERT_FALSE(lines.empty()) << "case " << c.name;
        EXPECT_EQ(lines.back(), "[information] End logging events") << "case " << c.name;
        EXPECT_EQ(
            editor.countLog("[information] end requested by signal " + std::to_string(c.number)), 1)
            << "case " << c.name;
        EXPECT_EQ(editor.countLog("[information] end of delete world"), 1) << "case " << c.name;
        EXPECT_FALSE(editor.ownLeaks()) << "case " << c.name << editor.console();
    }
}

// F3 and SIGTERM at once: the save on disk is the previous one or the new one, never a part.
TEST(EditorSignals, ASignalDuringASaveLeavesAWholeSave) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.save());
    ASSERT_EQ(editor.savedVoxels(), 2);
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.key("F3"));
    ASSERT_TRUE(editor.signal(SIGTERM));
    EXPECT_EQ(editor.waitExit(), 0) << editor.console();
    const int voxels = editor.savedVoxels();
    EXPECT_TRUE(voxels == 2 || voxels == 3) << voxels;
    EXPECT_FALSE(std::filesystem::exists(editor.savePath() + ".tmp"));
    EXPECT_EQ(editor.logLines().back(), "[information] End logging events");
}

}  // namespace velmur::test
