/*
 * Records, per cluster, the mesh faces that lie on the cluster's six walls, each under a key
 * hashed from its rounded corners, and hides the faces that meet an equal key across a wall.
 * update reads a mesh through WallFinder, sorts the faces by wall, key and place, and reports
 * which walls changed. match then pairs each wall's keys with the neighbour's opposite wall and
 * clears drawn on the pairs. A record lives in walls, in keysOnly, or is pending in keysFromCells
 * until makeKeys asks the key maker; wallKeys reads whichever form is present.
 */
#include "building/ClusterBorders.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/Shape.h"
#include "geometry/Triangle.h"

namespace velmur {

namespace {

constexpr double steps = 1024.0;  // per cell

using Corner = std::array<long long, 3>;

// Scrambles the running hash so that each corner coordinate folded in by xor affects every bit of
// the key.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// The corners of a face in steps of the grid; false when one is too far out to say.
bool rounded(const Vector4D* const points[3], double perUnit, Corner corners[3]) {
    for (int v = 0; v < 3; ++v) {
        const float xyz[3] = {points[v]->x, points[v]->y, points[v]->z};
        for (int a = 0; a < 3; ++a) {
            const double at = static_cast<double>(xyz[a]) * perUnit;
            // The bound keeps the value far inside long long before the cast; NaN fails the test
            // as well.
            if (!(std::fabs(at) < 1e15)) return false;
            // Rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            corners[v][a] = static_cast<long long>(at < 0.0 ? at - 0.5 : at + 0.5);
        }
    }
    return true;
}

}  // namespace

ClusterBorders::WallFinder::WallFinder(const Grid& grid, long long cluster) {
    // A non-positive or NaN scale leaves the finder unusable, so find then fails for every face.
    if (!(grid.scale > 0.0f)) return;
    grid.getCluster(cluster, coordinates);
    // span is the cluster edge in steps. With clusterSize 16 it is 16384, so cluster coordinate 2
    // has its walls at 32768 and 49152.
    span = grid.clusterSize * static_cast<long long>(steps);
    perUnit = steps / static_cast<double>(grid.scale);
    usable = true;
}

bool ClusterBorders::WallFinder::find(const Vector4D* const points[3], WallKey& found) const {
    Corner corners[3];
    if (!usable || !rounded(points, perUnit, corners)) return false;
    int wall = -1;
    for (int a = 0; a < 3 && wall < 0; ++a) {
        const long long at = corners[0][a];
        // All three corners must share this coordinate for the face to lie in an axis plane.
        if (corners[1][a] != at || corners[2][a] != at) continue;
        if (at == coordinates[a] * span) wall = 2 * a;
        if (at == (coordinates[a] + 1) * span) wall = 2 * a + 1;
    }
    if (wall < 0) return false;
    // Sorting the corners makes the key independent of corner order and orientation, so the two
    // faces of a shared wall hash alike.
    std::sort(corners, corners + 3);
    std::uint64_t key = 0;
    for (const Corner& c : corners)
        for (long long v : c) key = mix(key ^ static_cast<std::uint64_t>(v));
    found = {static_cast<std::uint8_t>(wall), key};
    return true;
}

unsigned ClusterBorders::update(long long cluster, Shape* mesh) {
    std::vector<Face> faces;
    if (mesh) {
        const WallFinder finder(grid, cluster);
        std::uint32_t place = 0;
        // place counts from 1 in mesh order and breaks ties among equal keys, which keeps the sort
        // repeatable.
        for (Triangle* t : mesh->triangles) {
            t->drawn = true;
            ++place;
            WallKey found;
            if (finder.find(t->points, found)) faces.push_back({found.key, t, place, found.wall});
        }
        std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
            if (a.wall != b.wall) return a.wall < b.wall;
            if (a.key != b.key) return a.key < b.key;
            return a.place < b.place;
        });
    }

    unsigned changed = 0;
    std::vector<std::uint64_t> before;
    // Compares each wall's new keys with the old record in whatever form it is held; wallKeys may
    // first make pending keys. This must run before the record is replaced below.
    for (int wall = 0; wall < 6; ++wall) {
        size_t first = 0, last = 0;
        wallRange(faces, wall, first, last);
        wallKeys(cluster, wall, before);
        const bool same = last - first == before.size() &&
                          std::equal(faces.begin() + first, faces.begin() + last, before.begin(),
                                     [](const Face& a, std::uint64_t key) { return a.key == key; });
        if (!same) changed |= 1u << wall;
    }
    // The full face list supersedes any keys-only or pending record.
    keysOnly.erase(cluster);
    keysFromCells.erase(cluster);
    auto found = walls.find(cluster);
    if (faces.empty()) {
        // A mesh without wall faces leaves the cluster in no map, and wallKeys reads that as no
        // faces.
        if (found != walls.end()) walls.erase(found);
    } else if (found != walls.end()) {
        found->second.swap(faces);
    } else {
        walls.emplace(cluster, std::move(faces));
    }
    return changed;
}

unsigned ClusterBorders::forget(long long cluster) {
    unsigned had = 0;
    std::vector<std::uint64_t> keys;
    for (int wall = 0; wall < 6; ++wall) {
        // Pending keys are made here by wallKeys, so the returned bits cover clusters that were
        // recorded by setKeysFromCells.
        wallKeys(cluster, wall, keys);
        if (!keys.empty()) had |= 1u << wall;
    }
    walls.erase(cluster);
    keysOnly.erase(cluster);
    keysFromCells.erase(cluster);
    return had;
}

void ClusterBorders::keepKeysOnly(long long cluster) {
    auto found = walls.find(cluster);
    if (found == walls.end()) return;
    Keys kept;
    kept.keys.reserve(found->second.size());
    for (int wall = 0; wall < 6; ++wall) {
        size_t first = 0, last = 0;
        wallRange(found->second, wall, first, last);
        // start[w] is the offset of wall w's first key, and start[6] closes the last wall.
        kept.start[wall] = static_cast<std::uint32_t>(kept.keys.size());
        for (size_t i = first; i < last; ++i) kept.keys.push_back(found->second[i].key);
    }
    kept.start[6] = static_cast<std::uint32_t>(kept.keys.size());
    walls.erase(found);
    keysOnly[cluster] = std::move(kept);
}

void ClusterBorders::setKeysFromCells(long long cluster) {
    walls.erase(cluster);
    keysOnly.erase(cluster);
    keysFromCells.insert(cluster);
}

void ClusterBorders::makeKeys(long long cluster) {
    // Only a pending cluster is made; erasing it first turns later calls into no-ops.
    if (keysFromCells.erase(cluster) == 0) return;
    std::vector<WallKey> keys;
    if (keyMaker) keyMaker(cluster, keys);
    setKeysOnly(cluster, keys);
}

void ClusterBorders::setKeysOnly(long long cluster, std::vector<WallKey>& keys) {
    walls.erase(cluster);
    keysFromCells.erase(cluster);
    if (keys.empty()) {
        keysOnly.erase(cluster);
        return;
    }
    std::sort(keys.begin(), keys.end(), [](const WallKey& a, const WallKey& b) {
        return a.wall != b.wall ? a.wall < b.wall : a.key < b.key;
    });
    Keys kept;
    kept.keys.reserve(keys.size());
    for (const WallKey& k : keys) kept.keys.push_back(k.key);
    // Each start[w] is the index of the first key whose wall is at least w. Keys on walls 0, 0, 3
    // give start 0, 2, 2, 2, 3, 3, 3.
    for (int wall = 0, at = 0; wall <= 6; ++wall) {
        while (at < static_cast<int>(keys.size()) && keys[static_cast<size_t>(at)].wall < wall)
            ++at;
        kept.start[wall] = static_cast<std::uint32_t>(at);
    }
    kept.start[6] = static_cast<std::uint32_t>(keys.size());
    keysOnly[cluster] = std::move(kept);
}

void ClusterBorders::wallKeys(long long cluster, int wall, std::vector<std::uint64_t>& out) {
    // Pending keys are made first, so the lookups below see them.
    makeKeys(cluster);
    out.clear();
    auto found = walls.find(cluster);
    if (found != walls.end()) {
        size_t first = 0, last = 0;
        wallRange(found->second, wall, first, last);
        for (size_t i = first; i < last; ++i) out.push_back(found->second[i].key);
        return;
    }
    auto kept = keysOnly.find(cluster);
    if (kept == keysOnly.end()) return;
    const Keys& k = kept->second;
    out.assign(k.keys.begin() + k.start[wall], k.keys.begin() + k.start[wall + 1]);
}

bool ClusterBorders::neighbour(long long cluster, int wall, long long& across) const {
    long long coordinates[3];
    grid.getCluster(cluster, coordinates);
    // wall / 2 is the axis, and an odd wall is the high side: wall 3 moves y up by one.
    long long& moved = coordinates[wall / 2];
    moved += (wall % 2 != 0) ? 1 : -1;
    // Cluster coordinates run from -size to size - 1; past either end there is no neighbour.
    if (moved < -grid.size || moved >= grid.size) return false;
    across = grid.getClusterIndex(coordinates[0], coordinates[1], coordinates[2]);
    return true;
}

void ClusterBorders::match(long long cluster) {
    auto mine = walls.find(cluster);
    if (mine == walls.end()) return;
    std::vector<Face>& faces = mine->second;
    for (Face& face : faces) face.face->drawn = true;
    std::vector<std::uint64_t> theirs;
    for (int wall = 0; wall < 6; ++wall) {
        size_t i = 0, end = 0;
        wallRange(faces, wall, i, end);
        long long across = 0;
        if (i == end || !neighbour(cluster, wall, across)) continue;
        // The facing wall is on the same axis but the other side, wall ^ 1: 0 faces 1 and 2 faces
        // 3.
        wallKeys(across, wall ^ 1, theirs);
        // Both lists are sorted by key: equal keys are paired one to one.
        size_t j = 0;
        while (i < end && j < theirs.size()) {
            const std::uint64_t key = faces[i].key, other = theirs[j];
            if (key < other) {
                ++i;
            } else if (other < key) {
                ++j;
            } else {
                // Duplicate keys pair one copy at a time, so two equal faces here need two equal
                // keys there.
                faces[i++].face->drawn = false;
                ++j;
            }
        }
    }
}

void ClusterBorders::wallRange(const std::vector<Face>& faces, int wall, size_t& first,
                               size_t& last) {
    // Faces are sorted by wall first, so both bounds are binary searches on the wall field.
    auto byWall = [](const Face& face, int w) { return face.wall < w; };
    first = static_cast<size_t>(std::lower_bound(faces.begin(), faces.end(), wall, byWall) -
                                faces.begin());
    last = static_cast<size_t>(std::lower_bound(faces.begin(), faces.end(), wall + 1, byWall) -
                               faces.begin());
}

}  // namespace velmur
