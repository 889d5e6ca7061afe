// The file panel's listing and the file its name field stands for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/FilePanel.h"

namespace velmur {

namespace {

namespace fs = std::filesystem;

// The folder name carries the process id, so concurrent runs do not collide. It holds a hidden
// folder, a folder named folder.sav, and files that all begin with "ObjectBuilt", including one
// with no extension, a hidden save and a .txt.
class FilePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("velmur-files-" + std::to_string(getpid()));
        fs::create_directories(folder / "towers");
        fs::create_directories(folder / "Attic");
        fs::create_directories(folder / ".hidden");
        fs::create_directories(folder / "folder.sav");
        for (const char* name : {"b.sav", "a.sav", "notes.txt", ".old.sav", "house"})
            std::ofstream(folder / name) << "ObjectBuilt\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

}  // namespace

// Folders first, then the saves, each sorted; no hidden entry, nothing but saves.
TEST_F(FilePanelTest, ListsTheFoldersThenTheSaves) {
    using Entry = FilePanel::Entry;
    // ".." comes first; folder.sav counts as a folder; .hidden, .old.sav, notes.txt and house are
    // left out.
    const std::vector<Entry> expected = {{"..", true},     {"Attic", true},  {"folder.sav", true},
                                         {"towers", true}, {"a.sav", false}, {"b.sav", false}};
    EXPECT_EQ(FilePanel::list(folder.string()), expected);
    // The root folder gets no ".." entry.
    EXPECT_EQ(FilePanel::list("/").front().name == "..", false);
    // A folder that does not exist lists nothing.
    EXPECT_TRUE(FilePanel::list((folder / "missing").string()).empty());
}

TEST_F(FilePanelTest, TheNameFieldStandsForAFileOfTheFolder) {
    using Mode = FilePanel::Mode;
    const std::string f = folder.string();
    struct Case {
        const char* name;
        Mode mode;
        std::string typed, expected;
    };
    // Save-as adds ".sav" when it is missing and collapses "towers/../keep" to the folder's
    // keep.sav; opening keeps "house" and "towers" unchanged but turns "a" into a.sav; an empty
    // field stays empty.
    const Case cases[] = {
        {"a save named without its extension", Mode::saveAs, "tower", f + "/tower.sav"},
        {"a save with its extension", Mode::saveAs, "tower.sav", f + "/tower.sav"},
        {"a save in a sub-folder", Mode::saveAs, "towers/../keep", f + "/keep.sav"},
        {"an absolute name", Mode::saveAs, "/tmp/x.sav", "/tmp/x.sav"},
        {"nothing typed", Mode::saveAs, "", ""},
        {"an open of a save named without extension", Mode::open, "a", f + "/a.sav"},
        {"an open of a file without extension", Mode::open, "house", f + "/house"},
        {"an open of a folder", Mode::open, "towers", f + "/towers"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePanel::chosenPath(c.mode, f, c.typed), c.expected) << c.name;
}

}  // namespace velmur
