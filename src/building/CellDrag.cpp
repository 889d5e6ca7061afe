/*
 * Tracks a drag between two grid cells and turns it into the cells it covers. start fixes the
 * first corner and the plane axis, and moveTo sets the second corner, which cellInPlane can find
 * from a ray. bounds, sides and boxCells describe the box between the two corners, and cells lists
 * either that box in x-fastest order or the line from lineCells.
 */
#include "building/CellDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmur {

void CellDrag::start(const Cell& cell, int axis, Span span) {
    dragging = true;
    kind = span;
    // An axis outside 0 to 2 falls back to 1, so cellInPlane always indexes a valid coordinate.
    planeAxis = axis >= 0 && axis < 3 ? axis : 1;
    corner = second = cell;
}

bool CellDrag::cellInPlane(const double origin[3], const double direction[3], Cell& cell) const {
    const int a = planeAxis;
    if (direction[a] == 0.0) return false;
    // The middle of the first cell's layer.
    const double t = (corner[a] + 0.5 - origin[a]) / direction[a];
    // Rejects t of 0 or less and NaN or infinite t, so a ray that points away from the layer gives
    // false.
    if (!(t > 0.0) || !std::isfinite(t)) return false;
    for (int k = 0; k < 3; ++k) {
        // Along the plane axis the cell stays in the first cell's layer. For example, with origin
        // (0.2, 5, 0.3), direction (0, -1, 0) and corner y of 2, t is (2.5 - 5) / -1 = 2.5, which
        // gives cell (0, 2, 0).
        const double v = k == a ? corner[a] : std::floor(origin[k] + t * direction[k]);
        // Far beyond any grid: not a cell.
        if (!(std::fabs(v) < 1e6)) return false;
        cell[k] = static_cast<int>(v);
    }
    return true;
}

void CellDrag::bounds(Cell& low, Cell& high) const {
    for (int k = 0; k < 3; ++k) {
        low[k] = std::min(corner[k], second[k]);
        high[k] = std::max(corner[k], second[k]);
    }
}

CellDrag::Cell CellDrag::sides() const {
    Cell low, high;
    bounds(low, high);
    return {high[0] - low[0] + 1, high[1] - low[1] + 1, high[2] - low[2] + 1};
}

long long CellDrag::boxCells() const {
    const Cell s = sides();
    return static_cast<long long>(s[0]) * s[1] * s[2];
}

std::vector<CellDrag::Cell> CellDrag::cells(long long limit) const {
    if (kind == Span::line) return lineCells(corner, second);
    std::vector<Cell> all;
    // A box over the limit yields an empty list instead of a huge one; a line is never limited.
    if (boxCells() > limit) return all;
    Cell low, high;
    bounds(low, high);
    for (int z = low[2]; z <= high[2]; ++z)
        for (int y = low[1]; y <= high[1]; ++y)
            for (int x = low[0]; x <= high[0]; ++x) all.push_back({x, y, z});
    return all;
}

std::vector<CellDrag::Cell> CellDrag::lineCells(const Cell& a, const Cell& b) {
    const int d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const int steps = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
    std::vector<Cell> line;
    line.reserve(static_cast<size_t>(steps) + 1);
    for (int s = 0; s <= steps; ++s) {
        Cell cell;
        // Each coordinate is rounded per step. From (0,0,0) to (3,1,0) there are 3 steps, and y is
        // round(s / 3), which gives 0, 0, 1, 1 for s = 0 to 3.
        for (int k = 0; k < 3; ++k)
            cell[k] =
                a[k] + (steps == 0
                            ? 0
                            : static_cast<int>(std::lround(static_cast<double>(d[k]) * s / steps)));
        line.push_back(cell);
    }
    return line;
}

}  // namespace velmur
