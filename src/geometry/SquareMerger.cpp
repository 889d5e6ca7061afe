#include "geometry/SquareMerger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "geometry/Triangle.h"

namespace velmur {

namespace {

float coordinate(const Vector4D& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// A plane of the grid seen from one side, in one material.
struct Wall {
    int axis = 0;
    int side = 0;  // +1: the faces look up the axis, -1: down
    long long plane = 0;
    const Material* material = nullptr;
    bool operator==(const Wall& o) const {
        return axis == o.axis && side == o.side && plane == o.plane && material == o.material;
    }
};

// A square of the grid; side 0: none, for the faces that are no half of one.
struct Square {
    Wall wall;
    long long u = 0, v = 0;  // lowest corner, in cells along the plane's two other axes
    bool operator==(const Square& o) const { return wall == o.wall && u == o.u && v == o.v; }
};

struct SquareHash {
    size_t operator()(const Square& s) const {
        uint64_t h = std::hash<const void*>()(s.wall.material);
        for (long long part :
             {static_cast<long long>(s.wall.axis * 2 + (s.wall.side > 0)), s.wall.plane, s.u, s.v})
            h = (h ^ static_cast<uint64_t>(part)) * 0x100000001B3ull;
        return static_cast<size_t>(h);
    }
};

// The halves found of one square: the corner each leaves out (0 at (u, v), 1 at (u + 1, v),
// 2 at (u, v + 1), 3 at (u + 1, v + 1)).
struct Halves {
    const Triangle* face[2] = {nullptr, nullptr};
    int missing[2] = {0, 0};
    int count = 0;
};

}  // namespace

void SquareMerger::merge(const std::vector<const Triangle*>& faces, std::vector<Face>& merged,
                         std::vector<const Triangle*>& rest) const {
    std::unordered_map<Square, Halves, SquareHash> squares;
    std::vector<std::pair<const Triangle*, Square>> found;
    found.reserve(faces.size());
    for (const Triangle* t : faces) {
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
        if (!onGrid || axis == 3) {
            found.emplace_back(t, Square());
            continue;
        }
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        const long long u = std::min({g[0][a], g[1][a], g[2][a]}),
                        v = std::min({g[0][b], g[1][b], g[2][b]});
        // Three distinct corners of the square at (u, v): a half of it.
        int corners = 0;
        bool half = true;
        for (int c = 0; c < 3 && half; ++c) {
            const long long du = g[c][a] - u, dv = g[c][b] - v;
            half = du >= 0 && du <= 1 && dv >= 0 && dv <= 1;
            const int bit = 1 << (du + 2 * dv);
            half = half && (corners & bit) == 0;
            corners |= bit;
        }
        const float along = coordinate(t->getNormal(), axis);
        if (!half || along == 0.0f) {
            found.emplace_back(t, Square());
            continue;
        }
        Square square{{axis, along > 0.0f ? 1 : -1, g[0][axis], t->material}, u, v};
        Halves& halves = squares[square];
        if (halves.count < 2) {
            halves.face[halves.count] = t;
            halves.missing[halves.count] = __builtin_ctz(~corners & 15);
        }
        ++halves.count;
        found.emplace_back(t, square);
    }
    // Two halves that leave out opposite corners share a diagonal and cover the square.
    auto whole = [](const Halves& h) {
        return h.count == 2 && h.missing[0] + h.missing[1] == 3 && h.missing[0] != h.missing[1];
    };
    // The whole squares of each wall, merged along rows, then rows of the same span upward.
    std::unordered_set<Square, SquareHash> taken;
    std::vector<Square> ordered;
    for (const auto& [square, halves] : squares)
        if (whole(halves)) ordered.push_back(square);
    std::sort(ordered.begin(), ordered.end(), [](const Square& p, const Square& q) {
        return std::tie(p.wall.axis, p.wall.side, p.wall.plane, p.wall.material, p.v, p.u) <
               std::tie(q.wall.axis, q.wall.side, q.wall.plane, q.wall.material, q.v, q.u);
    });
    auto free = [&](const Square& s) {
        auto at = squares.find(s);
        return at != squares.end() && whole(at->second) && taken.count(s) == 0;
    };
    for (const Square& first : ordered) {
        if (taken.count(first) != 0) continue;
        Square next = first;
        long long width = 0;
        for (; free(next); ++next.u, ++width) taken.insert(next);
        long long height = 1;
        for (;; ++height) {
            Square row = first;
            row.v = first.v + height;
            bool all = true;
            for (long long k = 0; k < width && all; ++k, ++row.u) all = free(row);
            if (!all) break;
            row.u = first.u;
            for (long long k = 0; k < width; ++k, ++row.u) taken.insert(row);
        }
        const int axis = first.wall.axis, a = (axis + 1) % 3, b = (axis + 2) % 3;
        auto corner = [&](long long u, long long v) {
            float p[3];
            p[axis] = static_cast<float>(first.wall.plane) * cell;
            p[a] = static_cast<float>(u) * cell;
            p[b] = static_cast<float>(v) * cell;
            return Vector4D(p[0], p[1], p[2], 1.0f);
        };
        const Vector4D p0 = corner(first.u, first.v), p1 = corner(first.u + width, first.v),
                       p2 = corner(first.u + width, first.v + height),
                       p3 = corner(first.u, first.v + height);
        Face face;
        face.material = first.wall.material;
        float n[3] = {0.0f, 0.0f, 0.0f};
        n[axis] = static_cast<float>(first.wall.side);
        face.normal = Vector4D(n[0], n[1], n[2], 0.0f);
        // Axes a, b, axis turn the right way: p0, p1, p2 faces up the axis.
        const bool up = first.wall.side > 0;
        for (const auto& [x, y, z] : {std::tie(p0, p1, p2), std::tie(p0, p2, p3)}) {
            face.points[0] = x;
            face.points[1] = up ? y : z;
            face.points[2] = up ? z : y;
            merged.push_back(face);
        }
    }
    for (const auto& [t, square] : found) {
        auto at = squares.find(square);
        if (at == squares.end() || !whole(at->second)) rest.push_back(t);
    }
}

}  // namespace velmur
