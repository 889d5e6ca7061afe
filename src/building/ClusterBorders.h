#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "building/BuildingVoxel.h"
#include "math/Vector4D.h"
#include "voxel/VoxelBufferSparseObject.h"

namespace velmur {

class Shape;
class Triangle;

// The faces of each cluster's mesh that lie on the walls of the cluster, and which of them meet
// an equal face of the neighbouring cluster across a wall. Such a pair is what fusing the two
// blocks into one mesh would have cancelled: both faces lie inside the building, so neither is
// drawn, while both stay in the meshes (they are saved and picked as before).
// Faces are compared by their corners rounded to 1/1024 of a cell, as a set (orientation does
// not matter, as in fusing); a pair missed by the rounding is merely drawn.
class ClusterBorders {
public:
    using Grid = VoxelBufferSparseObject<BuildingVoxel>;

    // The grid gives the cluster layout and the cell scale, read at each call.
    explicit ClusterBorders(const Grid& grid) : grid(grid) {}

    // A face on a wall of a cluster: the wall (as in update) and the face's key.
    struct WallKey {
        std::uint8_t wall;
        std::uint64_t key;
    };
    // Tells which wall of one cluster a face lies on, from its corners.
    class WallFinder {
    public:
        WallFinder(const Grid& grid, long long cluster);
        // False when the face lies on none of the cluster's walls, or too far out to say.
        bool find(const Vector4D* const corners[3], WallKey& found) const;

    private:
        long long coordinates[3] = {0, 0, 0};
        long long span = 0;
        double perUnit = 0.0;
        bool usable = false;
    };

    // Reads again the wall faces of a cluster's mesh (null: none) and marks every face of it
    // drawn until match says otherwise; returns the walls whose faces changed, one bit per wall
    // (bit 2a: the low wall on axis a, 2a + 1: the high one).
    unsigned update(long long cluster, Shape* mesh);
    // Forgets a cluster; returns the walls that had faces.
    unsigned forget(long long cluster);
    // Keeps of a cluster's wall faces only what its neighbours are matched against, for a mesh
    // that drops the faces it does not draw. The cluster itself can be matched again only once
    // update has read its whole mesh again.
    void keepKeysOnly(long long cluster);
    // Records a cluster by the keys of its wall faces alone, as keepKeysOnly leaves it, for a
    // mesh made without the faces it hides; in any order.
    void setKeysOnly(long long cluster, std::vector<WallKey>& keys);
    // Gives the keys of a cluster's wall faces from its cells (see setKeysFromCells).
    using KeyMaker = std::function<void(long long cluster, std::vector<WallKey>& keys)>;
    void setKeyMaker(KeyMaker maker) { keyMaker = std::move(maker); }
    // Records a cluster whose keys the key maker gives from its cells, made only when first
    // asked for: most clusters of an opened building are never matched again. The cells must
    // stay as they are until makeKeys is called.
    void setKeysFromCells(long long cluster);
    // Makes the keys of a cluster recorded by setKeysFromCells now, before its cells change.
    void makeKeys(long long cluster);
    void clear() {
        walls.clear();
        keysOnly.clear();
        keysFromCells.clear();
    }
    // The cluster across a wall; false beyond the grid.
    bool neighbour(long long cluster, int wall, long long& across) const;
    // Marks the wall faces of a cluster drawn or not, by whether they meet an equal face across
    // the wall. The cluster's mesh must have kept every wall face since it was last read: only
    // the faces of cells away from the walls may have changed. A cluster kept as keys only is
    // left as it is.
    void match(long long cluster);

private:
    struct Face {
        std::uint64_t key;
        Triangle* face;
        std::uint32_t place;  // in the mesh, to keep the mesh order among equal keys
        std::uint8_t wall;
    };
    // The keys of a cluster's wall faces, sorted by wall, then key; wall w holds
    // [start[w], start[w + 1]).
    struct Keys {
        std::vector<std::uint64_t> keys;
        std::uint32_t start[7] = {};
    };
    // The faces of one wall in a sorted list: [first, last).
    static void wallRange(const std::vector<Face>& faces, int wall, size_t& first, size_t& last);
    // The sorted keys of a cluster's faces on one wall, from either record; empty without one.
    void wallKeys(long long cluster, int wall, std::vector<std::uint64_t>& out);

    const Grid& grid;
    // Per cluster, its wall faces sorted by wall, then key, then place.
    std::unordered_map<long long, std::vector<Face>> walls;
    // The clusters kept by their keys alone (in neither map: no wall faces).
    std::unordered_map<long long, Keys> keysOnly;
    // The clusters whose keys are still to be made from their cells.
    std::unordered_set<long long> keysFromCells;
    KeyMaker keyMaker;
};

}  // namespace velmur
