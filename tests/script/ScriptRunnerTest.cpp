// Scripts edit a document without GL through the `building` API, inside a sandbox with a memory
// limit, and stop when interrupted.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "building/BlockOrientation.h"
#include "building/BuildingBlock.h"
#include "building/BuildingDocument.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "exchange/BuildingFile.h"
#include "exchange/Palette.h"
#include "geometry/Material.h"
#include "geometry/MaterialManager.h"
#include "render/ShaderProgramManager.h"
#include "script/ScriptRunner.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// What a cell holds: catalog id, orientation, colour.
struct Held {
    // Compared field by field so whole cells can be checked with EXPECT_EQ; the three values are
    // the ones at() reads from a voxel: block id, rotation code and material code.
    unsigned int block, rotation, colour;
    bool operator==(const Held& o) const {
        return block == o.block && rotation == o.rotation && colour == o.colour;
    }
};

// A cell to check, and what it must hold after the script.
struct Cell {
    int x, y, z;
    std::optional<Held> held;  // empty: no block
};

// Lets gtest print a mismatching cell as words, such as "empty" or "block 1 orientation 5 colour
// 2", instead of raw bytes; it is found through Held's namespace.
std::ostream& operator<<(std::ostream& os, const std::optional<Held>& held) {
    if (!held) return os << "empty";
    return os << "block " << held->block << " orientation " << held->rotation << " colour "
              << held->colour;
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    // Even a test that never calls run starts with a document; each call to run then builds
    // another one.
    void SetUp() override { fresh(); }
    // A new document: one cube at 0, 0, 0 of colour 0.
    void fresh() {
        // The old document goes first, so it is destroyed before the voxel and palette set-up runs
        // again and no two documents exist at once.
        document.reset();
        BuildingVoxel::init();
        Palette::registerMaterials();
        document = std::make_unique<BuildingDocument>(BuildingFile::blockProgram());
        // No GL context exists in these tests, so the document must not touch GL.
        document->withGL = false;
    }
    // The document is destroyed before the services it was built on are ended.
    void TearDown() override {
        document.reset();
        BuildingStore::endService();
        ShaderProgramManager::endService();
        MaterialManager::endService();
    }

    // Runs the script on a new document.
    bool run(const std::string& script, size_t memoryLimit = ScriptRunner::defaultMemoryLimit) {
        // Each call starts from the single cube, so cases run in a loop never see one another's
        // edits, and every expected count below includes or replaces that cube.
        fresh();
        ScriptRunner runner(*document);
        runner.memoryLimit = memoryLimit;
        // The chunk name given here is the prefix of every error message the tests compare.
        const bool ran = runner.run(script, "stairs.lua");
        // Copied out because the runner is gone once run returns.
        error = runner.error;
        return ran;
    }

    // A null voxel is an empty cell, reported as nullopt so it compares equal to a Cell with no
    // block.
    std::optional<Held> at(int x, int y, int z) {
        const BuildingVoxel* voxel = document->building().getVoxel(x, y, z);
        if (voxel == nullptr) return std::nullopt;
        return Held{voxel->block->id, voxel->rotationCode, voxel->material->getCode()};
    }

    // Holds std::cout for the whole test so the runner's output stays out of the test log;
    // declared before document, it outlives it.
    CoutCapture quiet;
    std::unique_ptr<BuildingDocument> document;
    std::string error;
};

// Catalog ids as the names test reads them back: 0 cube, 1 wedge, 2 corner, 3 cylinder5, 4
// cylinder20, 5 sphere, 6 post, 7 rod, 8 plate.
const unsigned cube = 0, wedge = 1, cylinder5 = 3, cylinder20 = 4, sphere = 5, post = 6, plate = 8;

TEST_F(ScriptRunnerTest, EachEditChangesTheCellsItNames) {
    // Expected orientations of a turned or mirrored wedge come from BlockOrientation itself rather
    // than fixed codes, so the cases check that a clip applies the same table.
    const auto turned = [](unsigned rotation, BlockOrientation::Transform t) {
        return BlockOrientation::transformed(wedge, rotation, t);
    };
    struct Case {
        const char* name;
        const char* script;
        // Total blocks in the building after the script, the starting cube included when it
        // survives.
        long long count;
        std::vector<Cell> cells;
    };
    // Counts traced: the fill from (2,1,0) to (0,0,0) covers 3x2x1 = 6 cells and overwrites the
    // cube; a 3x3x3 fill of 27 minus the cleared 2x2x2 of 8 leaves 19; the clip case reaches 4
    // after its first paste and 5 with the post, and the second paste keeps 5 because the clip's
    // empty top cell does not remove the post. The quarter turn about y lays the 2x1x1 clip along
    // z, wedge first.
    const Case cases[] = {
        {"set by name, beside the first cube",
         "building:set(1, 2, 3, 'wedge', 5, 2)",
         2,
         {{1, 2, 3, Held{wedge, 5, 2}}, {0, 0, 0, Held{cube, 0, 0}}}},
        {"set by id replaces what is there",
         "building:set(0, 0, 0, 8, 0, 4)",
         1,
         {{0, 0, 0, Held{plate, 0, 4}}}},
        {"orientation and colour default to 0",
         "building:set(-1, 0, 0, 'sphere')",
         2,
         {{-1, 0, 0, Held{sphere, 0, 0}}}},
        {"the cylinders are the catalog's coarse and smooth ones",
         "building:set(1, 0, 0, 'cylinder5') building:set(2, 0, 0, 'cylinder20', 23, 5)",
         3,
         {{1, 0, 0, Held{cylinder5, 0, 0}}, {2, 0, 0, Held{cylinder20, 23, 5}}}},
        {"remove", "building:remove(0, 0, 0) building:remove(7, 7, 7)", 0, {{0, 0, 0, {}}}},
        {"fill, corners in any order",
         "building:fill(2, 1, 0, 0, 0, 0, 'post', 3, 1)",
         6,
         {{0, 0, 0, Held{post, 3, 1}}, {2, 1, 0, Held{post, 3, 1}}, {3, 0, 0, {}}}},
        {"clear",
         "building:fill(0, 0, 0, 2, 2, 2, 'cube', 0, 1) building:clear(1, 1, 1, 2, 2, 2)",
         19,
         {{0, 0, 0, Held{cube, 0, 1}}, {1, 1, 1, {}}, {2, 2, 2, {}}, {2, 2, 0, Held{cube, 0, 1}}}},
        {"paint changes colours where blocks are and adds none",
         "building:set(1, 0, 0, 'wedge', 2, 0) building:paint(1, 0, 0, 5, 5, 5, 4)",
         2,
         {{0, 0, 0, Held{cube, 0, 0}}, {1, 0, 0, Held{wedge, 2, 4}}}},
        {"copy and paste",
         "building:set(1, 0, 0, 'wedge', 2, 3)\n"
         "building:paste(building:copy(0, 0, 0, 1, 0, 0), 0, 5, 0)",
         4,
         {{0, 5, 0, Held{cube, 0, 0}}, {1, 5, 0, Held{wedge, 2, 3}}, {2, 5, 0, {}}}},
        {"an empty cell of a clip leaves the building as it is",
         "building:set(0, 1, 0, 'sphere') building:paste(building:copy(0, 0, 0, 0, 2, 0), 5, 0, "
         "0)\n"
         "building:set(5, 2, 0, 'post') building:paste(building:copy(0, 0, 0, 0, 2, 0), 5, 0, 0)",
         5,
         {{5, 0, 0, Held{cube, 0, 0}}, {5, 1, 0, Held{sphere, 0, 0}}, {5, 2, 0, Held{post, 0, 0}}}},
        {"a quarter turn about y",
         "building:set(1, 0, 0, 'wedge', 2, 3)\n"
         "local clip = building:copy(0, 0, 0, 1, 0, 0)\n"
         "clip:turn('y', 1)\n"
         "building:paste(clip, 10, 0, 0)",
         4,
         {{10, 0, 0, Held{wedge, turned(2, BlockOrientation::turnY), 3}},
          {10, 0, 1, Held{cube, 0, 0}}}},
        {"a mirror across x",
         "building:set(1, 0, 0, 'wedge', 2, 3)\n"
         "building:paste(building:copy(0, 0, 0, 1, 0, 0):mirror('x'), 0, 3, 0)",
         4,
         {{0, 3, 0, Held{wedge, turned(2, BlockOrientation::mirrorX), 3}},
          {1, 3, 0, Held{cube, 0, 0}}}},
    };
    // ASSERT stops at the first script that fails, since every later check of that case would read
    // a document the script did not finish.
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.script)) << c.name << ": " << error;
        EXPECT_EQ(document->building().getBlockCount(), c.count) << c.name;
        for (const Cell& cell : c.cells)
            EXPECT_EQ(at(cell.x, cell.y, cell.z), cell.held)
                << c.name << ": cell " << cell.x << " " << cell.y << " " << cell.z;
    }
}

// Undoing the last two edits and redoing them gives back the first paste as it was made.
TEST_F(ScriptRunnerTest, APasteIsRedoneAsItWasMadeAfterItsClipChanged) {
    // The clip is turned only after it was pasted, so a redo that read the clip's later state
    // would put the wedge elsewhere.
    ASSERT_TRUE(
        run("building:set(1, 0, 0, 'wedge', 2, 3)\n"
            "local clip = building:copy(0, 0, 0, 1, 0, 0)\n"
            "building:paste(clip, 0, 3, 0)\n"
            "clip:turn('z', 1)\n"))
        << error;
    // One undo takes back the paste, so turning the clip left no step of its own to undo.
    ASSERT_TRUE(document->undo());
    EXPECT_EQ(at(1, 3, 0), std::nullopt);
    // Redo must rebuild the cells the paste wrote at the time: the cube at (0,3,0) and the
    // unturned wedge at (1,3,0).
    ASSERT_TRUE(document->redo());
    EXPECT_EQ(at(0, 3, 0), (Held{cube, 0, 0}));
    EXPECT_EQ(at(1, 3, 0), (Held{wedge, 2, 3}));
}

// Each script checks itself with Lua's assert; a failed assert makes run return false with the
// message in error.
TEST_F(ScriptRunnerTest, WhatTheScriptReadsIsWhatItWrote) {
    // The cases show that get gives the block's name, not its id, and exactly one nil for an empty
    // cell; that a float with an integer value such as 2.0 is taken as a coordinate; and that turn
    // changes the clip in place and returns it: sizes go 2x3x4, then 2x4x3 after turn('x'), 4x2x3
    // after a quarter turn about z, and stay after four quarter turns about y. The 4x4x4 fill
    // replaces the cube, giving 64.
    const char* scripts[] = {
        "building:set(1, 2, 3, 'wedge', 5, 2)\n"
        "local block, orientation, colour = building:get(1, 2, 3)\n"
        "assert(block == 'wedge' and orientation == 5 and colour == 2)",
        "assert(building:get(4, 4, 4) == nil and select('#', building:get(4, 4, 4)) == 1)",
        "assert(building:get(0, 0, 0) == 'cube')",
        "for id = 0, 8 do building:set(id, 0, 0, id) end\n"
        "local names = {}\n"
        "for id = 0, 8 do names[#names + 1] = building:get(id, 0, 0) end\n"
        "assert(table.concat(names, ' ') == "
        "'cube wedge corner cylinder5 cylinder20 sphere post rod plate')",
        "assert(building:count() == 1) building:fill(0, 0, 0, 3, 3, 3, 'rod')\n"
        "assert(building:count() == 64)",
        "building:set(2.0, 0, 0, 'cube') assert(building:get(2, 0, 0) == 'cube')",
        "local clip = building:copy(0, 0, 0, 1, 2, 3)\n"
        "local x, y, z = clip:size() assert(x == 2 and y == 3 and z == 4)\n"
        "x, y, z = clip:turn('x'):size() assert(x == 2 and y == 4 and z == 3)\n"
        "x, y, z = clip:turn('z', 1):size() assert(x == 4 and y == 2 and z == 3)\n"
        "x, y, z = clip:turn('y', 4):size() assert(x == 4 and y == 2 and z == 3)",
        // Palette entries as integers 0 to 255; entry 3 starts white, 6 as the .vox default.
        "local r, g, b = building:palette(3) assert(r == 255 and g == 255 and b == 255)\n"
        "r, g, b = building:palette(6) assert(r == 255 and g == 255 and b == 0)\n"
        "building:set_palette(200, 12, 34, 255)\n"
        "r, g, b = building:palette(200) assert(r == 12 and g == 34 and b == 255)\n"
        "building:set(5, 0, 0, 'cube', 0, 200) assert(select(3, building:get(5, 0, 0)) == 200)",
    };
    // EXPECT rather than ASSERT, so one failing script does not hide the rest.
    for (const char* script : scripts) EXPECT_TRUE(run(script)) << script << "\n" << error;
}

TEST_F(ScriptRunnerTest, AStaircaseScriptBuildsItsSteps) {
    // Step n fills column x = n with cubes from y 0 to n - 1 and puts a wedge on top at y = n,
    // each across z 0 to 2.
    ASSERT_TRUE(
        run("building:remove(0, 0, 0)\n"
            "for step = 0, 7 do\n"
            "  if step > 0 then building:fill(step, 0, 0, step, step - 1, 2, 'cube', 0, 3) "
            "end\n"
            "  building:fill(step, step, 0, step, step, 2, 'wedge', 1, 4)\n"
            "end\n"))
        << error;
    // The scan reaches one cell past the staircase on every side, so a block placed outside it
    // also fails.
    for (int x = -1; x <= 9; ++x)
        for (int y = -1; y <= 9; ++y)
            for (int z = -1; z <= 3; ++z) {
                std::optional<Held> held;
                // Inside the band z 0 to 2 and x up to 7, cells below the diagonal hold cubes and
                // cells on it hold wedges; every other cell must be empty.
                const bool inside = z >= 0 && z <= 2 && x <= 7 && y >= 0;
                if (inside && y < x) held = Held{cube, 0, 3};
                if (inside && y == x) held = Held{wedge, 1, 4};
                EXPECT_EQ(at(x, y, z), held) << "cell " << x << " " << y << " " << z;
            }
    // Cubes per z layer: 0 + 1 + ... + 7 = 28, plus 8 wedges, over 3 layers: 108.
    EXPECT_EQ(document->building().getBlockCount(), 3 * (28 + 8));
}

// Each message carries the chunk name and the script's line; argument errors follow Lua's "bad
// argument #n to 'name'" form.
TEST_F(ScriptRunnerTest, ErrorsGiveTheFileAndLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Traced ranges: 2^40 is a float with an integer value, so it passes conversion and fails the
    // grid check from -2048 to 2047, while 2^70 has no 64-bit integer form and fails conversion
    // first. A 4-wide clip at 2045 would reach 2048. The fill spans 601 cells per side, 601^3 =
    // 217081801. building.count() passes no building as self. A table error value yields no
    // position, and the last chunk is refused as binary because only text chunks load.
    const Case cases[] = {
        {"local a = 1\nx = = 2", "stairs.lua:2: unexpected symbol near '='"},
        {"local t\n\nt.x = 1", "stairs.lua:3: attempt to index a nil value (local 't')"},
        {"\nerror('no room for the roof')", "stairs.lua:2: no room for the roof"},
        {"building:set(1.5, 0, 0, 'cube')",
         "stairs.lua:1: bad argument #1 to 'set' (number has no integer representation)"},
        {"building:remove(0, 5000, 0)",
         "stairs.lua:1: bad argument #2 to 'remove' (cell 5000 is outside the grid (-2048 to "
         "2047))"},
        {"building:get(0, 0, 2^40)",
         "stairs.lua:1: bad argument #3 to 'get' (cell 1099511627776 is outside the grid (-2048 "
         "to 2047))"},
        {"building:get(0, 0, 2^70)",
         "stairs.lua:1: bad argument #3 to 'get' (number has no integer representation)"},
        {"building:get(0, 'up', 0)",
         "stairs.lua:1: bad argument #2 to 'get' (number expected, got string)"},
        {"building:fill(0, 0, 0, 1, 1, 1, 'brick')",
         "stairs.lua:1: bad argument #7 to 'fill' (unknown block 'brick' (cube, wedge, corner, "
         "cylinder5, cylinder20, sphere, post, rod, plate, or an id from 0 to 8))"},
        {"building:set(0, 0, 0, 9)",
         "stairs.lua:1: bad argument #4 to 'set' (block id from 0 to 8 expected)"},
        {"building:set(0, 0, 0, {})",
         "stairs.lua:1: bad argument #4 to 'set' (block name or id expected, got table)"},
        {"building:set(0, 0, 0, 'cube', 24)",
         "stairs.lua:1: bad argument #5 to 'set' (orientation from 0 to 23 expected)"},
        {"building:paint(0, 0, 0, 1, 1, 1, 256)",
         "stairs.lua:1: bad argument #7 to 'paint' (colour from 0 to 255 expected)"},
        {"building:set_palette(7, 0, 300, 0)",
         "stairs.lua:1: bad argument #3 to 'set_palette' (colour component from 0 to 255 "
         "expected)"},
        {"building:palette(256)",
         "stairs.lua:1: bad argument #1 to 'palette' (colour from 0 to 255 expected)"},
        {"building:copy(0, 0, 0, 0, 0, 0):turn('w', 1)",
         "stairs.lua:1: bad argument #1 to 'turn' (invalid option 'w')"},
        {"building:paste({}, 0, 0, 0)",
         "stairs.lua:1: bad argument #1 to 'paste' (clip expected, got table)"},
        {"building:paste(building:copy(0, 0, 0, 3, 0, 0), 2045, 0, 0)",
         "stairs.lua:1: paste: a clip of 4x1x1 at (2045, 0, 0) reaches past the grid (2047)"},
        {"building:fill(0, 0, 0, 600, 600, 600, 'cube')",
         "stairs.lua:1: fill: a box of 217081801 cells is more than one edit may cover "
         "(134217728)"},
        {"building.count()",
         "stairs.lua:1: bad argument #1 to 'count' (building expected, got "
         "no value)"},
        {"error({})", "(error object is a table value)"},
        {"\x1bLua\x54", "stairs.lua: attempt to load a binary chunk (mode is 't')"},
    };
    // run gives every case a new document.
    for (const Case& c : cases) {
        EXPECT_FALSE(run(c.script)) << c.script;
        EXPECT_EQ(error, c.message) << c.script;
    }
}

TEST_F(ScriptRunnerTest, TheSandboxReachesNoFileAndLoadsNoCode) {
    // Lua's getmetatable returns a metatable's __metatable field when it is set, so both objects
    // report a name instead of their metatable, and setmetatable on the building must raise;
    // string.dump is checked both on the string table and on a string value through its metatable.
    EXPECT_TRUE(
        run("for _, name in ipairs({'io', 'os', 'package', 'debug', 'load', 'loadfile',\n"
            "    'dofile', 'require', 'collectgarbage'}) do\n"
            "  assert(_G[name] == nil, name)\n"
            "end\n"
            "assert(string.dump == nil and ('').dump == nil)\n"
            "for _, f in ipairs({string.format, table.concat, table.unpack, math.floor,\n"
            "    utf8.char, coroutine.wrap, pcall, xpcall, setmetatable, rawget, select,\n"
            "    tostring, tonumber, print}) do\n"
            "  assert(type(f) == 'function')\n"
            "end\n"
            "assert(getmetatable(building) == 'building')\n"
            "assert(getmetatable(building:copy(0, 0, 0, 0, 0, 0)) == 'clip')\n"
            "assert(not pcall(setmetatable, building, {}))\n"))
        << error;
}

TEST_F(ScriptRunnerTest, AScriptOverItsMemoryLimitFails) {
    // 8 << 20 bytes is the 8 MiB the messages name.
    const size_t limit = size_t{8} << 20;
    struct Case {
        const char* script;
        const char* message;
    };
    // Lua's own allocation failures carry no line, while copy checks a clip's size itself and
    // names its line: 1001 x 1001 x 11 = 11022011 cells at once, and in the loop a 100 x 100 x 10
    // = 100000-cell clip once the earlier ones, still held in the table, have filled the limit.
    const Case cases[] = {
        {"local t = {} for i = 1, 1e8 do t[i] = ('x'):rep(100) .. i end",
         "stairs.lua: not enough memory (a script may use 8 MiB)"},
        {"local s = ('x'):rep(1 << 30)", "stairs.lua: not enough memory (a script may use 8 MiB)"},
        {"local s = ('x'):rep(1 << 20):rep(1 << 4)",
         "stairs.lua: not enough memory (a script may use 8 MiB)"},
        {"building:copy(0, 0, 0, 1000, 1000, 10)",
         "stairs.lua:1: copy: not enough memory for a clip of 11022011 cells (a script may use 8 "
         "MiB)"},
        {"local clips = {}\n"
         "for i = 1, 100 do clips[i] = building:copy(0, 0, 0, 99, 99, 9) end",
         "stairs.lua:2: copy: not enough memory for a clip of 100000 cells (a script may use 8 "
         "MiB)"},
    };
    // Each case runs on a new document under the same 8 MiB limit.
    for (const Case& c : cases) {
        EXPECT_FALSE(run(c.script, limit)) << c.script;
        EXPECT_EQ(error, c.message) << c.script;
    }
    // What is freed is given back: much more garbage than the limit in all, little at a time.
    EXPECT_TRUE(
        run("for i = 1, 20000 do local s = ('x'):rep(1000) .. i end\n"
            "for i = 1, 50 do local clip = building:copy(0, 0, 0, 99, 99, 9) end",
            limit))
        << error;
}

TEST_F(ScriptRunnerTest, AnEndlessScriptStopsWhenInterrupted) {
    const char* scripts[] = {
        "local n = 0\nwhile true do n = n + 1 end",
        // Catching the interruption does not keep the script going.
        "while true do pcall(function() while true do end end) end",
        "local co = coroutine.wrap(function() while true do end end)\n"
        "while true do pcall(co) end",
    };
    // Each script runs on this thread while a second thread interrupts it 100 ms later.
    for (const char* script : scripts) {
        fresh();
        ScriptRunner runner(*document);
        // The runner is captured by reference; the join below keeps it alive until the thread is
        // done with it.
        std::thread stopper([&runner] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            runner.interrupt();
        });
        const auto start = std::chrono::steady_clock::now();
        // Blocks here until the interruption ends the script.
        const bool ran = runner.run(script, "stairs.lua");
        stopper.join();
        EXPECT_FALSE(ran) << script;
        EXPECT_NE(runner.error.find("interrupted"), std::string::npos) << runner.error;
        // rfind from position 0 returning 0 means the message starts with the chunk name.
        EXPECT_EQ(runner.error.rfind("stairs.lua:", 0), 0u) << runner.error;
        // The script must end after the 100 ms wait, well inside this bound, not hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << script;
    }
    fresh();
    ScriptRunner runner(*document);
    // An interruption made before run is not cleared by run: the script fails without executing,
    // so the cube at the origin is still there.
    runner.interrupt();
    EXPECT_FALSE(runner.run("building:remove(0, 0, 0)", "stairs.lua"));
    EXPECT_EQ(runner.error, "stairs.lua: interrupted");
    EXPECT_EQ(document->building().getBlockCount(), 1);
}

}  // namespace
}  // namespace velmur::test
