// The editor as a place to work: undo and redo keys, a file of the user's own, and edits that
// survive the program being killed, through the journal beside the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "editor/EditorSession.h"

namespace velmur::test {

namespace {

namespace fs = std::filesystem;

// A directory for the user's files, outside any editor's data directory.
class UserFiles {
public:
    // mkdtemp creates the directory and writes its unique name over the X's in pattern; dir is
    // empty when it fails.
    UserFiles() {
        char pattern[] = "/tmp/velmur-user-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
    }
    // Removes everything the editor wrote there as well, such as journals and .unreadable copies.
    ~UserFiles() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// Right-click on the first cube's face: one block more in front of it.
void addBlock(EditorSession& editor) {
    // Each call adds one block, so after the start's single cube, two calls give 3 blocks.
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.click(3));
}

// How a compact building file begins.
const std::string compactMagic("VELMUR\x1a\n", 8);

// The blocks of a save, text or compact (read through the program's --convert).
int blocksIn(const std::string& fileName) {
    // rfind with position 0 is a starts-with test. A text save is counted directly. A compact file
    // is first converted to text through the program and then counted; the result is -1 when the
    // conversion fails.
    if (readFile(fileName).rfind(compactMagic, 0) != 0) return EditorSession::voxelsIn(fileName);
    const std::string text = fileName + ".sav";
    const std::string command = "'" + std::string(VELMUR_ADDSHAPE_PATH) + "' --convert '" +
                                fileName + "' '" + text + "' >/dev/null";
    return std::system(command.c_str()) == 0 ? EditorSession::voxelsIn(text) : -1;
}

// F3, then the blocks of the named file as it was written.
int saveAndCount(EditorSession& editor, const std::string& fileName) {
    // The count is taken before F3, and the wait is for one more line than that, so a line from an
    // earlier save does not count.
    const std::string line = "[Information] save name for buildingobject: ";
    const int before = editor.countLog(line);
    // The old file is removed so that the wait below sees the file this save writes, not the
    // earlier one; -1 is returned on any timeout.
    fs::remove(fileName);
    if (!editor.key("F3") || !editor.waitForLog(line, before + 1) ||
        !waitFor([&] { return fileExists(fileName); }))
        return -1;
    return blocksIn(fileName);
}

}  // namespace

TEST(EditorSession, UndoAndRedoKeysAndTheUnsavedMark) {
    UserFiles files;
    const std::string file = files.path("house.sav");
    EditorSession editor;
    ASSERT_TRUE(editor.start({file})) << editor.console();
    EXPECT_EQ(editor.countLog("[Information] new building, written at the first save: " + file), 1);
    EXPECT_TRUE(waitFor([&] { return editor.title() == "Test Add Shape - house.sav"; }))
        << editor.title();
    addBlock(editor);
    addBlock(editor);
    EXPECT_TRUE(waitFor([&] { return editor.title() == "Test Add Shape - house.sav *"; }))
        << editor.title();

    const struct {
        const char* keys;
        int voxels;
    } steps[] = {{"ctrl+z", 2}, {"ctrl+z", 1}, {"ctrl+z", 1}, {"ctrl+y", 2}, {"ctrl+shift+z", 3}};
    for (const auto& step : steps) {
        ASSERT_TRUE(editor.key(step.keys));
        EXPECT_EQ(saveAndCount(editor, file), step.voxels) << step.keys;
    }
    EXPECT_TRUE(waitFor([&] { return editor.title() == "Test Add Shape - house.sav"; }))
        << "saved: no mark; " << editor.title();
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
    EXPECT_FALSE(fs::exists(file + ".journal")) << "nothing unsaved: no journal left";
}

// A building kept in a compact file: started there, edited, saved compact, opened again with
// every block and edited on.
TEST(EditorSession, ACompactFileIsOpenedEditedAndSavedCompact) {
    UserFiles files;
    const std::string file = files.path("large.velmur");
    {
        EditorSession editor;
        ASSERT_TRUE(editor.start({file})) << editor.console();
        addBlock(editor);
        EXPECT_EQ(saveAndCount(editor, file), 2);
        // The first 8 bytes of the written file must be the compact header, so the save kept the
        // compact format.
        EXPECT_EQ(readFile(file).substr(0, 8), compactMagic);
        EXPECT_EQ(editor.close(), 0) << editor.console();
    }
    EditorSession editor;
    ASSERT_TRUE(editor.start({file})) << editor.console();
    EXPECT_TRUE(waitFor([&] { return editor.title() == "Test Add Shape - large.velmur"; }))
        << editor.title();
    addBlock(editor);
    EXPECT_EQ(saveAndCount(editor, file), 3);
    EXPECT_EQ(readFile(file).substr(0, 8), compactMagic);
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// Edits, then SIGKILL: the next start finds them in the journal; with its last record cut in
// half, all but that one.
TEST(EditorSession, EditsSurviveAKillThroughTheJournal) {
    const struct {
        const char* name;
        bool cutLastRecord;
        int recovered;
    } cases[] = {{"whole journal", false, 2}, {"last record cut in half", true, 1}};
    for (const auto& c : cases) {
        UserFiles files;
        const std::string file = files.path("tower.sav");
        {
            EditorSession editor;
            ASSERT_TRUE(editor.start({file})) << editor.console();
            // The file on disk holds the single first cube; the two edits after it live only in
            // the journal.
            ASSERT_EQ(saveAndCount(editor, file), 1) << "case " << c.name;
            addBlock(editor);
            addBlock(editor);
            ASSERT_TRUE(waitFor([&] {
                return EditorSession::voxelsIn(file) == 1 && fs::exists(file + ".journal");
            }));
            sleep(2);  // past the journal's once-a-second sync
            ASSERT_TRUE(editor.signal(SIGKILL));
            // waitExit gives -1 for a process ended by a signal.
            EXPECT_EQ(editor.waitExit(), -1) << "case " << c.name;
        }
        if (c.cutLastRecord) {
            const std::string journal = readFile(file + ".journal");
            // The journal ends in '\n', so searching from size − 2 skips that newline and finds
            // the end of the record before the last one. For "a\nbb\n" (size 5), rfind gives 1 and
            // last = 2; the cut keeps 2 + 3 / 2 = 3 bytes, giving "a\nb".
            const size_t last = journal.rfind('\n', journal.size() - 2) + 1;
            fs::resize_file(file + ".journal", last + (journal.size() - last) / 2);
        }
        EditorSession editor;
        ASSERT_TRUE(editor.start({file})) << editor.console();
        EXPECT_EQ(editor.countLog("[Information] recovered " + std::to_string(c.recovered) +
                                  " edit(s) from the journal: " + file + ".journal"),
                  1)
            << "case " << c.name;
        EXPECT_TRUE(waitFor([&] {
            return editor.title() == "Test Add Shape - tower.sav * (" +
                                         std::to_string(c.recovered) + " edits recovered)";
        })) << "case "
            << c.name << ": " << editor.title();
        // The saved count is the first cube plus whatever was recovered.
        EXPECT_EQ(saveAndCount(editor, file), 1 + c.recovered) << "case " << c.name;
        EXPECT_EQ(editor.close(), 0) << "case " << c.name << editor.console();
    }
}

// Edits left unsaved when the window is closed or the program is asked to end: the journal is
// kept, and the next start replays it over the file.
TEST(EditorSession, UnsavedEditsAtAnOrderlyEndAreRecoveredAtTheNextStart) {
    const struct {
        const char* name;
        // Each way of ending returns the exit code; the SIGTERM case gives -1 when the signal
        // cannot be sent.
        std::function<int(EditorSession&)> end;
    } cases[] = {
        {"window closed", [](EditorSession& editor) { return editor.close(); }},
        {"SIGTERM",
         [](EditorSession& editor) { return editor.signal(SIGTERM) ? editor.waitExit() : -1; }},
    };
    for (const auto& c : cases) {
        UserFiles files;
        const std::string file = files.path("shed.sav");
        {
            EditorSession editor;
            ASSERT_TRUE(editor.start({file})) << editor.console();
            ASSERT_EQ(saveAndCount(editor, file), 1) << "case " << c.name;
            addBlock(editor);
            addBlock(editor);
            ASSERT_TRUE(waitFor([&] { return editor.title() == "Test Add Shape - shed.sav *"; }))
                << "case " << c.name << ": " << editor.title();
            EXPECT_EQ(c.end(editor), 0) << "case " << c.name << editor.console();
        }
        EXPECT_EQ(EditorSession::voxelsIn(file), 1) << "case " << c.name << ": nothing saved";
        ASSERT_TRUE(fs::exists(file + ".journal")) << "case " << c.name;
        EditorSession editor;
        ASSERT_TRUE(editor.start({file})) << editor.console();
        EXPECT_EQ(editor.countLog("[Information] recovered 2 edit(s) from the journal: " + file +
                                  ".journal"),
                  1)
            << "case " << c.name;
        EXPECT_TRUE(waitFor([&] {
            return editor.title() == "Test Add Shape - shed.sav * (2 edits recovered)";
        })) << "case "
            << c.name << ": " << editor.title();
        // The first cube plus the two recovered edits.
        EXPECT_EQ(saveAndCount(editor, file), 3) << "case " << c.name;
        EXPECT_EQ(editor.close(), 0) << "case " << c.name << editor.console();
        EXPECT_FALSE(fs::exists(file + ".journal")) << "case " << c.name << ": all saved";
    }
}

TEST(EditorSession, AnUnreadableFileIsReportedKeptAsideAndTheFirstCubeEdited) {
    UserFiles files;
    const std::string file = files.path("broken.sav");
    // The first two lines are plausible, but the third cannot be parsed.
    std::ofstream(file) << "ObjectBuilt\n3\nnonsense\n";
    EditorSession editor;
    ASSERT_TRUE(editor.start({file})) << editor.console();
    EXPECT_EQ(editor.countLog("[ERROR] loading objectbuilt failed"), 1);
    EXPECT_NE(editor.console().find(file + " could not be read"), std::string::npos)
        << editor.console();
    ASSERT_TRUE(editor.key("F3"));
    EXPECT_TRUE(
        editor.waitForLog("[Information] unreadable file kept as: " + file + ".unreadable"));
    // The unreadable file is moved aside byte for byte before the save writes a new one in its
    // place.
    EXPECT_EQ(readFile(file + ".unreadable"), "ObjectBuilt\n3\nnonsense\n");
    // The new save holds only the first cube, the one the editor falls back to.
    EXPECT_TRUE(waitFor([&] { return EditorSession::voxelsIn(file) == 1; }));
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

}  // namespace velmur::test
