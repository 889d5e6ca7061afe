#include "geometry/SquareMerger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>

#include "geometry/Triangle.h"

namespace velmur {

namespace {

float coordinate(const Vector4D& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// A square of the grid: the plane it lies on, the side its faces look to (+1 up the axis, -1
// down), their material, and its lowest corner in cells along the plane's two other axes.
struct Square {
    int axis = 0;
    int side = 0;
    long long plane = 0;
    const Material* material = nullptr;
    long long v = 0, u = 0;
    // Walls first, then rows (v), then along a row (u): a wall's squares come row by row.
    bool operator<(const Square& o) const {
        if (axis != o.axis) return axis < o.axis;
        if (side != o.side) return side < o.side;
        if (plane != o.plane) return plane < o.plane;
        if (material != o.material) return std::less<const Material*>()(material, o.material);
        if (v != o.v) return v < o.v;
        return u < o.u;
    }
    bool operator==(const Square& o) const { return !(*this < o) && !(o < *this); }
};

// A face that is half of a square: the corner of the square it leaves out (0 at (u, v), 1 at
// (u + 1, v), 2 at (u, v + 1), 3 at (u + 1, v + 1)), and its place among the faces.
struct Half {
    Square square;
    int missing = 0;
    size_t place = 0;
};

}  // namespace

void SquareMerger::merge(const std::vector<const Triangle*>& faces, std::vector<Face>& merged,
                         std::vector<const Triangle*>& rest) const {
    std::vector<Half> halves;
    halves.reserve(faces.size());
    for (size_t place = 0; place < faces.size(); ++place) {
        const Triangle* t = faces[place];
        // The corners in cells, when they are all on the grid.
        long long g[3][3];
        bool onGrid = cell > 0.0f;
        for (int c = 0; c < 3 && onGrid; ++c)
            for (int axis = 0; axis < 3 && onGrid; ++axis) {
                const float value = coordinate(*t->points[c], axis) / cell;
                const float rounded = std::round(value);
                onGrid = std::fabs(value - rounded) < 1.0f / 4096.0f && std::fabs(rounded) < 1e9f;
                g[c][axis] = static_cast<long long>(rounded);
            }
        int axis = 0;
        while (onGrid && axis < 3 && !(g[0][axis] == g[1][axis] && g[1][axis] == g[2][axis]))
            ++axis;
        if (!onGrid || axis == 3) continue;
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        const long long u = std::min({g[0][a], g[1][a], g[2][a]}),
                        v = std::min({g[0][b], g[1][b], g[2][b]});
        // Three distinct corners of the square at (u, v): a half of it.
        int corners = 0;
        bool half = true;
        for (int c = 0; c < 3 && half; ++c) {
            const long long du = g[c][a] - u, dv = g[c][b] - v;
            half = du >= 0 && du <= 1 && dv >= 0 && dv <= 1;
            const int bit = half ? 1 << (du + 2 * dv) : 0;
            half = half && (corners & bit) == 0;
            corners |= bit;
        }
        const float along = coordinate(t->getNormal(), axis);
        if (!half || along == 0.0f) continue;
        int missing = 0;
        while (corners & (1 << missing)) ++missing;
        halves.push_back(
            {{axis, along > 0.0f ? 1 : -1, g[0][axis], t->material, v, u}, missing, place});
    }
    std::sort(halves.begin(), halves.end(), [](const Half& p, const Half& q) {
        return p.square < q.square || (p.square == q.square && p.place < q.place);
    });
    // A square is whole when exactly two halves leave out opposite corners: they share a
    // diagonal and cover it. The whole squares come out sorted.
    std::vector<Square> whole;
    std::vector<char> inSquare(faces.size(), 0);
    for (size_t first = 0, next = 0; first < halves.size(); first = next) {
        next = first + 1;
        while (next < halves.size() && halves[next].square == halves[first].square) ++next;
        if (next - first != 2 || halves[first].missing + halves[first + 1].missing != 3 ||
            halves[first].missing == halves[first + 1].missing)
            continue;
        whole.push_back(halves[first].square);
        inSquare[halves[first].place] = inSquare[halves[first + 1].place] = 1;
    }
    // Merged along rows, then rows of the same span upward.
    std::vector<char> taken(whole.size(), 0);
    for (size_t start = 0; start < whole.size(); ++start) {
        if (taken[start]) continue;
        const Square& first = whole[start];
        // Whether whole square k is free and the one at (u, v) of the first's wall.
        auto isAt = [&](size_t k, long long u, long long v) {
            if (k >= whole.size() || taken[k]) return false;
            const Square& s = whole[k];
            return s.axis == first.axis && s.side == first.side && s.plane == first.plane &&
                   s.material == first.material && s.u == u && s.v == v;
        };
        long long width = 0;
        for (size_t k = start; isAt(k, first.u + width, first.v); ++k, ++width) taken[k] = 1;
        long long height = 1;
        for (;; ++height) {
            Square row = first;
            row.v = first.v + height;
            const size_t at =
                size_t(std::lower_bound(whole.begin(), whole.end(), row) - whole.begin());
            bool all = true;
            for (long long k = 0; all && k < width; ++k)
                all = isAt(at + size_t(k), first.u + k, row.v);
            if (!all) break;
            for (long long k = 0; k < width; ++k) taken[at + size_t(k)] = 1;
        }
        const int axis = first.axis, a = (axis + 1) % 3, b = (axis + 2) % 3;
        auto corner = [&](long long u, long long v) {
            float p[3];
            p[axis] = static_cast<float>(first.plane) * cell;
            p[a] = static_cast<float>(u) * cell;
            p[b] = static_cast<float>(v) * cell;
            return Vector4D(p[0], p[1], p[2], 1.0f);
        };
        const Vector4D p0 = corner(first.u, first.v), p1 = corner(first.u + width, first.v),
                       p2 = corner(first.u + width, first.v + height),
                       p3 = corner(first.u, first.v + height);
        Face face;
        face.material = first.material;
        float n[3] = {0.0f, 0.0f, 0.0f};
        n[axis] = static_cast<float>(first.side);
        face.normal = Vector4D(n[0], n[1], n[2], 0.0f);
        // Axes a, b, axis turn the right way: p0, p1, p2 faces up the axis.
        const bool up = first.side > 0;
        for (const auto& [x, y, z] : {std::tie(p0, p1, p2), std::tie(p0, p2, p3)}) {
            face.points[0] = x;
            face.points[1] = up ? y : z;
            face.points[2] = up ? z : y;
            merged.push_back(face);
        }
    }
    for (size_t place = 0; place < faces.size(); ++place)
        if (!inSquare[place]) rest.push_back(faces[place]);
}

}  // namespace velmur
