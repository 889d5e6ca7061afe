#include "exchange/VoxExchange.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "exchange/BuildingFile.h"
#include "exchange/Palette.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace velmur {

namespace {

std::array<uint8_t, 4> paletteBytes(unsigned int code) {
    const Vector4D c = Palette::colour(code);
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.x), byte(c.y), byte(c.z), 255};
}

// The palette code whose colour is nearest; the lower code on a tie.
unsigned int nearestCode(const std::array<uint8_t, 4>& rgba, bool& exact) {
    unsigned int best = 0;
    long bestDistance = LONG_MAX;
    for (unsigned int code = 0; code < static_cast<unsigned int>(Palette::size); ++code) {
        const std::array<uint8_t, 4> p = paletteBytes(code);
        long distance = 0;
        for (int c = 0; c < 3; ++c) distance += long(p[c] - rgba[c]) * long(p[c] - rgba[c]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = code;
        }
    }
    exact = bestDistance == 0;
    return best;
}

}  // namespace

VoxFile VoxExchange::toVox(const ObjectBuilt& building, Report& report) {
    report = Report();
    struct Cell {
        int x, y, z;
        uint8_t colour;
    };
    std::vector<Cell> cells;
    int low[3] = {INT_MAX, INT_MAX, INT_MAX};
    BuildingFile::forEachBlock(building, [&](int i, int j, int k, const BuildingVoxel& voxel) {
        const unsigned int code = voxel.material != nullptr ? voxel.material->getCode() : 0;
        const Cell cell{i, -k - 1, j, static_cast<uint8_t>(code % Palette::size + 1)};
        cells.push_back(cell);
        low[0] = std::min(low[0], cell.x);
        low[1] = std::min(low[1], cell.y);
        low[2] = std::min(low[2], cell.z);
        if (voxel.block != nullptr && voxel.block->id != 0) ++report.flattened;
    });
    VoxFile file;
    for (unsigned int code = 0; code < static_cast<unsigned int>(Palette::size); ++code)
        file.palette[code] = paletteBytes(code);
    file.hasPalette = true;

    // One model per tile of 256 cells a side that holds blocks.
    std::map<std::tuple<int, int, int>, size_t> tiles;
    for (const Cell& c : cells) {
        const int offset[3] = {c.x - low[0], c.y - low[1], c.z - low[2]};
        const auto tile =
            std::make_tuple(offset[0] / VoxFile::maxSide, offset[1] / VoxFile::maxSide,
                            offset[2] / VoxFile::maxSide);
        auto [entry, added] = tiles.emplace(tile, file.models.size());
        if (added) {
            file.models.emplace_back();
            for (int& side : file.models.back().size) side = 1;
        }
        VoxFile::Model& model = file.models[entry->second];
        uint8_t local[3];
        for (int a = 0; a < 3; ++a) {
            local[a] = static_cast<uint8_t>(offset[a] % VoxFile::maxSide);
            model.size[a] = std::max(model.size[a], local[a] + 1);
        }
        model.voxels.push_back({local[0], local[1], local[2], c.colour});
    }
    for (const auto& [tile, index] : tiles) {
        const VoxFile::Model& model = file.models[index];
        const std::array<int, 3> pivot = VoxFile::pivot(model);
        const int corner[3] = {std::get<0>(tile), std::get<1>(tile), std::get<2>(tile)};
        VoxFile::Instance instance;
        instance.model = static_cast<int>(index);
        for (int a = 0; a < 3; ++a)
            instance.transform.translation[a] = low[a] + corner[a] * VoxFile::maxSide + pivot[a];
        file.instances.push_back(instance);
    }
    std::sort(
        file.instances.begin(), file.instances.end(),
        [](const VoxFile::Instance& a, const VoxFile::Instance& b) { return a.model < b.model; });
    report.blocks = cells.size();
    report.models = file.models.size();
    return file;
}

bool VoxExchange::toBuilding(const VoxFile& file, ObjectBuilt& building, Report& report,
                             std::string& error, const std::function<void(double)>& progress) {
    auto tell = [&](double fraction) {
        if (progress) progress(fraction);
    };
    report = Report();
    const std::vector<VoxFile::PlacedVoxel> voxels = file.placedVoxels();
    const long long limit = ObjectBuilt::gridSize * building.voxels.clusterSize;
    for (const VoxFile::PlacedVoxel& v : voxels) {
        const long long cell[3] = {v.x, v.z, -static_cast<long long>(v.y) - 1};
        for (long long c : cell)
            if (c < -limit || c >= limit) {
                error = "the model reaches cell (" + std::to_string(cell[0]) + ", " +
                        std::to_string(cell[1]) + ", " + std::to_string(cell[2]) +
                        "), outside the building's grid of cells " + std::to_string(-limit) +
                        " to " + std::to_string(limit - 1);
                return false;
            }
    }
    std::map<uint8_t, unsigned int> codes;
    for (const VoxFile::PlacedVoxel& v : voxels) {
        if (codes.count(v.colour) != 0) continue;
        bool exact = !file.hasPalette;
        codes[v.colour] =
            file.hasPalette ? nearestCode(file.palette[uint8_t(v.colour - 1)], exact) : 0;
        if (!exact) ++report.merged;
    }
    report.colours = codes.size();
    report.models = file.instances.size();

    // The cells first, then each cluster's mesh made once from its cells: adding the cubes one
    // by one would fuse each into a growing mesh.
    const BuildingBlock* cube = BuildingStore::getInstance()->getBuildingBlock(0);
    MaterialManager* materials = MaterialManager::getInstance();
    std::array<const Material*, 256> colourMaterial{};
    for (const auto& [colour, code] : codes)
        colourMaterial[colour] = materials->getMaterialByCode(code);
    std::set<long long> clusters;
    size_t placed = 0;
    for (const VoxFile::PlacedVoxel& v : voxels) {
        if (++placed % 65536 == 0) tell(0.5 * static_cast<double>(placed) / voxels.size());
        long long clusterIndex = 0;
        if (building.voxels.getDensity(v.x, v.z, -v.y - 1, clusterIndex)) {
            ++report.overlapping;
            continue;
        }
        building.setVoxelOnly(v.x, v.z, -v.y - 1, cube, 0, colourMaterial[v.colour]);
        clusters.insert(clusterIndex);
        ++report.blocks;
    }
    size_t made = 0;
    for (long long clusterIndex : clusters) {
        (void)building.rebuildClusterMesh(clusterIndex);
        tell(0.5 + 0.5 * static_cast<double>(++made) / clusters.size());
    }
    building.refreshWithoutUpload();
    return true;
}

}  // namespace velmur
