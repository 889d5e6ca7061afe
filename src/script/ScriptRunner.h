#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace velmur {

class BuildingDocument;

// Runs a Lua 5.4 script that edits a building document through one global, `building`:
//
//     building:set(x, y, z, block, orientation, colour)   building:remove(x, y, z)
//     building:get(x, y, z) -> block, orientation, colour (nil when empty)
//     building:count()
//     building:fill(x0, y0, z0, x1, y1, z1, block, orientation, colour)
//     building:clear(x0, y0, z0, x1, y1, z1)   building:paint(x0, y0, z0, x1, y1, z1, colour)
//     building:copy(x0, y0, z0, x1, y1, z1) -> clip   building:paste(clip, x, y, z)
//     clip:turn(axis, quarters)   clip:mirror(axis)   clip:size() -> sx, sy, sz
//     building:palette(colour) -> r, g, b   building:set_palette(colour, r, g, b)
//
// Cells are integers inside the building's grid; a block is a name of blockNames or its catalog
// id; orientation (0 to 23) and colour (a palette index, 0 to 255) default to 0; palette
// components are integers from 0 to 255 (round(c × 255) of the palette's 0 … 1, alpha kept).
// Every edit is one command of the document.
//
// The script sees only the base functions that cannot reach files or load code, and the string
// (without dump), table, math, utf8 and coroutine libraries. It is read as text only, never as
// bytecode. Its memory is limited, and interrupt() stops it within a few thousand instructions.
class ScriptRunner {
public:
    static constexpr size_t defaultMemoryLimit = size_t{512} << 20;
    // Lua instructions between two looks at the interrupt flag.
    static constexpr int checkInterval = 10000;
    // The script's names of the catalog blocks, by id.
    static constexpr int blockCount = 9;
    static const char* const blockNames[blockCount];

    explicit ScriptRunner(BuildingDocument& document) : document(document) {}
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the text of a script; path names it in messages ("path:line: message"). False, with
    // Lua's message in error, when it does not run to its end. The edits it made before an
    // error stay in the document.
    [[nodiscard]] bool run(const std::string& text, const std::string& path);
    // Reads the file at path and runs it.
    [[nodiscard]] bool runFile(const std::string& path);
    // The bytes of a script file; false with one line in error.
    [[nodiscard]] static bool readFile(const std::string& path, std::string& text,
                                       std::string& error);

    // Asks the running script to stop with the error "interrupted"; scripts run afterwards stop
    // at once. Safe from a signal handler and from another thread.
    void interrupt() { interrupted.store(true); }
    bool wasInterrupted() const { return interrupted.load(); }

    // Bytes the script may allocate, its clips included.
    size_t memoryLimit = defaultMemoryLimit;
    // Told every checkInterval instructions while the script runs (a progress bar's clock).
    std::function<void()> onRunning;
    std::string error;

private:
    BuildingDocument& document;
    std::atomic<bool> interrupted{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
};

}  // namespace velmur
