#pragma once

#include <string>

#include "math/Vector4D.h"

namespace velmur {

class ApplicationAddShape;

// What the editor's status line tells: the tool's mode, next block (shape, rotation axis and
// orientation, material and its colour), the cell under the cursor, the size of the building and
// the file with its unsaved mark.
struct EditorStatus {
    // The state of a running editor.
    static EditorStatus of(const ApplicationAddShape& app);

    // One line, e.g. "adding | cube | axis x, orientation 0 | material 0    | cell -1 0 0 |
    // 1 block | SaveTest.sav*"; the swatch of the material's colour covers two blank columns.
    std::string text() const;
    // The first of the swatch's columns in text().
    int swatchColumn() const;
    static constexpr int swatchColumns = 2;

    // The tool when it is not the single block's ("box", "line", "paint"): first on the line.
    std::string tool;
    // While a drag spans cells, they take the cell's place: "12 x 3 x 8 = 288 blocks" for a
    // box, "line of 12 blocks" for a line.
    bool dragging = false;
    bool spansLine = false;
    int sides[3] = {1, 1, 1};
    long long dragCells = 0;
    bool removal = false;
    std::string shape;
    int axis = 0;
    unsigned int orientation = 0;
    unsigned int material = 0;
    Vector4D colour;
    bool hasCell = false;
    int cell[3] = {0, 0, 0};
    long long blocks = 0;
    std::string file;
    bool unsaved = false;

private:
    // The text up to the swatch.
    std::string beforeSwatch() const;
};

}  // namespace velmur
