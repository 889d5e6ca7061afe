/*
 * Builds compressed cell lists. One pass counts how many boxes each cell receives, a prefix sum
 * turns the counts into starts, and a second pass writes ranks into items. canRefile lets a moved
 * box keep its filing while its cell range is unchanged.
 */
#include "scene/BoxGrid.h"

namespace velmur {

bool BoxGrid::build(const std::vector<Vector4D>& lows, const std::vector<Vector4D>& highs,
                    float cellEdge, size_t mostCells) {
    start.clear();
    items.clear();
    seen.clear();
    reach = 0.0f;
    if (lows.empty()) return true;
    Vector4D lo = lows.front(), hi = highs.front();
    for (size_t k = 0; k < lows.size(); ++k) {
        lo.minimize(lows[k]);
        hi.maximize(highs[k]);
    }
    // magnitude is at least 1 and grows with the coordinates, so the margin stays above float
    // rounding for boxes far from the origin.
    float magnitude = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(at(lo, axis)) || !std::isfinite(at(hi, axis))) return false;
        magnitude = std::max({magnitude, std::fabs(at(lo, axis)), std::fabs(at(hi, axis))});
    }
    edge = cellEdge;
    for (;;) {
        margin = 1e-3f * edge + 1e-5f * magnitude;
        low = lo - Vector4D(margin, margin, margin, 0.0f);
        size_t cells = 1;
        for (int axis = 0; axis < 3; ++axis) {
            // The count covers the span widened by the margin on both sides; for example, a span
            // of 10 with margin 0.01 and edge 4 gives int(10.02 / 4) + 1 = 3 cells.
            n[axis] = static_cast<int>((at(hi, axis) + margin - at(low, axis)) / edge) + 1;
            cells *= static_cast<size_t>(n[axis]);
        }
        if (cells <= mostCells) break;
        edge *= 2.0f;
    }
    const size_t cells = static_cast<size_t>(n[0]) * n[1] * n[2];
    start.assign(cells + 1, 0);
    std::vector<int> ranges(6 * lows.size());
    for (size_t k = 0; k < lows.size(); ++k) {
        reach = std::max(reach, (highs[k] - lows[k]).norm3D());
        int* r = &ranges[6 * k];
        cellRange(lows[k], highs[k], r);
        forCells(r, [this](size_t c) { ++start[c + 1]; });
    }
    for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    items.resize(start[cells]);
    // fill begins at each cell's start and advances as ranks are written, so each cell lists its
    // ranks in increasing order.
    std::vector<unsigned int> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < lows.size(); ++k)
        forCells(&ranges[6 * k],
                 [&](size_t c) { items[fill[c]++] = static_cast<unsigned int>(k); });
    // Clearing seen and resetting stamp lets the next walk start a fresh round of marking.
    seen.assign(lows.size(), 0);
    stamp = 0;
    return true;
}

bool BoxGrid::canRefile(const Vector4D& before, const Vector4D& beforeHigh, const Vector4D& low,
                        const Vector4D& high) const {
    // An empty grid, or a box longer than the longest one filed, needs a rebuild; the negated test
    // also turns away NaN lengths.
    if (items.empty() || !((high - low).norm3D() <= reach)) return false;
    for (int axis = 0; axis < 3; ++axis) {
        const float first = at(this->low, axis), last = first + edge * static_cast<float>(n[axis]);
        // Within the grid, margins included: cellOf clamps what lies beyond.
        if (!(at(low, axis) - margin >= first && at(high, axis) + margin <= last)) return false;
        if (cellOf(at(low, axis) - margin, axis) != cellOf(at(before, axis) - margin, axis) ||
            cellOf(at(high, axis) + margin, axis) != cellOf(at(beforeHigh, axis) + margin, axis))
            return false;
    }
    return true;
}

}  // namespace velmur
