/*
 * Checks EditorStatus::text() and swatchColumn() for three states, each copied from a start state
 * and changed. The expected swatch column comes from the expected text itself, so each case states
 * the line only once.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/EditorStatus.h"

namespace velmur {
namespace {

// The words of the status line for tools in various states; the swatch takes the two blank
// columns after the material's number.
TEST(EditorStatus, TextTellsTheToolTheCellTheCountAndTheFile) {
    EditorStatus start;
    start.shape = "cube";
    start.blocks = 1;
    start.file = "SaveTest.sav";
    // Axis 2 is expected to print as "z", the cell as its three numbers, and unsaved as a "*"
    // after the file name.
    EditorStatus busy = start;
    busy.removal = true;
    busy.shape = "smooth cylinder";
    busy.axis = 2;
    busy.orientation = 17;
    busy.material = 2;
    busy.hasCell = true;
    busy.cell[0] = -1;
    busy.cell[1] = 0;
    busy.cell[2] = 2048;
    busy.blocks = 1000000;
    busy.file = "tower.sav";
    busy.unsaved = true;
    // This differs from start only in blocks, so it checks the plural "0 blocks" against start's
    // "1 block".
    EditorStatus empty = start;
    empty.blocks = 0;
    const struct {
        const char* name;
        EditorStatus status;
        const char* text;
    } cases[] = {
        {"at start", start,
         "adding | cube | axis x, orientation 0 | material 0    | cell - | 1 block | SaveTest.sav"},
        {"removal on a cell, unsaved", busy,
         "removal | smooth cylinder | axis z, orientation 17 | material 2    | cell -1 0 2048 | "
         "1000000 blocks | tower.sav*"},
        {"no block", empty,
         "adding | cube | axis x, orientation 0 | material 0    | cell - | 0 blocks | "
         "SaveTest.sav"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.text(), c.text) << "case " << c.name;
        const std::string text = c.text;
        // The swatch column is one past where the four blanks after the material's number begin,
        // so it skips the first blank.
        EXPECT_EQ(c.status.swatchColumn(), static_cast<int>(text.find("    |") + 1))
            << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur
