#pragma once

#include <array>
#include <vector>

namespace velmur {

// A right-button drag of the box, line and paint tools, in cells: the cell under the press, the
// cell under the cursor now, and the plane of the first face, which holds the second corner
// while the cursor is off the building.
class CellDrag {
public:
    using Cell = std::array<int, 3>;
    enum class Span { box, line };

    // Starts at the cell; axis (0 to 2) is that of the pressed face's normal.
    void start(const Cell& cell, int axis, Span span);
    void cancel() { dragging = false; }
    bool active() const { return dragging; }
    Span span() const { return kind; }

    void moveTo(const Cell& cell) { second = cell; }
    // The cell of the first cell's layer across the pressed face's axis that the ray crosses,
    // origin and direction given in cells (a cell's corner at its integer coordinates); false
    // when the ray runs along the layer or away from it.
    [[nodiscard]] bool cellInPlane(const double origin[3], const double direction[3],
                                   Cell& cell) const;

    const Cell& first() const { return corner; }
    const Cell& last() const { return second; }
    // The box between the two cells, both included.
    void bounds(Cell& low, Cell& high) const;
    // The box's size along each axis, and its number of cells.
    Cell sides() const;
    long long boxCells() const;
    // The cells the drag spans: the line's, or the box's when it has at most limit cells.
    std::vector<Cell> cells(long long limit = 1 << 20) const;

    // The cells of the 3D line from a to b: one per step along its longest axis, each the
    // nearest to the exact line, both ends included.
    static std::vector<Cell> lineCells(const Cell& a, const Cell& b);

private:
    bool dragging = false;
    Span kind = Span::box;
    int planeAxis = 1;
    Cell corner{0, 0, 0};
    Cell second{0, 0, 0};
};

}  // namespace velmur
