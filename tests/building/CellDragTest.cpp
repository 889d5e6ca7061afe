/*
 * Checks CellDrag's three jobs: lineCells, which lists the cells from one end of a line to the
 * other; a box drag, whose two corners give bounds, side lengths and a cell count; and
 * cellInPlane, which finds where a ray meets the layer of the drag's first cell on the chosen
 * axis.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "building/CellDrag.h"

namespace velmur {
namespace {

using Cell = CellDrag::Cell;

TEST(CellDrag, LinesStepAlongTheirLongestAxisFromEndToEnd) {
    struct Case {
        const char* name;
        Cell a, b;
        std::vector<Cell> cells;
    } cases[] = {
        {"one cell", {2, 3, 4}, {2, 3, 4}, {{2, 3, 4}}},
        {"along x backwards",
         {0, 0, 0},
         {-3, 0, 0},
         {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}}},
        {"the diagonal", {0, 0, 0}, {2, 2, 2}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
        {"a shallow slope",
         {0, 0, 0},
         {4, 1, 0},
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellDrag::lineCells(c.a, c.b), c.cells) << "case " << c.name;
    }
    // Every step moves to a touching cell, however the line runs.
    const std::vector<Cell> long_ = CellDrag::lineCells({-7, 3, 11}, {19, -5, 2});
    // From (-7, 3, 11) to (19, -5, 2) the axes differ by 26, 8 and 9 cells, so x leads and 26 + 1
    // = 27 cells are listed.
    ASSERT_EQ(long_.size(), 27u);
    for (size_t s = 1; s < long_.size(); ++s)
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(long_[s][k] - long_[s - 1][k]), 1);
}

TEST(CellDrag, BoxesSpanBothCornersInAnyOrder) {
    CellDrag drag;
    drag.start({3, -1, 5}, 1, CellDrag::Span::box);
    drag.moveTo({1, 2, 5});
    Cell low, high;
    drag.bounds(low, high);
    EXPECT_EQ(low, (Cell{1, -1, 5}));
    EXPECT_EQ(high, (Cell{3, 2, 5}));
    // Corners (3, -1, 5) and (1, 2, 5) span 3 cells on x, 4 on y and 1 on z, so 3 × 4 × 1 = 12
    // cells.
    EXPECT_EQ(drag.sides(), (Cell{3, 4, 1}));
    EXPECT_EQ(drag.boxCells(), 12);
    EXPECT_EQ(drag.cells().size(), 12u);
    EXPECT_TRUE(drag.cells(11).empty()) << "past the limit no cells are listed";
}

// Off the building the second corner lies in the first cell's layer, under the ray.
TEST(CellDrag, TheRayMeetsTheFirstCellsLayer) {
    struct Case {
        const char* name;
        int axis;
        double origin[3], direction[3];
        bool found;
        Cell cell;
    } cases[] = {
        {"straight down onto the layer", 1, {4.5, 10.0, -2.5}, {0.0, -1.0, 0.0}, true, {4, 0, -3}},
        {"slanting", 0, {-10.0, 0.0, 0.0}, {1.0, 0.25, -0.5}, true, {0, 2, -6}},
        {"along the layer", 1, {0.0, 0.5, 0.0}, {1.0, 0.0, 0.0}, false, {}},
        {"away from it", 1, {0.0, 10.0, 0.0}, {0.0, 1.0, 0.0}, false, {}},
    };
    for (const Case& c : cases) {
        CellDrag drag;
        drag.start({0, 0, 0}, c.axis, CellDrag::Span::box);
        // Prefilled away from every expected answer, so a found cell must have been written by the
        // call.
        Cell cell{99, 99, 99};
        EXPECT_EQ(drag.cellInPlane(c.origin, c.direction, cell), c.found) << "case " << c.name;
        // Straight down from x 4.5 and z -2.5, those coordinates are rounded down to cells 4 and
        // -3.
        if (c.found) {
            EXPECT_EQ(cell, c.cell) << "case " << c.name;
        }
    }
}

}  // namespace
}  // namespace velmur
