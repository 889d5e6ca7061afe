/*
 * Converts between a building's cells and MagicaVoxel scenes, with colour index = code + 1 both
 * ways. toVox gathers every block as a cell in the file's axes, moves cells left on index 255 to
 * the nearest used colour, cuts the cells into tiles of maxSide a side and places each tile's
 * model by a translation. toBuilding maps each placed voxel back and refuses the whole scene if
 * any voxel leaves the grid. Only then does it copy the palette, fill the cells and rebuild each
 * touched cluster's mesh once.
 */
#include "exchange/VoxExchange.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "exchange/BuildingFile.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace velmur {

namespace {

// Clamps a component to 0..1 and scales it to a byte, rounding to nearest: 0.5 gives 127.5, which
// rounds to 128.
uint8_t byteOf(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::array<uint8_t, 4> paletteBytes(const BuildingPalette& palette, unsigned int code) {
    const Vector4D& c = palette.colour(code);
    return {byteOf(c.x), byteOf(c.y), byteOf(c.z), byteOf(c.w)};
}

// Of the codes used, the one other than the last whose colour is nearest to the last's; without
// other codes used, the nearest of the palette. The lower code on a tie.
unsigned int nearestToLast(const BuildingPalette& palette, const std::set<unsigned int>& used) {
    const unsigned int last = BuildingPalette::size - 1;
    const std::array<uint8_t, 4> target = paletteBytes(palette, last);
    unsigned int best = 0;
    long bestDistance = LONG_MAX;
    for (unsigned int code = 0; code < last; ++code) {
        // used always holds the last code itself, so a size above one means another code is used;
        // otherwise every code of the palette competes.
        if (used.size() > 1 && used.count(code) == 0) continue;
        const std::array<uint8_t, 4> p = paletteBytes(palette, code);
        long distance = 0;
        // Squared distance over red, green and blue only, so alpha never counts. The byte
        // differences are promoted to int, so negative ones square correctly.
        for (int c = 0; c < 3; ++c) distance += long(p[c] - target[c]) * long(p[c] - target[c]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = code;
        }
    }
    return best;
}

}  // namespace

VoxFile VoxExchange::toVox(const ObjectBuilt& building, Report& report) {
    // The report is reset here, so counts never carry over from an earlier call.
    report = Report();
    struct Cell {
        int x, y, z;
        uint8_t colour;
    };
    std::vector<Cell> cells;
    std::set<unsigned int> used;
    int low[3] = {INT_MAX, INT_MAX, INT_MAX};
    const BuildingPalette& palette = building.getPalette();
    BuildingFile::forEachBlock(building, [&](int i, int j, int k, const BuildingVoxel& voxel) {
        const unsigned int code =
            (voxel.material != nullptr ? voxel.material->getCode() : 0) % BuildingPalette::size;
        used.insert(code);
        // Colour index 0 means no voxel: code k is index k + 1, and the last code has none.
        const Cell cell{i, -k - 1, j, static_cast<uint8_t>(std::min(code + 1, 255u))};
        if (code + 1 > 255) ++report.recoloured;
        cells.push_back(cell);
        low[0] = std::min(low[0], cell.x);
        low[1] = std::min(low[1], cell.y);
        low[2] = std::min(low[2], cell.z);
        // Block id 0 is the cube; any other shape is still written as one full voxel and is only
        // counted here.
        if (voxel.block != nullptr && voxel.block->id != 0) ++report.flattened;
    });
    if (report.recoloured > 0) {
        // Every cell left on index 255 takes the index of the nearest used colour.
        const uint8_t index = static_cast<uint8_t>(nearestToLast(palette, used) + 1);
        for (Cell& c : cells)
            if (c.colour == 255) c.colour = index;
    }
    VoxFile file;
    // Entry k holds the colour of index k + 1; the entries for codes 0 up to the second-to-last
    // code are copied.
    for (unsigned int code = 0; code + 1 < BuildingPalette::size; ++code)
        file.palette[code] = paletteBytes(palette, code);
    file.hasPalette = true;

    // One model per tile of 256 cells a side that holds blocks.
    std::map<std::tuple<int, int, int>, size_t> tiles;
    for (const Cell& c : cells) {
        // Offsets from the lowest corner are never negative, so division and remainder split them
        // cleanly: with maxSide 256, an offset of 300 gives tile 1 and local 44.
        const int offset[3] = {c.x - low[0], c.y - low[1], c.z - low[2]};
        const auto tile =
            std::make_tuple(offset[0] / VoxFile::maxSide, offset[1] / VoxFile::maxSide,
                            offset[2] / VoxFile::maxSide);
        auto [entry, added] = tiles.emplace(tile, file.models.size());
        if (added) {
            file.models.emplace_back();
            // Sides start at 1 and grow to the highest local coordinate plus one, so each model is
            // only as large as its cells.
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
        // placedVoxels subtracts the pivot before it adds the translation, so adding the pivot
        // here puts local 44 of tile 1 back at low + 300.
        const std::array<int, 3> pivot = VoxFile::pivot(model);
        const int corner[3] = {std::get<0>(tile), std::get<1>(tile), std::get<2>(tile)};
        VoxFile::Instance instance;
        instance.model = static_cast<int>(index);
        for (int a = 0; a < 3; ++a)
            instance.transform.translation[a] = low[a] + corner[a] * VoxFile::maxSide + pivot[a];
        file.instances.push_back(instance);
    }
    // The map visits tiles in coordinate order; sorting puts the instances in model order instead.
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
    // Every voxel is checked before anything changes, so a failure leaves the building as it was.
    // Cells must lie in -limit to limit - 1 on each axis.
    const long long limit = ObjectBuilt::gridSize * building.voxels.clusterSize;
    for (const VoxFile::PlacedVoxel& v : voxels) {
        // This inverts toVox's mapping: file (x, y, z) is cell (x, z, -y-1). It is computed in
        // long long, so negating y cannot overflow.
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
    std::set<uint8_t> colours;
    for (const VoxFile::PlacedVoxel& v : voxels) colours.insert(v.colour);
    report.colours = colours.size();
    report.models = file.instances.size();
    // Colour index c is code c - 1, in the file's colour of it, or the format's default one.
    // Colour index 0 names no colour; such voxels, which some files hold, take the last code and
    // the palette's entry for it, as the format's indexing wraps.
    for (unsigned int index = 0; index < BuildingPalette::size; ++index) {
        // Index 0 gets a colour only when some voxel uses it.
        if (index == 0 && colours.count(0) == 0) continue;
        // Index 1 is code 0, and index 0 wraps to the last code: with a size of 256, (0 + 255) %
        // 256 = 255.
        const unsigned int code = (index + BuildingPalette::size - 1) % BuildingPalette::size;
        const unsigned char* rgba =
            file.hasPalette ? file.palette[code].data() : BuildingPalette::voxDefault(index);
        (void)building.setPaletteColour(
            code, Vector4D(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f));
    }

    // The cells first, then each cluster's mesh made once from its cells: adding the cubes one
    // by one would fuse each into a growing mesh.
    const BuildingBlock* cube = BuildingStore::getInstance()->getBuildingBlock(0);
    MaterialManager* materials = MaterialManager::getInstance();
    std::array<const Material*, 256> colourMaterial{};
    for (uint8_t colour : colours)
        colourMaterial[colour] = materials->getMaterialByCode(uint8_t(colour - 1u));
    std::set<long long> clusters;
    size_t placed = 0;
    for (const VoxFile::PlacedVoxel& v : voxels) {
        // Placing cells counts as the first half of the work and is reported every 65536 voxels.
        if (++placed % 65536 == 0) tell(0.5 * static_cast<double>(placed) / voxels.size());
        long long clusterIndex = 0;
        // getDensity also yields the cell's cluster. An occupied cell keeps the earlier voxel, so
        // the first of any overlapping voxels wins.
        if (building.voxels.getDensity(v.x, v.z, -v.y - 1, clusterIndex)) {
            ++report.overlapping;
            continue;
        }
        building.setVoxelOnly(v.x, v.z, -v.y - 1, cube, 0, colourMaterial[v.colour]);
        clusters.insert(clusterIndex);
        ++report.blocks;
    }
    size_t made = 0;
    // The set gives each touched cluster once, in ascending order; the second half of progress
    // counts the rebuilt clusters.
    building.beginRebuilds(std::vector<long long>(clusters.begin(), clusters.end()));
    for (long long clusterIndex : clusters) {
        (void)building.rebuildClusterMesh(clusterIndex);
        tell(0.5 + 0.5 * static_cast<double>(++made) / clusters.size());
    }
    building.endRebuilds();
    building.refreshWithoutUpload();
    return true;
}

}  // namespace velmur
