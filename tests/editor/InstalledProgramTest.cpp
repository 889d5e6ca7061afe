#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/FileLocations.h"
#include "building/EditJournal.h"
#include "editor/EditorSession.h"

namespace velmur::test {

namespace {

namespace fs = std::filesystem;

// A shell command's exit code with its output and error output.
int runCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Every file below the folder with its size and time of change: what a run may not alter.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto time = fs::last_write_time(entry.path()).time_since_epoch().count();
        files[entry.path().string()] =
            std::to_string(entry.is_regular_file() ? entry.file_size() : 0) + " " +
            std::to_string(time);
    }
    return files;
}

// Width and height from a PNG's header.
bool pngSize(const std::string& fileName, int& width, int& height) {
    const std::string bytes = readFile(fileName);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
    const auto number = [&](size_t at) {
        int value = 0;
        for (size_t i = at; i < at + 4; ++i)
            value = value * 256 + static_cast<unsigned char>(bytes[i]);
        return value;
    };
    width = number(16);
    height = number(20);
    return true;
}

// The installed program's idea of where things go, for the session's user.
FileLocations locationsOf(const EditorSession& editor) {
    const std::string home = editor.homeDir();
    return FileLocations::forExecutable(
        editor.rootDir() + "usr/bin/", [home](const char* name) -> const char* {
            return std::string(name) == "HOME" ? home.c_str() : nullptr;
        });
}

}  // namespace

TEST(InstalledProgram, InstallPutsEachFileWhereADesktopLooksForIt) {
    EditorSession installed{EditorSession::Installed{}};
    const std::string usr = installed.rootDir() + "usr/";
    for (const char* file :
         {"bin/velmur-addshape", "share/velmur/config.def", "share/velmur/sample-house.sav",
          "share/velmur/Shaders/lighting.glsl", "share/applications/velmur.desktop",
          "share/mime/packages/velmur.xml", "share/man/man1/velmur-addshape.1"})
        EXPECT_TRUE(fs::is_regular_file(usr + file)) << file;
    EXPECT_FALSE(fs::exists(usr + "bin/path.def"));

    std::string output;
    EXPECT_EQ(
        runCommand("desktop-file-validate " + quoted(usr + "share/applications/velmur.desktop"),
                   output),
        0)
        << output;
    EXPECT_EQ(output, "");

    // Each icon is the picture of the sample house at its size: not the background alone.
    for (int size : {48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string icon =
            usr + "share/icons/hicolor/" + side + "x" + side + "/apps/velmur.png";
        int width = 0, height = 0;
        ASSERT_TRUE(pngSize(icon, width, height)) << icon;
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
    }

    // The MIME database as a system has it, with the building's type beside the others: a save
    // is told by its first word, whatever its name; another program's .sav stays its own.
    const std::string share = installed.rootDir() + "mime-share/";
    fs::create_directories(share + "mime/packages");
    fs::copy_file("/usr/share/mime/packages/freedesktop.org.xml",
                  share + "mime/packages/freedesktop.org.xml");
    fs::copy_file(usr + "share/mime/packages/velmur.xml", share + "mime/packages/velmur.xml");
    ASSERT_EQ(runCommand("update-mime-database " + quoted(share + "mime"), output), 0) << output;
    const std::string compact("VELMUR\x1a\n\x01\0\0\0", 12);
    struct Case {
        const char* name;
        std::string content;
        const char* type;
    } cases[] = {
        {"house.sav", readFile(usr + "share/velmur/sample-house.sav"),
         "application/x-velmur-building"},
        {"house", readFile(usr + "share/velmur/sample-house.sav"), "application/x-velmur-building"},
        {"large.velmur", compact, "application/x-velmur-compact-building"},
        {"large", compact, "application/x-velmur-compact-building"},
        {"survey.sav", "$FL2@(#) SPSS DATA FILE", "application/x-spss-sav"},
        {"notes.sav", "ObjectBuiltin is not the first word\n", "application/x-spss-sav"},
    };
    for (const Case& c : cases) {
        const std::string file = installed.rootDir() + c.name;
        std::ofstream(file, std::ios::binary) << c.content;
        ASSERT_EQ(runCommand("env XDG_DATA_HOME=" + quoted(installed.rootDir() + "none") +
                                 " XDG_DATA_DIRS=" + quoted(share) +
                                 " gio info -a standard::content-type " + quoted(file),
                             output),
                  0)
            << output;
        EXPECT_NE(output.find(std::string("standard::content-type: ") + c.type), std::string::npos)
            << "file " << c.name << ": " << output;
    }
}

// A fresh user of an installed copy: the log and the default building land in the user's
// folders, and nothing below the prefix changes.
TEST(InstalledProgram, WritesOnlyIntoTheUsersFolders) {
    EditorSession editor{EditorSession::Installed{}};
    const std::string usr = editor.rootDir() + "usr/";
    const auto before = snapshot(usr);
    ASSERT_TRUE(editor.start()) << editor.console();
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.click(3));
    EXPECT_TRUE(waitFor([&] { return fileExists(editor.savePath() + ".journal"); }));
    ASSERT_TRUE(editor.save()) << editor.console();
    EXPECT_EQ(editor.savedVoxels(), 2);
    EXPECT_EQ(editor.close(), 0) << editor.console();
    EXPECT_EQ(editor.logFile().rfind(editor.homeDir() + ".local/state/velmur/Test Add Shape_", 0),
              0u);
    EXPECT_EQ(editor.countLog("[information] End logging events"), 1);
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(snapshot(usr), before);
}

// The shipped sample is opened, edited and recovered like any building, but its journal lives
// in the user's state folder and F3 never writes it; the user's settings lie over the shipped
// ones tag by tag.
TEST(InstalledProgram, TheShippedSampleKeepsItsJournalWithTheUser) {
    EditorSession editor{EditorSession::Installed{}};
    const std::string usr = editor.rootDir() + "usr/";
    const std::string sample = usr + "share/velmur/sample-house.sav";
    const FileLocations files = locationsOf(editor);
    const std::string journal = files.journalFor(sample);
    ASSERT_EQ(journal.rfind(editor.homeDir() + ".local/state/velmur/sample-house.sav-", 0), 0u);
    // An edit left by an earlier run that was killed.
    fs::create_directories(files.journals);
    std::ofstream(journal) << "velmur journal 1 file\n"
                           << EditJournal::sealed("fill 0 9 0 1 9 1 0 0 1") << "\n";
    fs::create_directories(editor.homeDir() + ".config/velmur");
    std::ofstream(editor.homeDir() + ".config/velmur/config.def")
        << "<View><Height>700</Height></View>\n";
    const auto before = snapshot(usr);

    ASSERT_TRUE(editor.start({sample})) << editor.console();
    EXPECT_EQ(editor.countLog("[Information] recovered 1 edit(s) from the journal: " + journal), 1);
    EXPECT_EQ(editor.countLog("[Information] Width for view changed:1280"), 1);
    EXPECT_EQ(editor.countLog("[Information] Height for view changed:700"), 1);
    ASSERT_TRUE(editor.key("F3"));
    EXPECT_TRUE(editor.waitForLog("[ERROR] not saved: " + sample +
                                  " is part of the installed program; the edits stay in the "
                                  "journal " +
                                  journal));
    EXPECT_EQ(editor.close(), 0) << editor.console();
    EXPECT_EQ(snapshot(usr), before);
    EXPECT_NE(readFile(journal).find("fill 0 9 0 1 9 1 0 0 1"), std::string::npos);
}

}  // namespace velmur::test
