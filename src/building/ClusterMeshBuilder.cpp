#include "building/ClusterMeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "building/BuildingBlock.h"
#include "building/BuildingVoxel.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"

namespace velmur {

namespace {

constexpr int insideCell = 6;
constexpr int opposite[6] = {1, 0, 3, 2, 5, 4};
constexpr int step[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

float coordinate(const Vector4D& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The side of the unit cell (edge s, lowest corner at the origin) all three corners lie on.
int sideOf(const Triangle& face, float s) {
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
        for (const Vector4D* other : b.points) found = found || p == *other + offsetB;
        if (!found) return false;
    }
    return true;
}

}  // namespace

const ClusterMeshBuilder::Template& ClusterMeshBuilder::templateOf(const BuildingBlock* block,
                                                                   unsigned int rotation) {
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
            entry->side.push_back(sideOf(*face, s));
            if (entry->side.back() != insideCell)
                entry->sideFaces[entry->side.back()].push_back(
                    static_cast<int>(entry->faces.size()));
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
            std::sort(points.begin(), points.end());
            corners.push_back({points[0].first, points[0].second, points[1].first, points[1].second,
                               points[2].first, points[2].second});
        }
        std::sort(corners.begin(), corners.end());
        std::vector<int> key{axis};
        for (const auto& face : corners) key.insert(key.end(), face.begin(), face.end());
        auto found = std::find(patterns.begin(), patterns.end(), key);
        entry->pattern[side] = static_cast<int>(found - patterns.begin()) + 1;
        if (found == patterns.end()) patterns.push_back(std::move(key));
    }
    return *entry;
}

std::unique_ptr<Shape> ClusterMeshBuilder::build(long long clusterIndex) {
    return make(clusterIndex, nullptr);
}

std::unique_ptr<Shape> ClusterMeshBuilder::buildDrawn(long long clusterIndex,
                                                      std::vector<ClusterBorders::WallKey>& keys) {
    keys.clear();
    return make(clusterIndex, &keys);
}

std::unique_ptr<Shape> ClusterMeshBuilder::make(long long clusterIndex,
                                                std::vector<ClusterBorders::WallKey>* keys) {
    auto mesh = std::make_unique<Shape>();
    const ObjectBuilt::Grid& grid = building.voxels;
    auto found = grid.denseBuffers.find(clusterIndex);
    if (found == grid.denseBuffers.end() || found->second->empty) return mesh;
    const VoxelBufferDenseObject<BuildingVoxel>& cells = *found->second;
    const int n = cells.size;
    long long cluster[3];
    grid.getCluster(clusterIndex, cluster);
    const float s = building.getScale();
    // For the drawn mesh, the cells of the neighbouring clusters, by side.
    const VoxelBufferDenseObject<BuildingVoxel>* across[6] = {};
    if (keys) {
        for (int side = 0; side < 6; ++side) {
            const long long c[3] = {cluster[0] + step[side][0], cluster[1] + step[side][1],
                                    cluster[2] + step[side][2]};
            if (c[0] < -grid.size || c[1] < -grid.size || c[2] < -grid.size || c[0] >= grid.size ||
                c[1] >= grid.size || c[2] >= grid.size)
                continue;
            auto next = grid.denseBuffers.find(grid.getClusterIndex(c[0], c[1], c[2]));
            if (next != grid.denseBuffers.end() && !next->second->empty && next->second->size == n)
                across[side] = next->second;
        }
    }
    const ClusterBorders::WallFinder walls(grid, clusterIndex);
    auto voxelAt = [&](int i, int j, int k) -> const BuildingVoxel* {
        const VoxelBufferDenseObject<BuildingVoxel>* in = &cells;
        int at[3] = {i, j, k};
        for (int axis = 0; axis < 3; ++axis) {
            if (at[axis] >= 0 && at[axis] < n) continue;
            // One step beyond a wall at most: the cell across, in the neighbouring cluster.
            in = across[2 * axis + (at[axis] < 0 ? 0 : 1)];
            if (!in) return nullptr;
            at[axis] += at[axis] < 0 ? n : -n;
        }
        const BuildingVoxel* voxel =
            in->data[static_cast<size_t>(at[0] + n * (at[1] + n * static_cast<size_t>(at[2])))];
        return voxel && voxel->block ? voxel : nullptr;
    };
    auto offsetOf = [&](int i, int j, int k) {
        return Vector4D(static_cast<float>((cluster[0] * n + i) * s),
                        static_cast<float>((cluster[1] * n + j) * s),
                        static_cast<float>((cluster[2] * n + k) * s), 0.0f);
    };
    std::vector<char> kept;
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const BuildingVoxel* voxel = voxelAt(i, j, k);
                if (!voxel) continue;
                const unsigned int rotation =
                    voxel->rotationCode < BuildingVoxel::rotationCount ? voxel->rotationCode : 0;
                const Template& own = templateOf(voxel->block, rotation);
                const Vector4D offset = offsetOf(i, j, k);
                kept.assign(own.faces.size(), 1);
                for (int side = 0; side < 6; ++side) {
                    if (own.sideFaces[side].empty()) continue;
                    const int ni = i + step[side][0], nj = j + step[side][1],
                              nk = k + step[side][2];
                    const BuildingVoxel* next = voxelAt(ni, nj, nk);
                    if (!next) continue;
                    const unsigned int nextRotation =
                        next->rotationCode < BuildingVoxel::rotationCount ? next->rotationCode : 0;
                    const Template& other = templateOf(next->block, nextRotation);
                    const std::vector<int>& facing = other.sideFaces[opposite[side]];
                    if (own.pattern[side] == other.pattern[opposite[side]]) {
                        for (int index : own.sideFaces[side]) kept[index] = 0;
                        continue;
                    }
                    // Sides that differ may still share some faces: each meets at most one.
                    const Vector4D nextOffset = offsetOf(ni, nj, nk);
                    std::vector<char> taken(facing.size(), 0);
                    for (int index : own.sideFaces[side]) {
                        for (size_t f = 0; f < facing.size(); ++f) {
                            if (taken[f] || !sameFace(*own.faces[index], offset,
                                                      *other.faces[facing[f]], nextOffset))
                                continue;
                            taken[f] = 1;
                            kept[index] = 0;
                            break;
                        }
                    }
                }
                // The sides of the cell on the cluster's walls, one bit each.
                const unsigned onWalls = (i == 0 ? 1u : 0u) | (i == n - 1 ? 2u : 0u) |
                                         (j == 0 ? 4u : 0u) | (j == n - 1 ? 8u : 0u) |
                                         (k == 0 ? 16u : 0u) | (k == n - 1 ? 32u : 0u);
                for (size_t index = 0; index < own.faces.size(); ++index) {
                    const int side = own.side[index];
                    if (keys && side != insideCell && (onWalls & (1u << side)) != 0) {
                        const Triangle& face = *own.faces[index];
                        const Vector4D corners[3] = {*face.points[0] + offset,
                                                     *face.points[1] + offset,
                                                     *face.points[2] + offset};
                        const Vector4D* const points[3] = {&corners[0], &corners[1], &corners[2]};
                        ClusterBorders::WallKey key;
                        if (walls.find(points, key)) keys->push_back(key);
                    }
                    if (!kept[index]) continue;
                    auto* face = new Triangle(*own.faces[index]);
                    for (Vector4D* p : face->points) *p += offset;
                    face->material = voxel->material;
                    mesh->triangles.push_back(face);
                }
            }
        }
    }
    return mesh;
}

}  // namespace velmur
