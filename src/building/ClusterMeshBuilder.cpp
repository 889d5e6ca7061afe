/*
 * Builds one cluster's triangle mesh from per-block templates and leaves out the faces that a
 * neighbouring cell covers. templateOf converts each block and rotation once into placed faces,
 * each tagged with the unit-cell side it lies on, plus a pattern number per side so that equal
 * sides compare as ints. gather reads the cluster's runs into a grid padded by one cell on each
 * side, and can also fill that halo from the six neighbouring clusters. make emits the uncovered
 * faces of each cell, and wallKeys produces the ClusterBorders keys of the faces on the cluster's
 * walls.
 */
#include "building/ClusterMeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "building/BuildingBlock.h"
#include "building/BuildingVoxel.h"
#include "building/CompactBuilding.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"

namespace velmur {

namespace {

constexpr int insideCell = 6;
// A side is numbered 2 * axis + high, so its opposite differs only in the low bit; step gives the
// neighbouring cell across each side.
constexpr int opposite[6] = {1, 0, 3, 2, 5, 4};
constexpr int step[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

float coordinate(const Vector4D& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The side of the unit cell (edge s, lowest corner at the origin) all three corners lie on.
int sideOf(const Triangle& face, float s) {
    // The tolerance scales with the edge: for s = 2, a corner within 0.0002 of a plane counts as
    // on it.
    const float tolerance = 1e-4f * s;
    for (int axis = 0; axis < 3; ++axis) {
        for (int high = 0; high < 2; ++high) {
            const float plane = high ? s : 0.0f;
            bool on = true;
            for (const Vector4D* p : face.points)
                on = on && std::fabs(coordinate(*p, axis) - plane) < tolerance;
            if (on) return 2 * axis + high;
        }
    }
    return insideCell;
}

// Whether two faces, each moved by its own offset, have the same corners (Triangle's equality).
bool sameFace(const Triangle& a, const Vector4D& offsetA, const Triangle& b,
              const Vector4D& offsetB) {
    for (const Vector4D* corner : a.points) {
        const Vector4D p = *corner + offsetA;
        bool found = false;
        // Exact float comparison of the moved corners: each corner of a must equal some corner of
        // b, so corner order does not matter.
        for (const Vector4D* other : b.points) found = found || p == *other + offsetB;
        if (!found) return false;
    }
    return true;
}

}  // namespace

const ClusterMeshBuilder::Template& ClusterMeshBuilder::templateOf(const BuildingBlock* block,
                                                                   unsigned int rotation) {
    // There is one slot per block id and rotation, grown on demand; a slot that holds a different
    // block pointer is rebuilt.
    const size_t slot = static_cast<size_t>(block->id) * BuildingVoxel::rotationCount + rotation;
    if (templates.size() <= slot) templates.resize(slot + 1);
    std::unique_ptr<Template>& entry = templates[slot];
    if (entry && entry->block == block) return *entry;
    entry = std::make_unique<Template>();
    entry->block = block;
    const float s = building.getScale();
    std::unique_ptr<Shape> shape(block->createShape());
    if (shape) {
        shape->transform(building.getPlacement(BuildingVoxel::matricesRotation[rotation], 0, 0, 0));
        for (const Triangle* face : shape->triangles) {
            const int side = sideOf(*face, s);
            entry->side.push_back(side);
            if (side == insideCell) {
                entry->inside = true;
            } else {
                entry->sideFaces[side].push_back(static_cast<int>(entry->faces.size()));
                entry->sides |= 1u << side;
            }
            // faces keeps every face in shape order, so side and sideFaces index into the same
            // list.
            entry->faces.push_back(std::make_unique<Triangle>(*face));
        }
    }
    // A side's faces as corners in the plane of that side, rounded: equal lists meet exactly.
    for (int side = 0; side < 6; ++side) {
        if (entry->sideFaces[side].empty()) continue;
        const int axis = side / 2;
        std::vector<std::array<long, 6>> corners;
        for (int index : entry->sideFaces[side]) {
            std::array<std::pair<long, long>, 3> points;
            for (int c = 0; c < 3; ++c) {
                const Vector4D& p = *entry->faces[index]->points[c];
                long uv[2];
                for (int a = 0, n = 0; a < 3; ++a)
                    if (a != axis) uv[n++] = std::lround(coordinate(p, a) / s * 4096.0f);
                points[c] = {uv[0], uv[1]};
            }
            // Sorting corners, and then faces, makes the key independent of both orders.
            std::sort(points.begin(), points.end());
            corners.push_back({points[0].first, points[0].second, points[1].first, points[1].second,
                               points[2].first, points[2].second});
        }
        std::sort(corners.begin(), corners.end());
        // The axis leads the key, so sides on different axes never share a pattern.
        std::vector<int> key{axis};
        for (const auto& face : corners) key.insert(key.end(), face.begin(), face.end());
        auto found = std::find(patterns.begin(), patterns.end(), key);
        // Pattern numbers start at 1 and are shared by every template side with the same key.
        entry->pattern[side] = static_cast<int>(found - patterns.begin()) + 1;
        if (found == patterns.end()) patterns.push_back(std::move(key));
    }
    return *entry;
}

std::unique_ptr<Shape> ClusterMeshBuilder::build(long long clusterIndex) {
    bool hasFaces = false;
    // Neighbours are not read, so faces against other clusters are kept.
    return make(clusterIndex, false, hasFaces);
}

std::unique_ptr<Shape> ClusterMeshBuilder::buildDrawn(long long clusterIndex, bool& hasFaces) {
    return make(clusterIndex, true, hasFaces);
}

void ClusterMeshBuilder::readRuns(long long clusterIndex,
                                  const VoxelBufferDenseObject<BuildingVoxel>& cells,
                                  std::vector<Run>& into) {
    into.clear();
    // count is every cell of the cubic buffer, that is n cubed.
    const size_t count = static_cast<size_t>(cells.size) * cells.size * cells.size;
    auto add = [&](size_t first, size_t length, const BuildingBlock* block, unsigned int rotation,
                   const Material* material) {
        Run run{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(length), nullptr,
                material};
        // Rotation codes out of range fall back to 0; a run without a block keeps a null kind.
        if (block)
            run.kind = &templateOf(block, rotation < BuildingVoxel::rotationCount ? rotation : 0);
        into.push_back(run);
    };
    // Kept compact cells are decoded directly into runs. If decoding fails, the partial runs are
    // dropped and the dense cells are read instead.
    if (const std::string* record = building.keptCompactCells(clusterIndex)) {
        if (CompactBuilding::decodeRuns(
                *record, count,
                [&](uint64_t first, uint64_t length, const BuildingBlock* block,
                    unsigned int rotation,
                    const Material* material) { add(first, length, block, rotation, material); }))
            return;
        into.clear();
    }
    cells.makeCells();
    for (size_t c = 0; c < count && c < cells.data.size(); ++c) {
        const BuildingVoxel* voxel = cells.data[c];
        if (!voxel || !voxel->block) continue;
        // Cells are read in storage order, x fastest. A cell with the same material and template
        // as the last run extends it, so four equal blocks in a row become one run of length 4.
        if (!into.empty() && into.back().first + into.back().length == c &&
            into.back().material == voxel->material &&
            into.back().kind ==
                &templateOf(voxel->block, voxel->rotationCode < BuildingVoxel::rotationCount
                                              ? voxel->rotationCode
                                              : 0)) {
            ++into.back().length;
            continue;
        }
        add(c, 1, voxel->block, voxel->rotationCode, voxel->material);
    }
}

bool ClusterMeshBuilder::gather(long long clusterIndex, bool across) {
    const ObjectBuilt::Grid& grid = building.voxels;
    auto found = grid.denseBuffers.find(clusterIndex);
    if (found == grid.denseBuffers.end() || found->second->empty) return false;
    n = found->second->size;
    grid.getCluster(clusterIndex, cluster);
    // m = n + 2: cells sit at 1 to n on each axis, while 0 and n + 1 form a halo that stays null
    // unless filled from neighbours.
    const size_t m = static_cast<size_t>(n) + 2;
    cellTemplates.assign(m * m * m, nullptr);
    cellMaterials.assign(static_cast<size_t>(n) * n * n, nullptr);
    readRuns(clusterIndex, *found->second, runs);
    for (const Run& run : runs) {
        if (!run.kind) continue;
        // Converts the storage index to coordinates: with n = 4, cell 22 is i = 2, j = 1, k = 1.
        int i = static_cast<int>(run.first % n), j = static_cast<int>(run.first / n % n),
            k = static_cast<int>(run.first / n / n);
        for (size_t c = run.first; c < size_t(run.first) + run.length; ++c) {
            cellTemplates[static_cast<size_t>(i + 1) + m * (j + 1 + m * (k + 1))] = run.kind;
            cellMaterials[c] = run.material;
            // Steps i, j and k with carry instead of dividing again for each cell.
            if (++i < n) continue;
            i = 0;
            if (++j < n) continue;
            j = 0;
            ++k;
        }
    }
    if (!across) return true;
    for (int side = 0; side < 6; ++side) {
        const long long c[3] = {cluster[0] + step[side][0], cluster[1] + step[side][1],
                                cluster[2] + step[side][2]};
        // Neighbours past the grid, or with another buffer size, leave their halo empty.
        if (c[0] < -grid.size || c[1] < -grid.size || c[2] < -grid.size || c[0] >= grid.size ||
            c[1] >= grid.size || c[2] >= grid.size)
            continue;
        const long long index = grid.getClusterIndex(c[0], c[1], c[2]);
        auto next = grid.denseBuffers.find(index);
        if (next == grid.denseBuffers.end() || next->second->empty || next->second->size != n)
            continue;
        readRuns(index, *next->second, runs);
        // The layer of the neighbour against the shared wall (its far side on our low walls),
        // walked in storage order beside its runs; u runs over the lower of the two other axes.
        const int axis = side / 2, layer = side % 2 ? 0 : n - 1, haloLayer = side % 2 ? n + 1 : 0;
        // a and b are the two other axes in increasing order: for axis 1 they are 0 and 2.
        const int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
        size_t r = 0;
        for (int v = 0; v < n; ++v) {
            for (int u = 0; u < n; ++u) {
                int at[3], halo[3];
                at[axis] = layer;
                halo[axis] = haloLayer;
                at[a] = u;
                at[b] = v;
                halo[a] = u + 1;
                halo[b] = v + 1;
                const size_t cell = static_cast<size_t>(at[0] + n * (at[1] + n * at[2]));
                while (r < runs.size() && size_t(runs[r].first) + runs[r].length <= cell) ++r;
                if (r == runs.size() || runs[r].first > cell) continue;
                cellTemplates[static_cast<size_t>(halo[0]) + m * (halo[1] + m * halo[2])] =
                    runs[r].kind;
            }
        }
    }
    return true;
}

std::unique_ptr<Shape> ClusterMeshBuilder::make(long long clusterIndex, bool drawn,
                                                bool& hasFaces) {
    auto mesh = std::make_unique<Shape>();
    hasFaces = false;
    // An absent or empty cluster yields an empty mesh with hasFaces false.
    if (!gather(clusterIndex, drawn)) return mesh;
    const float s = building.getScale();
    const long long m = n + 2;
    // Halo index offsets across each side, in the same order as step.
    const long long stride[6] = {-1, 1, -m, m, -m * m, m * m};
    auto offsetOf = [&](int i, int j, int k) {
        return Vector4D(static_cast<float>((cluster[0] * n + i) * s),
                        static_cast<float>((cluster[1] * n + j) * s),
                        static_cast<float>((cluster[2] * n + k) * s), 0.0f);
    };
    std::vector<char> kept;
    for (int k = 0, c = 0; k < n; ++k) {
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i, ++c) {
                const long long h = (i + 1) + m * (j + 1 + m * (k + 1));
                const Template* own = cellTemplates[static_cast<size_t>(h)];
                if (!own || own->faces.empty()) continue;
                // Set for any cell with faces, even if all of them end up hidden.
                hasFaces = true;
                // Sides whose faces all meet the neighbour's, and sides compared face by face.
                unsigned covered = 0, compared = 0;
                for (int side = 0; side < 6; ++side) {
                    if ((own->sides & (1u << side)) == 0) continue;
                    const Template* next = cellTemplates[static_cast<size_t>(h + stride[side])];
                    if (!next) continue;
                    // Equal patterns mean both sides hold the same face set, so this side's faces
                    // are dropped without comparing them.
                    if (own->pattern[side] == next->pattern[opposite[side]])
                        covered |= 1u << side;
                    else
                        compared |= 1u << side;
                }
                // Most cells of a solid building show nothing.
                if (!own->inside && (own->sides & ~covered) == 0) continue;
                const Vector4D offset = offsetOf(i, j, k);
                // kept is reused across cells: 1 keeps a face and 0 drops it.
                kept.assign(own->faces.size(), 1);
                for (int side = 0; side < 6; ++side) {
                    if ((covered & (1u << side)) != 0)
                        for (int index : own->sideFaces[side]) kept[index] = 0;
                    if ((compared & (1u << side)) == 0) continue;
                    // Sides that differ may still share some faces: each meets at most one.
                    const Template& other = *cellTemplates[static_cast<size_t>(h + stride[side])];
                    const std::vector<int>& facing = other.sideFaces[opposite[side]];
                    const Vector4D nextOffset =
                        offsetOf(i + step[side][0], j + step[side][1], k + step[side][2]);
                    // taken stops one neighbour face from hiding two of ours.
                    std::vector<char> taken(facing.size(), 0);
                    for (int index : own->sideFaces[side]) {
                        for (size_t f = 0; f < facing.size(); ++f) {
                            // Both faces are moved into building coordinates, so they are compared
                            // where they actually meet.
                            if (taken[f] || !sameFace(*own->faces[index], offset,
                                                      *other.faces[facing[f]], nextOffset))
                                continue;
                            taken[f] = 1;
                            kept[index] = 0;
                            break;
                        }
                    }
                }
                // c counts in the same x-fastest order as storage, so it indexes the cluster's own
                // materials.
                const Material* material = cellMaterials[static_cast<size_t>(c)];
                for (size_t index = 0; index < own->faces.size(); ++index) {
                    if (!kept[index]) continue;
                    // Each kept face is copied, moved into place, given the cell's material and
                    // appended to the mesh.
                    auto* face = new Triangle(*own->faces[index]);
                    for (Vector4D* p : face->points) *p += offset;
                    face->material = material;
                    mesh->triangles.push_back(face);
                }
            }
        }
    }
    return mesh;
}

void ClusterMeshBuilder::wallKeys(long long clusterIndex,
                                  std::vector<ClusterBorders::WallKey>& keys) {
    keys.clear();
    // No halo is gathered: every face on a wall is keyed, whether or not it is hidden.
    if (!gather(clusterIndex, false)) return;
    const ClusterBorders::WallFinder walls(building.voxels, clusterIndex);
    const float s = building.getScale();
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // The sides of the cell on the cluster's walls, one bit each.
                const unsigned onWalls = (i == 0 ? 1u : 0u) | (i == n - 1 ? 2u : 0u) |
                                         (j == 0 ? 4u : 0u) | (j == n - 1 ? 8u : 0u) |
                                         (k == 0 ? 16u : 0u) | (k == n - 1 ? 32u : 0u);
                if (onWalls == 0) continue;
                const Template* own =
                    cellTemplates[static_cast<size_t>(i + 1) +
                                  static_cast<size_t>(n + 2) * (j + 1 + (n + 2) * (k + 1))];
                if (!own || (own->sides & onWalls) == 0) continue;
                const Vector4D offset(static_cast<float>((cluster[0] * n + i) * s),
                                      static_cast<float>((cluster[1] * n + j) * s),
                                      static_cast<float>((cluster[2] * n + k) * s), 0.0f);
                for (size_t index = 0; index < own->faces.size(); ++index) {
                    const int side = own->side[index];
                    if (side == insideCell || (onWalls & (1u << side)) == 0) continue;
                    const Triangle& face = *own->faces[index];
                    // Corners get the same offset that make adds, so WallFinder sees the
                    // coordinates that update reads from the built mesh.
                    const Vector4D corners[3] = {*face.points[0] + offset, *face.points[1] + offset,
                                                 *face.points[2] + offset};
                    const Vector4D* const points[3] = {&corners[0], &corners[1], &corners[2]};
                    ClusterBorders::WallKey key;
                    // A face that the finder cannot place on a wall is left out.
                    if (walls.find(points, key)) keys.push_back(key);
                }
            }
        }
    }
}

}  // namespace velmur
