// Reads any bytes as a MagicaVoxel .vox file. A file that is accepted is placed, written again
// and must read back to the same models; small scenes are also built as cubes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "NullOutput.h"
#include "building/BuildingPalette.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "exchange/Palette.h"
#include "exchange/VoxExchange.h"
#include "exchange/VoxFile.h"

namespace {

// Every voxel where the scene puts it, with the colour of its index.
std::vector<std::array<int, 7>> shown(const velmur::VoxFile& file) {
    std::vector<std::array<int, 7>> voxels;
    for (const velmur::VoxFile::PlacedVoxel& v : file.placedVoxels()) {
        const std::array<uint8_t, 4> c =
            file.hasPalette
                ? file.palette[uint8_t(v.colour - 1)]
                : std::array<uint8_t, 4>{velmur::BuildingPalette::voxDefault(v.colour)[0],
                                         velmur::BuildingPalette::voxDefault(v.colour)[1],
                                         velmur::BuildingPalette::voxDefault(v.colour)[2],
                                         velmur::BuildingPalette::voxDefault(v.colour)[3]};
        voxels.push_back({v.x, v.y, v.z, c[0], c[1], c[2], c[3]});
    }
    std::sort(voxels.begin(), voxels.end());
    return voxels;
}

bool prepare() {
    velmur::BuildingVoxel::init();
    velmur::Palette::registerMaterials();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = prepare();
    (void)ready;
    velmur::fuzz::NullOutput quiet;
    velmur::VoxFile file;
    std::string error;
    if (!file.read(data, size, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::vector<velmur::VoxFile::PlacedVoxel> placed = file.placedVoxels();

    // Composed translations may pass what one transform of a file may hold.
    bool writable = true;
    for (const velmur::VoxFile::Instance& instance : file.instances)
        for (int t : instance.transform.translation)
            writable = writable && std::abs(t) <= (1 << 24);
    if (writable) {
        velmur::VoxFile again;
        const std::vector<uint8_t> bytes = file.write();
        if (!again.read(bytes.data(), bytes.size(), error)) std::abort();
        if (again.models.size() != file.models.size()) std::abort();
        for (size_t m = 0; m < file.models.size(); ++m)
            if (again.models[m].voxels.size() != file.models[m].voxels.size()) std::abort();
    }

    if (placed.size() <= 64) {
        velmur::ObjectBuilt building(16);
        velmur::VoxExchange::Report report;
        const bool built = velmur::VoxExchange::toBuilding(file, building, report, error);
        if (built && report.blocks + report.overlapping != placed.size()) std::abort();
        // Written back, every voxel is where it was, in its colour (but those of colour index
        // 0, which has no index to go back to).
        const bool named =
            std::none_of(placed.begin(), placed.end(),
                         [](const velmur::VoxFile::PlacedVoxel& v) { return v.colour == 0; });
        if (built && report.overlapping == 0 && named) {
            velmur::VoxExchange::Report written;
            const velmur::VoxFile back = velmur::VoxExchange::toVox(building, written);
            if (shown(back) != shown(file)) std::abort();
        }
        building.releaseAvatars();
    }
    return 0;
}
