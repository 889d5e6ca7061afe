// `velmur-addshape --script SCRIPT.lua FILE` run as a user runs it: it saves what a script built,
// and a script that fails, or is stopped by Ctrl+C, leaves the file and its journal untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTestSupport.h"
#include "building/BuildingCommand.h"
#include "building/BuildingDocument.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "exchange/BuildingFile.h"
#include "exchange/Palette.h"
#include "geometry/MaterialManager.h"
#include "render/ShaderProgramManager.h"
#include "support/CoutCapture.h"

// Runs the velmur-addshape program as a child process and checks what a user would see: its exit
// code, what it printed to stdout and stderr, and the save file and journal it leaves. Each test
// gets a fresh TempDirectory from the fixture. run() writes the child's output to files outside
// that directory, so files() lists only what the program and the test made there. leaveJournal()
// uses a BuildingDocument in this process to leave the journal a killed editor would. environ is
// passed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace velmur::test {
namespace {

// exitCode stays -1 when the spawn fails, when the child is killed at the time limit, or when it
// ends by a signal rather than by exit.
struct Finished {
    std::string out, err;
    int exitCode = -1;
};

// Returns the whole file as bytes; a file that cannot be opened gives an empty string, because the
// iterator range is then empty.
std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the process catches SIGINT (its handler is installed).
bool catchesInterrupt(pid_t pid) {
    // The SigCgt line of /proc/PID/status is a hexadecimal mask of caught signals, with bit n-1
    // standing for signal n: SIGINT is 2, so its bit is 0x2.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
    // Also false when the process has already gone and its status file cannot be read.
    return false;
}

class ScriptCommand : public ::testing::Test {
protected:
    // name() takes parent_path() of root.dir() to get the directory itself, so root.dir() ends
    // with a separator and names can be appended to it directly.
    std::string path(const std::string& name) const { return root.dir() + name; }

    // Runs the program with these arguments, its output kept in files of the directory. With
    // interrupt, sends it SIGINT once it catches that signal.
    Finished run(const std::vector<std::string>& arguments, bool interrupt = false) const {
        // argv[0] is also the path posix_spawn runs; it is not looked up in PATH.
        std::vector<std::string> words = {VELMUR_ADDSHAPE_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The pointers point into words, which lives until run() returns and so outlasts the
        // spawn.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // The output files sit in the parent of the test's directory and take their name from it.
        // They never show up in files(), and runs from different tests do not share them.
        const std::string outFile = root.dir() + "../" + name() + ".out";
        const std::string errFile = root.dir() + "../" + name() + ".err";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The child's stdout (descriptor 1) and stderr (descriptor 2) are opened on the files and
        // truncated, so each run reads only its own output.
        posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        Finished finished;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // When the spawn fails, no output files were opened for this run, and the caller sees exit
        // code -1 with empty output.
        if (spawned != 0) return finished;
        int status = 0;
        const auto start = std::chrono::steady_clock::now();
        // When no interrupt is asked for, signalled starts true, so the SIGINT branch never runs.
        bool signalled = !interrupt;
        // Polls every 5 ms without blocking. After 30 s the child is killed and then reaped, so
        // the test ends and no zombie is left.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            // SIGINT is sent only once the program's handler is installed. Sent earlier, the
            // default action would end the child with no message and exit code -1. If kill fails,
            // signalled stays false and the signal is tried again on the next pass.
            if (!signalled && catchesInterrupt(pid)) {
                // Let the script get going.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                signalled = kill(pid, SIGINT) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        finished.out = contents(outFile);
        finished.err = contents(errFile);
        // The output files are removed so the parent directory does not fill up between runs.
        std::filesystem::remove(outFile);
        std::filesystem::remove(errFile);
        return finished;
    }

    std::string name() const {
        return std::filesystem::path(root.dir()).parent_path().filename().string();
    }

    // Writes the script into the test's directory and returns what root.write gives back, which is
    // passed as the script path on the command line.
    std::string script(const std::string& text, const std::string& name = "script.lua") const {
        return root.write(name, text);
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root.dir()))
            names.push_back(entry.path().filename().string());
        // Sorted, so comparisons with an expected list do not depend on the order in which the
        // directory is read.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Leaves beside the file the journal of an editor killed after one edit: a sphere at
    // (0, 9, 0).
    void leaveJournal(const std::string& file) const {
        CoutCapture quiet;
        BuildingVoxel::init();
        Palette::registerMaterials();
        {
            BuildingDocument document(BuildingFile::blockProgram());
            document.withGL = false;
            document.open(file);
            ASSERT_TRUE(document.apply(BuildingCommand::set(0, 9, 0, 5, 0, 1)));
        }
        BuildingStore::endService();
        ShaderProgramManager::endService();
        MaterialManager::endService();
    }

    TempDirectory root;
};

// Removes the block at the origin, then fills each column x = step with heights 0 … step and
// depths 0 … 1, which is (step + 1) × 2 blocks. For steps 0 to 4 that is 2 × (1 + 2 + 3 + 4 + 5) =
// 30, the count in the first run's output.
const char* const staircase =
    "building:remove(0, 0, 0)\n"
    "for step = 0, 4 do\n"
    "  building:fill(step, 0, 0, step, step, 1, 'cube', 0, 3)\n"
    "end\n";

TEST_F(ScriptCommand, BuildsANewFileThenEditsIt) {
    const std::string file = path("house.sav");
    Finished built = run({"--script", script(staircase), file});
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(built.out, "wrote " + file + ": 30 blocks\n");
    EXPECT_EQ(built.err, "");
    EXPECT_EQ(files(), (std::vector<std::string>{"house.sav", "script.lua"}));

    // The copy holds the 30 staircase blocks. Mirrored in x and pasted at x = 5, its tallest
    // column lands at x = 5 and its single-block column at x = 9. The column at x = 10 adds 10
    // blocks (y 0 … 9), so 30 + 30 + 10 = 70.
    const std::string tower =
        "assert(building:count() == 30 and building:get(4, 4, 1) == 'cube')\n"
        "local clip = building:copy(0, 0, 0, 4, 4, 1)\n"
        "clip:mirror('x')\n"
        "building:paste(clip, 5, 0, 0)\n"
        "building:fill(10, 0, 0, 10, 9, 0, 'cylinder20', 0, 5)\n"
        "print('tower built')\n";
    Finished edited = run({"--script", script(tower), file});
    EXPECT_EQ(edited.exitCode, 0) << edited.err;
    EXPECT_EQ(edited.out, "tower built\nwrote " + file + ": 70 blocks\n");

    const std::string check =
        "assert(building:count() == 70)\n"
        "assert(building:get(5, 4, 1) == 'cube' and building:get(9, 4, 1) == nil)\n"
        "local block, orientation, colour = building:get(10, 9, 0)\n"
        "assert(block == 'cylinder20' and orientation == 0 and colour == 5)\n";
    Finished checked = run({"--script", script(check), file});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
}

TEST_F(ScriptCommand, AFailedScriptLeavesTheFileAndItsJournalAsTheyWere) {
    const std::string file = path("house.sav");
    ASSERT_EQ(run({"--script", script(staircase), file}).exitCode, 0);
    // The journal is left after the save, so the file holds the 30 staircase blocks and the
    // journal holds one more edit.
    leaveJournal(file);
    const std::string saved = contents(file);
    const std::string journal = contents(file + ".journal");
    ASSERT_NE(journal, "");
    const std::vector<std::string> before = files();

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string edits = "building:clear(-5, -5, -5, 5, 5, 5)\nprint('cleared')\n";
    const Case cases[] = {
        {"syntax error",
         {"--script", script(edits + "building:set(0, 0, 0, 'cube'\n", "syntax.lua"), file},
         path("syntax.lua") + ":4: ')' expected (to close '(' at line 3) near <eof>"},
        {"runtime error",
         {"--script", script(edits + "local roof\nroof.height = 3\n", "runtime.lua"), file},
         path("runtime.lua") + ":4: attempt to index a nil value (local 'roof')"},
        {"unknown block",
         {"--script", script(edits + "building:fill(0, 0, 0, 1, 1, 1, 'brick')\n", "block.lua"),
          file},
         path("block.lua") +
             ":3: bad argument #7 to 'fill' (unknown block 'brick' (cube, wedge, corner, "
             "cylinder5, cylinder20, sphere, post, rod, plate, or an id from 0 to 8))"},
        {"a missing script",
         {"--script", path("none.lua"), file},
         "cannot read " + path("none.lua") + ": No such file or directory"},
        {"no file",
         {"--script", path("script.lua")},
         "usage: velmur-addshape --script SCRIPT.lua FILE"},
    };
    for (const Case& c : cases) {
        // The listing is taken before each run, so a temporary file left behind or a journal
        // removed shows up as a difference.
        const std::vector<std::string> listed = files();
        const Finished failed = run(c.arguments);
        EXPECT_EQ(failed.exitCode, 1) << c.name;
        EXPECT_EQ(failed.err, "velmur-addshape: " + c.message + "\n") << c.name;
        EXPECT_EQ(contents(file), saved) << c.name;
        EXPECT_EQ(contents(file + ".journal"), journal) << c.name;
        EXPECT_EQ(files(), listed) << c.name;
    }

    // A script that succeeds makes the journal's edit again, and its save takes the journal's
    // place.
    const Finished saved2 =
        run({"--script", script("assert(building:get(0, 9, 0) == 'sphere')\n"), file});
    EXPECT_EQ(saved2.exitCode, 0) << saved2.err;
    EXPECT_EQ(saved2.out,
              "wrote " + file + ": 31 blocks (with 1 edit recovered from " + file + ".journal)\n");
    EXPECT_FALSE(std::filesystem::exists(file + ".journal"));
}

TEST_F(ScriptCommand, CtrlCStopsAnEndlessScriptAndSavesNothing) {
    const std::string file = path("house.sav");
    ASSERT_EQ(run({"--script", script(staircase), file}).exitCode, 0);
    const std::string saved = contents(file);
    const Finished stopped = run({"--script",
                                  script("building:clear(0, 0, 0, 9, 9, 9)\n"
                                         "local n = 0\n"
                                         "while true do n = n + 1 end\n"),
                                  file},
                                 true);
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.err, "velmur-addshape: " + path("script.lua") + ":3: interrupted\n");
    EXPECT_EQ(contents(file), saved);
    // The listing shows that no journal or temporary file is left after the interrupt.
    EXPECT_EQ(files(), (std::vector<std::string>{"house.sav", "script.lua"}));
}

}  // namespace
}  // namespace velmur::test
