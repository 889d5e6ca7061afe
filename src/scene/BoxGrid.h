#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "math/Vector4D.h"

namespace velmur {

// Boxes filed by the cells of a uniform grid that they overlap (widened by a margin), and a walk
// of the cells along a line that meets each box once, in the order the line reaches it. Picking
// uses it to ask only what lies along the line: the faces of a mesh, the parts of a compound.
class BoxGrid {
public:
    // Files boxes[k] = (low, high) as rank k. Cells have the given edge, doubled until there are
    // at most mostCells of them. False when a corner is not finite.
    bool build(const std::vector<Vector4D>& lows, const std::vector<Vector4D>& highs,
               float cellEdge, size_t mostCells);

    // Whether a box filed from before to beforeHigh may become the box from low to high without
    // filing anew: it lies in the same cells, within the grid, and is no longer than the longest.
    bool canRefile(const Vector4D& before, const Vector4D& beforeHigh, const Vector4D& low,
                   const Vector4D& high) const;

    // Calls visit(rank) for each box filed in a cell where a box from low to high would be filed
    // (a rank may come more than once): those include the box filed from low to high.
    template <class Visit>
    void forEachFiled(const Vector4D& low, const Vector4D& high, Visit visit) const;

    // Larger than the rounding of a line test and of the walk, far below a cell.
    float getMargin() const { return margin; }
    // The largest box diagonal.
    float getReach() const { return reach; }

    // Walks the cells that the line origin + t × direction crosses, from t = from (or where the
    // line enters the grid) on. Before each cell, stop(enter) with the t where the line enters
    // it may end the walk; then visit(rank) is called for each box of the cell not met before.
    template <class Stop, class Visit>
    void walk(const Vector4D& origin, const Vector4D& direction, float from, Stop stop,
              Visit visit);

private:
    static float at(const Vector4D& v, int axis) {
        return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
    }
    int cellOf(float v, int axis) const {
        const float c = std::floor((v - at(low, axis)) / edge);
        if (!(c > 0.0f)) return 0;
        return c >= static_cast<float>(n[axis] - 1) ? n[axis] - 1 : static_cast<int>(c);
    }
    size_t index(const int c[3]) const {
        return static_cast<size_t>(c[0]) +
               static_cast<size_t>(n[0]) * (static_cast<size_t>(c[1]) +
                                            static_cast<size_t>(n[1]) * static_cast<size_t>(c[2]));
    }
    // The cells where the box from low to high is filed: r = first cell, then last, per axis.
    void cellRange(const Vector4D& low, const Vector4D& high, int r[6]) const {
        for (int axis = 0; axis < 3; ++axis) {
            r[axis] = cellOf(at(low, axis) - margin, axis);
            r[3 + axis] = cellOf(at(high, axis) + margin, axis);
        }
    }
    template <class Visit>
    void forCells(const int r[6], Visit visit) const {
        int c[3];
        for (c[2] = r[2]; c[2] <= r[5]; ++c[2])
            for (c[1] = r[1]; c[1] <= r[4]; ++c[1])
                for (c[0] = r[0]; c[0] <= r[3]; ++c[0]) visit(index(c));
    }

    Vector4D low;
    float edge = 1.0f;
    int n[3] = {0, 0, 0};
    float margin = 0.0f;
    float reach = 0.0f;
    // Cell c holds the ranks items[start[c]] … items[start[c + 1] - 1].
    std::vector<unsigned int> start;
    std::vector<unsigned int> items;
    std::vector<unsigned int> seen;
    unsigned int stamp = 0;
};

template <class Visit>
void BoxGrid::forEachFiled(const Vector4D& low, const Vector4D& high, Visit visit) const {
    if (items.empty()) return;
    int r[6];
    cellRange(low, high, r);
    forCells(r, [&](size_t c) {
        for (unsigned int k = start[c]; k < start[c + 1]; ++k) visit(items[k]);
    });
}

template <class Stop, class Visit>
void BoxGrid::walk(const Vector4D& origin, const Vector4D& direction, float from, Stop stop,
                   Visit visit) {
    if (items.empty()) return;
    float t0 = from;
    float t1 = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = at(low, axis), hi = at(low, axis) + edge * static_cast<float>(n[axis]);
        const float o = at(origin, axis), d = at(direction, axis);
        if (d == 0.0f) {
            if (o < lo || o > hi) return;
            continue;
        }
        float ta = (lo - o) / d, tb = (hi - o) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (!(t0 <= t1)) return;

    if (++stamp == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        stamp = 1;
    }
    int cell[3], step[3];
    float next[3], delta[3];
    const Vector4D entry = origin + direction * t0;
    for (int axis = 0; axis < 3; ++axis) {
        cell[axis] = cellOf(at(entry, axis), axis);
        const float d = at(direction, axis);
        step[axis] = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
        if (step[axis] == 0) {
            next[axis] = delta[axis] = std::numeric_limits<float>::infinity();
            continue;
        }
        const float boundary = at(low, axis) + edge * static_cast<float>(cell[axis] + (d > 0.0f));
        next[axis] = (boundary - at(origin, axis)) / d;
        delta[axis] = edge / std::fabs(d);
    }

    float enter = t0;
    for (;;) {
        if (stop(enter)) return;
        const size_t c = index(cell);
        for (unsigned int k = start[c]; k < start[c + 1]; ++k) {
            const unsigned int rank = items[k];
            if (seen[rank] == stamp) continue;
            seen[rank] = stamp;
            visit(rank);
        }
        const int axis =
            next[0] <= next[1] ? (next[0] <= next[2] ? 0 : 2) : (next[1] <= next[2] ? 1 : 2);
        if (!(next[axis] <= t1)) return;
        cell[axis] += step[axis];
        if (cell[axis] < 0 || cell[axis] >= n[axis]) return;
        enter = next[axis];
        next[axis] += delta[axis];
    }
}

}  // namespace velmur
