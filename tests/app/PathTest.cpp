/*
 * Checks how Application3D finds its data directory. ExecutablePath splits the running program's
 * path, and findPathDefinition reads one directory's path.def. dataDirectoryFor tries the
 * executable's directory and then the one above, and initPath ties these together unless a path is
 * already set. Each case builds its own TempDirectory, so path.def files never carry over between
 * cases. CoutCapture keeps the parser's trace out of the test output.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/Application3D.h"
#include "app/ExecutablePath.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

using test::CoutCapture;
using test::TempDirectory;

// directoryOf keeps everything up to and including the last separator and turns each backslash
// into a slash. "C:\\Games\\velmur\\velmur.exe" becomes "C:/Games/velmur/", and a name with no
// separator gives an empty string.
TEST(ExecutablePath, DirectoryKeepsTheLastSeparatorAndUsesSlashes) {
    struct Case {
        const char* name;
        const char* fileName;
        const char* expected;
    } cases[] = {
        {"unix", "/opt/velmur/build/velmur-addshape", "/opt/velmur/build/"},
        {"windows", "C:\\Games\\velmur\\velmur.exe", "C:/Games/velmur/"},
        {"mixed", "C:\\Games/velmur\\velmur.exe", "C:/Games/velmur/"},
        {"root", "/velmur", "/"},
        {"bare name", "velmur", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecutablePath::directoryOf(c.fileName), c.expected) << "case " << c.name;
}

// The comparison with /proc/self/exe ties this check to Linux; the test binary is named test_app.
TEST(ExecutablePath, IsThisTestProgram) {
    std::string full = ExecutablePath::fullPath();
    EXPECT_EQ(std::filesystem::path(full).filename(), "test_app");
    EXPECT_TRUE(std::filesystem::path(full).is_absolute());
    EXPECT_TRUE(std::filesystem::equivalent(full, "/proc/self/exe"));
}

// Relative is joined to the searched directory and Absolute is used as written, and Relative wins
// even when Absolute comes first. A missing file, an empty file or neither tag returns false and
// leaves result alone. Values are not trimmed, CRLF line ends are accepted, and a parse error
// after a Relative tag doesn't cancel it.
TEST(PathDefinition, RelativeIsTakenFromTheSearchedDirectoryBeforeAbsolute) {
    struct Case {
        const char* name;
        const char* content;  // null: no path.def at all
        bool found;
        std::string expected;  // "@" stands for the searched directory
    } cases[] = {
        {"missing file", nullptr, false, ""},
        {"empty file", "", false, ""},
        {"relative", "<Relative>data/</Relative>", true, "@data/"},
        {"absolute", "<Absolute>/srv/velmur/data/</Absolute>", true, "/srv/velmur/data/"},
        {"both, relative wins", "<Absolute>/srv/</Absolute>\n<Relative>../data/</Relative>\n", true,
         "@../data/"},
        {"neither", "<Data>data/</Data>", false, ""},
        {"relative before a parse error still counts", "<Relative>data/</Relative><Absolute>x",
         true, "@data/"},
        {"windows line ends", "<Absolute>/srv/data/</Absolute>\r\n", true, "/srv/data/"},
        {"value kept raw", "<Relative> data/ </Relative>", true, "@ data/ "},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        if (c.content) directory.write("path.def", c.content);
        Application3D app;
        // A distinctive starting value shows whether a failed search wrote anything.
        std::string result = "untouched";
        CoutCapture parserLines;
        EXPECT_EQ(app.findPathDefinition(directory.dir(), result), c.found) << "case " << c.name;
        std::string expected = c.found ? c.expected : "untouched";
        // The directory ends in a slash, so "@data/" becomes "<dir>data/".
        if (expected[0] == '@') expected = directory.dir() + expected.substr(1);
        EXPECT_EQ(result, expected) << "case " << c.name;
    }
}

// path.def beside the executable is tried first, then the one in the directory above. Without
// either, the executable's directory itself is used. The directory above is reached as "build/../"
// and not normalised, so its Relative "data/" gives "build/../data/".
TEST(PathDefinition, SearchedBesideTheExecutableThenInTheDirectoryAbove) {
    struct Case {
        const char* name;
        const char* beside;    // path.def contents in the executable's directory, or null
        const char* above;     // path.def contents in the directory above, or null
        std::string expected;  // relative to the directory above the executable
    } cases[] = {
        {"none: the executable's directory", nullptr, nullptr, "build/"},
        {"above only", nullptr, "<Relative>data/</Relative>", "build/../data/"},
        {"beside wins", "<Relative>assets/</Relative>", "<Relative>data/</Relative>",
         "build/assets/"},
        {"beside without a data entry falls back to above", "<Other></Other>",
         "<Relative>data/</Relative>", "build/../data/"},
    };
    for (const Case& c : cases) {
        TempDirectory root;
        // mkdir returns the new directory with a trailing slash, which the expected strings
        // assume.
        std::string executableDirectory = root.mkdir("build");
        if (c.beside) root.write("build/path.def", c.beside);
        if (c.above) root.write("path.def", c.above);
        Application3D app;
        CoutCapture parserLines;
        EXPECT_EQ(app.dataDirectoryFor(executableDirectory), root.dir() + c.expected)
            << "case " << c.name;
    }
}

TEST(InitPath, PresetPathIsKeptAndWritesNothing) {
    Application3D app;
    app.path = "/srv/velmur/data/";
    CoutCapture console;
    // A preset path short-circuits the search: true is returned, the path is unchanged and nothing
    // is printed.
    EXPECT_TRUE(app.initPath());
    EXPECT_EQ(app.path, "/srv/velmur/data/");
    EXPECT_EQ(console.str(), "");
}

TEST(InitPath, FindsTheDataDirectoryFromTheRunningProgram) {
    Application3D app;
    CoutCapture console;
    std::string executable = ExecutablePath::fullPath();
    // The expectation is built with the same functions, so the test holds wherever the build
    // folder lies.
    std::string expected = app.dataDirectoryFor(ExecutablePath::directoryOf(executable));
    EXPECT_TRUE(app.initPath());
    EXPECT_EQ(app.path, expected);
    std::vector<std::string> lines;
    for (const std::string& line : console.lines())
        if (line.rfind("[information]", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[information] Executable Path: " + executable,
                         "[information] Path directory: " + expected,
                         "[information] Please note that shaders are to be in subdirectory "
                         "'Shaders'",
                         "[information] .log file record all information for debugging"}));
}

// The repository's path.def lets a program built in any folder directly below the repository
// find the shipped data; checked from this test program's own build folder.
TEST(InitPath, ShippedPathDefinitionFindsTheShippedData) {
    Application3D app;
    CoutCapture console;
    ASSERT_TRUE(app.initPath());
    // equivalent compares the resolved files, so a path such as "build/../data/" matches the
    // source tree's data folder.
    EXPECT_TRUE(std::filesystem::equivalent(app.path, std::string(VELMUR_SOURCE_DIR) + "/data/"))
        << app.path;
    // The found folder holds both the configuration and the Shaders subdirectory that start-up
    // needs.
    EXPECT_TRUE(std::filesystem::exists(app.path + "config.def"));
    EXPECT_TRUE(std::filesystem::is_directory(app.path + "Shaders"));
}

}  // namespace
}  // namespace velmur
