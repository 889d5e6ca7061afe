/*
 * Tests of `FileLocations`, which decides the data, logs, journals, saves and user configuration
 * folders from an executable's directory. An installed tree, with `bin` beside `share/velmur`,
 * sends the writable folders to the user's XDG or home folders. A `path.def` or a bare folder
 * keeps everything in one folder. The environment is injected through `environmentOf`, so no real
 * variables are read. Journal names for shipped or unwritable files and the permissions of created
 * folders are covered too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/AppTestSupport.h"
#include "app/FileLocations.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

using test::CoutCapture;
using test::TempDirectory;

// An installed tree: <root>usr/bin/ and <root>usr/share/velmur/.
struct InstalledTree {
    // `root` is declared first because members are initialized in declaration order, and `bin` and
    // `data` call `mkdir` on it.
    TempDirectory root;
    std::string bin = root.mkdir("usr/bin");
    std::string data = root.mkdir("usr/share/velmur");
};

FileLocations::Environment environmentOf(const std::map<std::string, std::string>& variables) {
    // The map is captured by value, so the `c_str` pointers returned stay valid while the
    // environment lives. An unknown name gives null, as `getenv` does.
    return [variables](const char* name) -> const char* {
        auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// Defaults fall below `HOME` as `.local/state`, `.local/share` and `.config`. An XDG value's
// trailing slash is not doubled. Journals go to the logs folder in every case.
TEST(FileLocations, InstalledCopyWritesIntoTheUsersFoldersOnly) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        const char* logs;
        const char* saves;
        const char* config;
    } cases[] = {
        {"defaults below home",
         {{"HOME", "/home/ada"}},
         "/home/ada/.local/state/velmur/",
         "/home/ada/.local/share/velmur/",
         "/home/ada/.config/velmur/config.def"},
        {"XDG folders",
         {{"HOME", "/home/ada"},
          {"XDG_STATE_HOME", "/var/ada/state"},
          {"XDG_DATA_HOME", "/var/ada/data/"},
          {"XDG_CONFIG_HOME", "/etc/ada"}},
         "/var/ada/state/velmur/",
         "/var/ada/data/velmur/",
         "/etc/ada/velmur/config.def"},
        // A relative path is not a base directory: it is ignored.
        {"relative XDG folders",
         {{"HOME", "/home/ada"},
          {"XDG_STATE_HOME", "state"},
          {"XDG_DATA_HOME", "./data"},
          {"XDG_CONFIG_HOME", ""}},
         "/home/ada/.local/state/velmur/",
         "/home/ada/.local/share/velmur/",
         "/home/ada/.config/velmur/config.def"},
    };
    // One tree serves every case, since only the environment changes between them.
    InstalledTree tree;
    for (const Case& c : cases) {
        const FileLocations files =
            FileLocations::forExecutable(tree.bin, environmentOf(c.environment));
        EXPECT_TRUE(files.installed) << "case " << c.name;
        EXPECT_EQ(files.data, tree.root.dir() + "usr/share/velmur/") << "case " << c.name;
        EXPECT_EQ(files.logs, c.logs) << "case " << c.name;
        EXPECT_EQ(files.journals, c.logs) << "case " << c.name;
        EXPECT_EQ(files.saves, c.saves) << "case " << c.name;
        EXPECT_EQ(files.userConfig, c.config) << "case " << c.name;
    }
}

// A `path.def` beside the executable wins over the existing `share/velmur`. The folder it names,
// taken relative to `bin`, holds all four locations, with no user configuration and `installed`
// false.
TEST(FileLocations, PathDefinitionKeepsEverythingInTheFolderItNames) {
    InstalledTree tree;
    tree.root.write("usr/bin/path.def", "<Relative>../data/</Relative>");
    // Captures the console while `path.def` is parsed.
    CoutCapture parserLines;
    const FileLocations files = FileLocations::forExecutable(tree.bin, environmentOf({}));
    const std::string named = tree.bin + "../data/";
    EXPECT_FALSE(files.installed);
    for (const std::string& folder : {files.data, files.logs, files.saves, files.journals})
        EXPECT_EQ(folder, named);
    EXPECT_EQ(files.userConfig, "");
    // Without path.def nor share/velmur/, the executable's own folder, as before.
    TempDirectory bare;
    EXPECT_EQ(FileLocations::forExecutable(bare.dir(), environmentOf({})).logs, bare.dir());
}

TEST(FileLocations, JournalsOfShippedFilesGoToTheStateFolder) {
    InstalledTree tree;
    TempDirectory home;
    const FileLocations files =
        FileLocations::forExecutable(tree.bin, environmentOf({{"HOME", home.dir()}}));
    // A user's own file keeps its journal next to it and is not shipped.
    const std::string mine = home.write("house.sav", "ObjectBuilt\n");
    EXPECT_EQ(files.journalFor(mine), mine + ".journal");
    EXPECT_FALSE(files.isShipped(mine));

    const std::string sample = tree.root.write("usr/share/velmur/sample-house.sav", "x");
    const std::string other = tree.root.write("usr/share/velmur/more/sample-house.sav", "x");
    EXPECT_TRUE(files.isShipped(sample));
    // The `..` and `.` in this path still resolve to the shipped file.
    EXPECT_TRUE(files.isShipped(tree.bin + "../share/velmur/./sample-house.sav"));
    const std::string journal = files.journalFor(sample);
    // `rfind` at 0 is a prefix test: the journal sits in the journals folder and starts with the
    // file name and a dash. The part before `.journal` distinguishes shipped files of the same
    // name in different folders.
    EXPECT_EQ(journal.rfind(files.journals + "sample-house.sav-", 0), 0u) << journal;
    EXPECT_EQ(journal.substr(journal.size() - 8), ".journal");
    // The same file under another name has the same journal; another file of its name does not.
    EXPECT_EQ(files.journalFor(tree.bin + "../share/velmur/sample-house.sav"), journal);
    EXPECT_NE(files.journalFor(other), journal);
}

TEST(FileLocations, JournalsOfFilesInFoldersThatCannotBeWrittenGoToTheStateFolder) {
    // Root can write into any folder, so the locked folder would not force the fallback.
    if (geteuid() == 0) GTEST_SKIP() << "every folder can be written by root";
    TempDirectory home;
    const std::string locked = home.mkdir("locked");
    const std::string file = home.write("locked/house.sav", "ObjectBuilt\n");
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const FileLocations files = FileLocations::inFolder(home.dir() + "state/");
    EXPECT_EQ(files.journalFor(file).rfind(home.dir() + "state/house.sav-", 0), 0u);
    chmod(locked.c_str(), 0755);
}

// `makeWritableFolders` creates the writable folders and their missing parents, including the
// intermediate `state`, with mode 0700. A regular file standing where a parent folder should be
// makes it fail, and `why` names the blocking path.
TEST(FileLocations, MakesTheWritableFoldersPrivate) {
    TempDirectory home;
    FileLocations files;
    files.logs = files.journals = home.dir() + "state/velmur/";
    files.saves = home.dir() + "share/velmur/";
    std::string why;
    ASSERT_TRUE(files.makeWritableFolders(why)) << why;
    for (const std::string& folder : {files.logs, files.saves, home.dir() + "state"}) {
        struct stat status {};
        ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
        // Masking with 0777 keeps only the permission bits of `st_mode`.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }
    home.write("blocked", "a file where a folder should be");
    files.saves = home.dir() + "blocked/velmur/";
    EXPECT_FALSE(files.makeWritableFolders(why));
    EXPECT_NE(why.find(home.dir() + "blocked"), std::string::npos) << why;
}

}  // namespace
}  // namespace velmur
