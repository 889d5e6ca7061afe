// Termination signals close the editor as its close button does: the release runs, the log gets
// its end line, the exit code is 0, and a save under way is finished whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/EditorSession.h"
#include "exchange/VoxTestSupport.h"

namespace velmur::test {

namespace {

// The program run as a command, without a display; its exit code, and in out all it printed.
int runCommand(const std::string& arguments, std::string& out) {
    const std::string command =
        "env -u DISPLAY '" + std::string(VELMUR_ADDSHAPE_PATH) + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    out.clear();
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until a file of that name is created in the watched directory; false after the deadline.
bool waitForCreation(int watch, const std::string& name) {
    const auto deadline = Clock::now() + editorDeadline;
    alignas(inotify_event) char events[4096];
    while (Clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) continue;
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && name == event->name) return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

}  // namespace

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

// F3 on a large building, and SIGTERM while the save is being written: the save is finished
// before the editor ends, and the file it leaves loads whole.
TEST(EditorSignals, ASignalWhileALargeSaveIsWrittenLeavesAFileThatLoadsWhole) {
    EditorSession editor;
    const std::string vox = editor.dataDir() + "block.vox", file = editor.dataDir() + "block.sav";
    // A solid block of 64 × 64 × 32 cubes: some 8 MB of save.
    const int sides[3] = {64, 64, 32};
    std::vector<std::array<uint8_t, 4>> voxels;
    for (int x = 0; x < sides[0]; ++x)
        for (int y = 0; y < sides[1]; ++y)
            for (int z = 0; z < sides[2]; ++z)
                voxels.push_back(
                    {uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(1 + (x + y + z) % 3)});
    const VoxBytes::Bytes bytes =
        VoxBytes::file({VoxBytes::size(sides[0], sides[1], sides[2]), VoxBytes::xyzi(voxels)});
    std::ofstream(vox, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string out;
    ASSERT_EQ(runCommand("--import-vox '" + vox + "' '" + file + "'", out), 0) << out;
    struct stat imported {};
    ASSERT_EQ(stat(file.c_str(), &imported), 0);

    ASSERT_TRUE(editor.start({file})) << editor.console();
    // The editor is stopped the moment the save's temporary file appears; should the save be
    // over by then (it takes some tens of milliseconds), it goes on and saves again.
    const std::string temporary = file + ".tmp";
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, editor.dataDir().c_str(), IN_CREATE), 0);
    bool writing = false;
    for (int attempt = 0; attempt < 10 && !writing; ++attempt) {
        ASSERT_TRUE(editor.key("F3"));
        ASSERT_TRUE(waitForCreation(watch, "block.sav.tmp")) << "no save began";
        ASSERT_TRUE(editor.stop());
        writing = fileExists(temporary);
        if (!writing) {
            ASSERT_TRUE(editor.resume());
        }
    }
    ::close(watch);
    ASSERT_TRUE(writing) << "every save was over before the editor stopped";
    // The signal comes while the save is being written.
    ASSERT_TRUE(editor.signal(SIGTERM));
    ASSERT_TRUE(editor.resume());
    EXPECT_EQ(editor.waitExit(), 0) << editor.console();
    EXPECT_EQ(editor.countLog("[information] end requested by signal " + std::to_string(SIGTERM)),
              1);
    EXPECT_FALSE(fileExists(temporary));
    struct stat saved {};
    ASSERT_EQ(stat(file.c_str(), &saved), 0);
    EXPECT_NE(saved.st_ino, imported.st_ino) << "the save did not replace the file";
    const std::string back = editor.dataDir() + "back.vox";
    ASSERT_EQ(runCommand("--export-vox '" + file + "' '" + back + "'", out), 0) << out;
    EXPECT_EQ(out, "wrote " + back + ": " + std::to_string(voxels.size()) + " voxels in 1 model\n");
}

}  // namespace velmur::test
