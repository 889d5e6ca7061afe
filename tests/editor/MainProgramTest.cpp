#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppTestSupport.h"

namespace velmur::test {

namespace {

struct Finished {
    std::string console;
    std::string log;
    int exitCode = -1;
};

// Runs a copy of the program whose path.def names data, a directory without shaders: start-up
// stops at the first step that cannot be done, before any window is used for long. The
// environment prefix is given to env (e.g. "-u DISPLAY").
Finished runWithoutShaders(const TempDirectory& root, const std::string& environment = "",
                           const std::string& arguments = "") {
    namespace fs = std::filesystem;
    const std::string program = root.dir() + "bin/velmur-addshape";
    fs::create_directories(root.dir() + "bin");
    fs::copy_file(VELMUR_ADDSHAPE_PATH, program);
    root.write("bin/path.def", "<Relative>../data/</Relative>\n");
    root.mkdir("data");
    Finished result;
    FILE* pipe =
        popen(("env " + environment + " '" + program + "' " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) result.console.append(chunk, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const auto& entry : fs::directory_iterator(root.dir() + "data"))
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            result.log.assign(std::istreambuf_iterator<char>(in), {});
        }
    return result;
}

}  // namespace

// The program greets, finds its data directory through path.def beside it, logs there under its
// name, and a start-up that cannot complete ends with code 1 and its error line.
TEST(MainProgram, GreetsFindsItsDataAndFailsCleanlyWithoutShaders) {
    TempDirectory root;
    Finished run = runWithoutShaders(root);
    EXPECT_EQ(run.console.rfind("Add shape Application\n", 0), 0u) << run.console;
    EXPECT_NE(run.console.find("[information] Path directory: " + root.dir() + "bin/../data/"),
              std::string::npos)
        << run.console;
    EXPECT_NE(run.console.find("data/Test Add Shape_"), std::string::npos) << run.console;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.log.find("[Information] Application: Test Add Shape\n"), std::string::npos);
    // With a display the shaders are missed; without one, GLFW cannot start.
    const bool stopped =
        run.log.find("[ERROR] unable to establish shader program\n") != std::string::npos ||
        run.log.find("[ERROR] Unable to initialize GLFW\n") != std::string::npos;
    EXPECT_TRUE(stopped) << run.log;
}

// Without any display the log says GLFW could not start, and the terminal says why and what to
// do.
TEST(MainProgram, WithoutADisplayTheTerminalSaysWhatToDo) {
    TempDirectory root;
    Finished run = runWithoutShaders(root, "-u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.log.find("[ERROR] Unable to initialize GLFW\n"), std::string::npos) << run.log;
    EXPECT_NE(run.console.find("No display found"), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("xvfb-run -a "), std::string::npos) << run.console;
}

// Arguments that are not a file to edit answer on the terminal and open no window.
TEST(MainProgram, HelpVersionAndBadArgumentsAnswerWithoutAWindow) {
    TempDirectory root;
    // A file to edit whose journal is a named pipe.
    ASSERT_EQ(mkfifo((root.dir() + "piped.sav.journal").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string firstLine;
        const char* contains;
    } cases[] = {
        {"help", "--help", 0, "Usage: velmur-addshape [FILE]", "Ctrl+Z"},
        {"version", "--version", 0, "velmur-addshape 0.1", ""},
        {"unknown option", "--frobnicate", 2, "velmur-addshape: unknown option: --frobnicate",
         "--help"},
        {"two files", "a.sav b.sav", 2,
         "velmur-addshape: more than one file given: a.sav and b.sav", ""},
        {"a device to edit", "/dev/zero", 1,
         "velmur-addshape: /dev/zero is not a regular file: it is a device", ""},
        {"a directory to edit", "/tmp", 1,
         "velmur-addshape: /tmp is not a regular file: it is a directory", ""},
        {"a named pipe for a journal", root.dir() + "piped.sav", 1,
         "velmur-addshape: " + root.dir() +
             "piped.sav.journal is not a regular file: it is a "
             "named pipe",
         ""},
    };
    for (const auto& c : cases) {
        Finished run = runWithoutShaders(root, "-u DISPLAY", c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << "case " << c.name;
        EXPECT_EQ(run.console.substr(0, run.console.find('\n')), c.firstLine) << "case " << c.name;
        EXPECT_NE(run.console.find(c.contains), std::string::npos) << "case " << c.name;
        EXPECT_EQ(run.log, "") << "case " << c.name << ": no log, no window";
        std::filesystem::remove_all(root.dir() + "bin");
    }
}

}  // namespace velmur::test
