// Loads any text as a saved building grid, both as the sparse grid of the built object and as a
// single dense cluster. Whatever loads is used, saved, and must load back to the same text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "NullOutput.h"
#include "building/BuildingVoxel.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "voxel/VoxelBufferDenseObject.h"
#include "voxel/VoxelBufferSparseObject.h"

namespace {

using velmur::BuildingVoxel;
using Sparse = velmur::VoxelBufferSparseObject<BuildingVoxel>;
using Dense = velmur::VoxelBufferDenseObject<BuildingVoxel>;

bool prepare() {
    BuildingVoxel::init();
    for (unsigned int code = 0; code < 4; ++code) {
        auto* material = new velmur::MaterialBase("material" + std::to_string(code));
        material->setCode(code);
        (void)velmur::MaterialManager::getInstance()->addMaterial(material->getName(), material);
    }
    return true;
}

template <class Buffer>
bool loadRecord(Buffer& buffer, const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    return word == "VoxelBuffer" && buffer.load(in);
}

// In every cluster: reads two opposite corner cells, empties them as the building tools do, and
// stores a fresh voxel in the first, which also gives storage to a cluster loaded without cells.
void useClusters(Sparse& grid) {
    const long long s = grid.size;
    const long long c = grid.clusterSize;
    std::vector<long long> keys;
    for (const auto& entry : grid.denseBuffers) keys.push_back(entry.first);
    for (long long key : keys) {
        const long long cluster[3] = {key / (4 * s * s) - s, key % (4 * s * s) / (2 * s) - s,
                                      key % (2 * s) - s};
        for (long long offset : {0LL, c - 1}) {
            const long long i = cluster[0] * c + offset;
            const long long j = cluster[1] * c + offset;
            const long long k = cluster[2] * c + offset;
            long long found = -1;
            BuildingVoxel* voxel = grid.getDensity(i, j, k, found);
            if (found != key) __builtin_trap();
            grid.setDensity(nullptr, i, j, k, found);
            delete voxel;
            if (grid.getDensity(i, j, k, found)) __builtin_trap();
        }
        long long found = -1;
        auto* fresh = new BuildingVoxel();
        grid.setDensity(fresh, cluster[0] * c, cluster[1] * c, cluster[2] * c, found);
        if (grid.getDensity(cluster[0] * c, cluster[1] * c, cluster[2] * c, found) != fresh)
            __builtin_trap();
    }
    if (c <= 4) grid.dump();
}

template <class Buffer>
void roundTrip(Buffer& buffer) {
    std::ostringstream saved;
    if (!buffer.save(saved)) return;
    Buffer again;
    if (!loadRecord(again, saved.str())) __builtin_trap();
    std::ostringstream savedAgain;
    if (!again.save(savedAgain) || savedAgain.str() != saved.str()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    static const bool ready = prepare();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);

    Sparse grid;
    if (loadRecord(grid, text)) {
        roundTrip(grid);
        useClusters(grid);
    }
    Dense dense;
    if (loadRecord(dense, text)) {
        roundTrip(dense);
        if (dense.size <= 8) dense.dump();
    }
    return 0;
}
