// The .vox import as the user runs it (`velmur-addshape --import-vox IN.vox FILE`: read the
// file, build the building, write its save) on a model of 851,968 voxels, mostly solid, in 255
// colours, one model under 256 cells a side; beside it, the same file read and written back by
// Debian's goxel (`goxel -e out.vox in.vox`), when it is installed. goxel needs a display: run
// under one so that the start of a virtual one is not counted,
//
//   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build-rel/bench_VoxImport
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "editor/ExchangeCommands.h"
#include "exchange/BuildingFile.h"
#include "exchange/Palette.h"
#include "exchange/VoxFile.h"

namespace {

using namespace velmur;

std::string scratch(const std::string& name) {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory ? directory : "/tmp") + "/velmur-bench-" + name;
}

// A solid slab of 128 × 128 × 52 with a few tunnels left out, coloured in bands and noise.
const std::string& model() {
    static const std::string name = [] {
        VoxFile file;
        file.hasPalette = true;
        for (int c = 0; c < 256; ++c)
            file.palette[size_t(c)] = {uint8_t(c * 37), uint8_t(c * 91), uint8_t(255 - c), 255};
        VoxFile::Model slab;
        slab.size[0] = 128, slab.size[1] = 128, slab.size[2] = 56;
        for (int z = 0; z < 56; ++z)
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    if (z >= 52 && (x / 8 + y / 8) % 2 == 0) continue;
                    if (z < 52 && (x % 32 == 5 || y % 32 == 7) && z % 16 < 4) continue;
                    const int colour = 1 + ((x * 7 + y * 13 + z * 29 + (x * y) % 17) % 255);
                    slab.voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(colour)});
                }
        file.models.push_back(slab);
        file.instances.push_back({});
        std::string error;
        const std::string path = scratch("model.vox");
        if (!file.writeFile(path, error)) std::abort();
        return path;
    }();
    return name;
}

void BM_ImportVox(benchmark::State& state) {
    const std::vector<std::string> arguments{model(), scratch("import.sav")};
    for (auto _ : state) {
        // The command reports on standard output: one line each time, outside the figures.
        if (ExchangeCommands::importVox(arguments) != 0) std::abort();
    }
    std::remove(arguments[1].c_str());
}
BENCHMARK(BM_ImportVox)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A terrain of 256 × 256 cells and up to 256 high (the .vox format's largest model), 255
// colours by height and noise: its import and export as the user runs them, against loading a
// save of the same blocks (what opening the imported building costs).
const std::string& terrain();

// The whole of the format's largest model: 256 × 256 × 256 voxels, 16,777,216 of them, in 255
// colours by layer and noise.
const std::string& solid() {
    static const std::string name = [] {
        VoxFile file;
        file.hasPalette = true;
        for (int c = 0; c < 256; ++c)
            file.palette[size_t(c)] = {uint8_t(c * 29), uint8_t(c * 7), uint8_t(255 - c), 255};
        VoxFile::Model block;
        block.size[0] = block.size[1] = block.size[2] = VoxFile::maxSide;
        block.voxels.reserve(size_t(1) << 24);
        for (int z = 0; z < 256; ++z)
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    block.voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z),
                                            uint8_t(1 + (z + (x * 7 + y * 3) % 5) % 255)});
        file.models.push_back(block);
        file.instances.push_back({});
        std::string error;
        const std::string path = scratch("solid.vox");
        if (!file.writeFile(path, error)) std::abort();
        if (ExchangeCommands::importVox({path, scratch("solid.sav")}) != 0) std::abort();
        return path;
    }();
    return name;
}

const std::string& terrain() {
    static const std::string name = [] {
        VoxFile file;
        file.hasPalette = true;
        for (int c = 0; c < 256; ++c)
            file.palette[size_t(c)] = {uint8_t(c * 53), uint8_t(c * 11), uint8_t(c), 255};
        VoxFile::Model land;
        land.size[0] = land.size[1] = land.size[2] = VoxFile::maxSide;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int top = 8 + (x * x + 3 * y * y + x * y) % 240;
                // The ground's crust, a few cells thick, as models of terrain are.
                for (int z = std::max(0, top - 6); z < top; ++z) {
                    const int colour = 1 + (z * 254 / 256 + (x * 31 + y * 17) % 7) % 255;
                    land.voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(colour)});
                }
            }
        file.models.push_back(land);
        file.instances.push_back({});
        std::string error;
        const std::string path = scratch("terrain.vox");
        if (!file.writeFile(path, error)) std::abort();
        if (ExchangeCommands::importVox({path, scratch("terrain.sav")}) != 0) std::abort();
        return path;
    }();
    return name;
}

// range(0): the work (0 load the save, 1 import, 2 export); range(1): 0 the terrain, 1 the
// solid model.
void BM_Terrain(benchmark::State& state) {
    const bool whole = state.range(1) == 1;
    const std::string vox = whole ? solid() : terrain(),
                      save = scratch(whole ? "solid.sav" : "terrain.sav");
    const int work = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (work == 0) {
            BuildingVoxel::init();
            Palette::registerMaterials();
            ObjectBuilt building(16);
            building.shaderProgram = BuildingFile::blockProgram();
            std::string error;
            const bool read = BuildingFile::read(save, building, error);
            building.releaseAvatars();
            if (!read) std::abort();
        } else if (work == 1) {
            if (ExchangeCommands::importVox({vox, scratch("imported.sav")}) != 0) std::abort();
        } else if (ExchangeCommands::exportVox({save, scratch("exported.vox")}) != 0) {
            std::abort();
        }
    }
    state.SetLabel(work == 0 ? "load its save" : work == 1 ? "--import-vox" : "--export-vox");
    std::remove(scratch("imported.sav").c_str());
    std::remove(scratch("exported.vox").c_str());
}
BENCHMARK(BM_Terrain)
    ->ArgsProduct({{0, 1, 2}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
// A minute or more each, and 6 GB: run with --benchmark_filter=BM_Terrain/.*/1.
BENCHMARK(BM_Terrain)
    ->ArgsProduct({{0, 1, 2}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_GoxelRoundTrip(benchmark::State& state) {
    if (std::system("command -v goxel >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1") !=
        0) {
        state.SkipWithError("goxel or xvfb-run is not installed");
        return;
    }
    // Under a display goxel runs on it; without one, xvfb-run's own start is counted too.
    const std::string command = std::string(std::getenv("DISPLAY") ? "" : "xvfb-run -a ") +
                                "goxel -e " + scratch("goxel.vox") + " " + model() +
                                " >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("goxel failed");
            return;
        }
    }
    std::remove(scratch("goxel.vox").c_str());
}
BENCHMARK(BM_GoxelRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
