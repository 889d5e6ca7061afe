// Reads any bytes as a compact building file into a building that already holds a block. A failed
// read must leave that building exactly as it was; a successful one must write back to a file
// that reads to the same building and writes to the same bytes. The checksum would stop almost
// every mutation at once, so each input is read twice: as it is, and with its last four bytes
// made the right checksum of the rest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BuildingFuzzSupport.h"
#include "NullOutput.h"
#include "building/BuildingVoxel.h"
#include "building/CompactBuilding.h"
#include "core/Crc32.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace {

using velmur::CompactBuilding;
using velmur::ObjectBuilt;

// A full cluster costs a few bytes and a mesh of a face for each of its cells' sides to make: the
// fuzzed building's clusters are small (4 cells a side) and inputs short, so that no input
// describes more than some ten thousand blocks.
constexpr int clusterSize = 4;
constexpr size_t maxInput = 1024;

std::string written(const ObjectBuilt& building) {
    std::string bytes, error;
    if (!CompactBuilding::write(building, bytes, error)) __builtin_trap();
    return bytes;
}

// The colour codes past those of every fuzzed building, as the editor has them.
velmur::ShaderProgramBase* prepare() {
    velmur::ShaderProgramBase* program = velmur::fuzz::prepareBuildings();
    for (unsigned int code = 3; code < 256; ++code) {
        auto* material = new velmur::MaterialBase(std::to_string(code));
        material->setCode(code);
        (void)velmur::MaterialManager::getInstance()->addMaterial(material->getName(), material);
    }
    return program;
}

void check(const std::string& bytes, velmur::ShaderProgramBase* program) {
    ObjectBuilt building(clusterSize);
    building.shaderProgram = program;
    if (!building.setup()) __builtin_trap();
    const std::string before = velmur::fuzz::saved(building);
    std::string error;
    if (!CompactBuilding::read(bytes.data(), bytes.size(), building, error)) {
        if (error.empty() || velmur::fuzz::saved(building) != before) __builtin_trap();
        building.releaseAvatars();
        return;
    }
    const std::string again = written(building);
    ObjectBuilt copy(clusterSize);
    copy.shaderProgram = program;
    if (!CompactBuilding::read(again.data(), again.size(), copy, error) || written(copy) != again ||
        copy.getBlockCount() != building.getBlockCount() ||
        velmur::fuzz::saved(copy) != velmur::fuzz::saved(building))
        __builtin_trap();
    // The saves made the cells from the file's records: they encode to records that decode to
    // the same cells.
    for (const auto& entry : building.voxels.denseBuffers) {
        const auto* cluster = entry.second;
        if (cluster->empty) continue;
        std::string record;
        if (!CompactBuilding::encodeCells(*cluster, record)) __builtin_trap();
        size_t blocks = 0, seen = 0;
        for (const velmur::BuildingVoxel* voxel : cluster->data) blocks += voxel ? 1 : 0;
        const bool decoded = CompactBuilding::decodeCells(
            record, cluster->data.size(),
            [&](uint64_t c, const velmur::BuildingBlock* block, unsigned int rotation,
                const velmur::Material* material) {
                const velmur::BuildingVoxel* voxel = cluster->data[c];
                if (!voxel || voxel->block != block || voxel->rotationCode != rotation ||
                    voxel->material != material)
                    __builtin_trap();
                ++seen;
            });
        if (!decoded || seen != blocks) __builtin_trap();
    }
    copy.releaseAvatars();
    building.releaseAvatars();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    static velmur::ShaderProgramBase* const program = prepare();
    if (size > maxInput) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes, program);
    if (size < 4) return 0;
    const uint32_t sum = velmur::Crc32::of(bytes.data(), size - 4);
    for (int n = 0; n < 4; ++n) bytes[size - 4 + size_t(n)] = char((sum >> (8 * n)) & 0xFFu);
    check(bytes, program);
    return 0;
}
