// Loads any text as a saved building into a building that already holds a block. A failed load
// must leave that building exactly as it was; a successful one must save back to text that loads
// to the same building, and the loaded building must take edits in every cluster it has.
// Without a GL context the avatars are loaded but not uploaded (loadData).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "BuildingFuzzSupport.h"
#include "NullOutput.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace {

using velmur::BuildingStore;
using velmur::BuildingVoxel;
using velmur::Matrix4D;
using velmur::ObjectBuilt;

bool load(ObjectBuilt& building, const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    return word == ObjectBuilt::getClassName() && building.loadData(in);
}

std::string savedGrid(const ObjectBuilt& building) {
    std::ostringstream out;
    if (!building.voxels.save(out)) __builtin_trap();
    return out.str();
}

// Adds and removes a block at the first cell of every cluster; the grid must come back as it was
// once the cluster's store is put back as an undo puts it.
// (The meshes of a hand-written file need not match its grid, so they are only exercised.)
void edit(ObjectBuilt& building) {
    const long long s = building.voxels.size;
    const long long c = building.voxels.clusterSize;
    std::vector<long long> keys;
    for (const auto& entry : building.voxels.denseBuffers) keys.push_back(entry.first);
    const auto* block = BuildingStore::getInstance()->getBuildingBlock(1);
    const auto* material = static_cast<const velmur::MaterialBase*>(
        velmur::MaterialManager::getInstance()->getMaterialByCode(1));
    for (long long key : keys) {
        const long long i = (key / (4 * s * s) - s) * c;
        const long long j = (key % (4 * s * s) / (2 * s) - s) * c;
        const long long k = (key % (2 * s) - s) * c;
        const int cell[3] = {static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)};
        if (building.getVoxel(cell[0], cell[1], cell[2])) {
            if (!building.removeBlockLocal(cell[0], cell[1], cell[2])) __builtin_trap();
            continue;
        }
        const std::string before = savedGrid(building);
        const ObjectBuilt::ClusterStore store = building.getClusterStore(key);
        if (!building.addBlockLocal(block, cell[0], cell[1], cell[2],
                                    BuildingVoxel::matricesRotation[7], material))
            __builtin_trap();
        if (!building.removeBlockLocal(cell[0], cell[1], cell[2])) __builtin_trap();
        // A cluster read without cells (its record says empty) gets them with its first block
        // and keeps them, all empty, after its last goes: undo gives the record back, as here.
        building.restoreClusterStore(key, store);
        if (savedGrid(building) != before) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    static velmur::ShaderProgramBase* const program = velmur::fuzz::prepareBuildings();
    const std::string text(reinterpret_cast<const char*>(data), size);

    ObjectBuilt building(16);
    building.shaderProgram = program;
    if (!building.setup()) __builtin_trap();
    const std::string before = velmur::fuzz::saved(building);
    if (!load(building, text)) {
        if (velmur::fuzz::saved(building) != before) __builtin_trap();
        building.releaseAvatars();
        return 0;
    }
    const std::string text1 = velmur::fuzz::saved(building);
    ObjectBuilt again(16);
    again.shaderProgram = program;
    if (!load(again, text1) || velmur::fuzz::saved(again) != text1) __builtin_trap();
    again.releaseAvatars();
    edit(building);
    building.releaseAvatars();
    return 0;
}
