// What one click and one cursor move cost as the building grows, GL upload included: a solid box
// of E³ cubes (E = 10, 46, 100: about 1,000, 100,000 and 1,000,000 blocks) and one of
// 512 × 64 × 512 (16,777,216 blocks), drawn through a real context in a hidden window. A click is
// the world's pick followed by the building tool's release (pick, edit, refresh and upload);
// clicks alternate adding a block on the top face and removing it, so the building keeps its
// size. A cursor move is the pick followed by the tool's move. Save and load go through the
// building's own save and load, "save_file" through the editor's save to a file, each save after
// an edit; "save_loaded" and "save_loaded_file" are the first save of a building just loaded.
// "write", "write_file" and "word read" are the floors: writing the same bytes to memory or to a
// file, and reading every word of the save with >>. "open_file" and "open_compact_file" are the
// editor's open of the text save and of the compact file, meshes made and uploaded, with the
// heap the opened building takes; "save_compact_file" the editor's save to a compact file.
// "frame_1280x720" draws the whole building framed in a 1280 × 720 window as the editor frames
// it. "repaint_all" gives every block another colour through the history, and tells what the
// history keeps. "import_vox" imports a solid model of 256³ voxels from its .vox file. Resident
// memory is read once the building is built and uploaded. Run each size in its own process for a
// clean figure, e.g.
// --benchmark_filter=blocks:1000000$ (the largest needs some 2 GB and several minutes).
//
// Run from the source tree, under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build-rel/bench_BuildingScale
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "building/BuildingBlock.h"
#include "building/BuildingCommand.h"
#include "building/BuildingDocument.h"
#include "building/BuildingInteractor.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/CompactBuilding.h"
#include "building/EditHistory.h"
#include "building/ObjectBuilt.h"
#include "exchange/BuildingFile.h"
#include "exchange/BuildingPicture.h"
#include "exchange/VoxExchange.h"
#include "exchange/VoxFile.h"
#include "geometry/MaterialBase.h"
#include "geometry/Triangle.h"
#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/OpenGLError.h"
#include "render/Shader.h"
#include "render/ShaderProgram.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "render/ShaderProgramManagerBase.h"
#include "render/TextureManager.h"
#include "scene/ComponentBatches.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"
#include "world/World.h"

namespace {

using namespace velmur;
using namespace velmur::bench;

// The box of a size: edge³ cubes, or for the largest (edge 512) 512 × 64 × 512, the size of
// the game maps people edit in voxels.
struct Box {
    explicit Box(int edge) : x(edge), y(edge == 512 ? 64 : edge), z(edge) {}
    double blocks() const { return double(x) * y * z; }
    int x, y, z;
};

// A solid box registered with a world and a building tool, the way the editor holds it, with
// the ray of the click: onto the middle of the top face, slightly tilted. The boxes up to a
// million blocks are built block by block as the user adds them; the largest as an import
// builds it, the cells first, then each cluster's mesh once.
struct Scene {
    explicit Scene(int edge) : edge(edge), box(edge), building(16) {
        building.shaderProgram = glProgram();
        world.setProjection(1.0f, 640, 480, 1.0f, 1000.0f);
        {
            Quiet quiet;
            const BuildingBlock* cube = BuildingStore::getInstance()->getBuildingBlock(0);
            const Material* material = tool.materials[0];
            for (int i = 0; i < box.x; ++i)
                for (int j = 0; j < box.y; ++j)
                    for (int k = 0; k < box.z; ++k)
                        if (edge >= 512)
                            building.setVoxelOnly(i, j, k, cube, 0, material);
                        else if (!building.addBlockLocal(cube, i, j, k, Matrix4D::getI4(),
                                                         tool.materials[0]))
                            std::abort();
            if (edge >= 512) {
                std::vector<long long> clusters;
                for (const auto& entry : building.voxels.denseBuffers)
                    clusters.push_back(entry.first);
                building.beginRebuilds(clusters);
                for (long long index : clusters) (void)building.rebuildClusterMesh(index);
                building.endRebuilds();
            }
            if (!building.refreshCompound()) std::abort();
        }
        world.addElement("Building", building.compound);
        tool.setBuilding(&building);
        tool.initBuildingBlock();
        origin = Vector4D(box.x * 0.5f + 0.37f, box.y + 6.0f, box.z * 0.5f + 0.29f, 1.0f);
        direction = Vector4D(0.013f, -1.0f, -0.021f, 0.0f);
        direction.normalize3D();
        glFinish();
        malloc_trim(0);
        resident = residentMegabytes();
    }
    ~Scene() {
        world.removeElement("Building");
        building.releaseAvatars();
    }

    size_t triangles() const {
        size_t count = 0;
        for (const auto& entry : building.avatars) count += entry.second->shape->triangles.size();
        return count;
    }

    int edge;
    Box box;
    World world;
    BuildingInteractor tool;
    ObjectBuilt building;
    Vector4D origin, direction;
    double resident = 0.0;
};

// One scene at a time: the benchmarks of a size run together and share it.
Scene& scene(int edge) {
    static std::unique_ptr<Scene> current;
    if (!current || current->edge != edge) {
        current.reset();
        malloc_trim(0);
        current = std::make_unique<Scene>(edge);
    }
    return *current;
}

void reportScene(benchmark::State& state, Scene& s) {
    state.counters["blocks"] = s.box.blocks();
    state.counters["triangles"] = static_cast<double>(s.triangles());
    state.counters["resident_MB"] = s.resident;
}

void click(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    Quiet quiet;
    bool remove = false;
    for (auto _ : state) {
        Triangle face;
        IObject3D* picked = s.world.pickObject(s.origin, s.direction, face);
        s.tool.suppressMode = remove;
        if (!s.tool.release(picked, &face, &s.origin, &s.direction)) std::abort();
        glFinish();
        remove = !remove;
    }
    if (remove) {
        Triangle face;
        IObject3D* picked = s.world.pickObject(s.origin, s.direction, face);
        s.tool.suppressMode = true;
        if (!s.tool.release(picked, &face, &s.origin, &s.direction)) std::abort();
    }
    s.tool.suppressMode = false;
    reportScene(state, s);
}

void cursorMove(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    // Kept from move to move, as the application keeps the face under the pointer.
    Triangle face;
    for (auto _ : state) {
        IObject3D* picked = s.world.pickObject(s.origin, s.direction, face);
        if (!s.tool.move(picked, &face, &s.origin, &s.direction)) std::abort();
        benchmark::DoNotOptimize(s.tool.toolMatrix);
    }
    reportScene(state, s);
}

// Saves to memory go to one stream whose buffer has grown before: a save then costs its own
// work and the copy, not the growth of a fresh string stream (70 to 100 ms for 64 MB in a fresh
// process, 15 to 50 ms in a warm one, as the allocator happens to reuse or map memory).
std::ostringstream& memoryStream() {
    static std::ostringstream stream;
    stream.str(std::string());  // keeps the capacity
    return stream;
}

// Grows the stream above to hold bytes, untimed.
void growMemoryStream(size_t bytes) {
    const std::string filler(bytes, ' ');
    memoryStream().write(filler.data(), static_cast<std::streamsize>(filler.size()));
}

// Returns the memory of the stream above, before resident memory is read.
void releaseMemoryStream() { std::ostringstream().swap(memoryStream()); }

std::string saved(Scene& s) {
    std::ostringstream os;
    if (!s.building.save(os)) std::abort();
    return os.str();
}

// An edit as the user makes between two saves: a block on the top face, added or taken away.
void editBetweenSaves(Scene& s) {
    Quiet quiet;
    const int x = s.box.x / 2, y = s.box.y, z = s.box.z / 2;
    if (!s.building.removeBlockLocal(x, y, z) &&
        !s.building.addBlockLocal(BuildingStore::getInstance()->getBuildingBlock(0), x, y, z,
                                  Matrix4D::getI4(), s.tool.materials[1]))
        std::abort();
    if (!s.building.refreshCompound()) std::abort();
}

// The save after an edit: the building keeps the text of the meshes that did not change.
void save(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    growMemoryStream(saved(s).size());  // the save before
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editBetweenSaves(s);
        state.ResumeTiming();
        std::ostringstream& os = memoryStream();
        if (!s.building.save(os)) std::abort();
        bytes = static_cast<size_t>(os.tellp());
    }
    state.counters["save_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // With the texts the building keeps between saves.
    releaseMemoryStream();
    malloc_trim(0);
    state.counters["resident_after_save_MB"] = residentMegabytes();
    reportScene(state, s);
}

// An empty building drawn as the scene's, and the stream of a save past its class word, as
// the editor's load reads it.
std::unique_ptr<ObjectBuilt> readyToLoad(const Scene& s, const std::string& text,
                                         std::istringstream& is) {
    auto building = std::make_unique<ObjectBuilt>(16);
    building->shaderProgram = s.building.shaderProgram;
    is.str(text);
    std::string word;
    is >> word;
    return building;
}

// The editor's saves go to this file, or to its compact form.
std::string scratchFile(const char* extension = ".sav") {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory ? directory : "/tmp") + "/velmur-bench" + extension;
}

// Releases a loaded building, in the untimed part of the next round: a pause at the end of a
// round counts towards the round.
void release(std::unique_ptr<ObjectBuilt>& loaded) {
    if (!loaded) return;
    loaded->releaseAvatars();
    loaded.reset();
}

// The first save of a building just loaded, to memory or through the editor's save to a file.
void firstSaveOfLoaded(benchmark::State& state, int edge, bool toFile) {
    Scene& s = scene(edge);
    const std::string text = saved(s);
    if (!toFile) growMemoryStream(text.size());
    Quiet quiet;
    std::unique_ptr<ObjectBuilt> loaded;
    for (auto _ : state) {
        state.PauseTiming();
        release(loaded);
        std::istringstream is;
        loaded = readyToLoad(s, text, is);
        if (!loaded->loadData(is)) std::abort();
        state.ResumeTiming();
        if (toFile) {
            std::string error;
            if (!BuildingFile::write(scratchFile(), *loaded, error)) std::abort();
        } else if (!loaded->save(memoryStream())) {
            std::abort();
        }
    }
    release(loaded);
    if (toFile) std::remove(scratchFile().c_str());
    releaseMemoryStream();
    reportScene(state, s);
}

void saveLoaded(benchmark::State& state, int edge) { firstSaveOfLoaded(state, edge, false); }
void saveLoadedFile(benchmark::State& state, int edge) { firstSaveOfLoaded(state, edge, true); }

void write(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    const std::string text = saved(s);
    growMemoryStream(text.size());
    for (auto _ : state) {
        std::ostringstream& os = memoryStream();
        os.write(text.data(), static_cast<std::streamsize>(text.size()));
        benchmark::DoNotOptimize(os.tellp());
    }
    releaseMemoryStream();
    reportScene(state, s);
}

void saveFile(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    (void)saved(s);  // the save before
    for (auto _ : state) {
        state.PauseTiming();
        editBetweenSaves(s);
        state.ResumeTiming();
        std::string error;
        if (!BuildingFile::write(scratchFile(), s.building, error)) std::abort();
    }
    std::remove(scratchFile().c_str());
    reportScene(state, s);
}

void saveCompactFile(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    const std::string name = scratchFile(CompactBuilding::extension);
    std::string error;
    if (!BuildingFile::write(name, s.building, error)) std::abort();  // the save before
    for (auto _ : state) {
        state.PauseTiming();
        editBetweenSaves(s);
        state.ResumeTiming();
        if (!BuildingFile::write(name, s.building, error)) std::abort();
    }
    state.counters["bytes_per_block"] =
        static_cast<double>(std::filesystem::file_size(name)) / s.box.blocks();
    std::remove(name.c_str());
    reportScene(state, s);
}

// The editor's open of the building's file, meshes made and uploaded: the text save, or the
// compact file whose meshes are made again from its cells.
void openFile(benchmark::State& state, int edge, const char* extension) {
    Scene& s = scene(edge);
    const std::string name = scratchFile(extension);
    std::string error;
    if (!BuildingFile::write(name, s.building, error)) std::abort();
    Quiet quiet;
    std::unique_ptr<ObjectBuilt> loaded;
    auto heapInUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    };
    double before = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        release(loaded);
        // The heap is not trimmed: the open finds it as the run left it, as the editor would.
        before = heapInUse();
        loaded = std::make_unique<ObjectBuilt>(16);
        loaded->shaderProgram = s.building.shaderProgram;
        state.ResumeTiming();
        std::string why;
        if (BuildingDocument::readFile(name, *loaded, true, why) !=
            BuildingDocument::FileResult::done)
            std::abort();
        glFinish();
    }
    // The heap the opened building takes, beside the one it was saved from.
    state.counters["opened_heap_MB"] = heapInUse() - before;
    release(loaded);
    std::remove(name.c_str());
    reportScene(state, s);
}

void openTextFile(benchmark::State& state, int edge) { openFile(state, edge, ".sav"); }
void openCompactFile(benchmark::State& state, int edge) {
    openFile(state, edge, CompactBuilding::extension);
}

void writeFile(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    const std::string text = saved(s);
    for (auto _ : state) {
        std::ofstream out(scratchFile(), std::ios::out | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (out.fail()) std::abort();
    }
    std::remove(scratchFile().c_str());
    reportScene(state, s);
}

void load(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    const std::string text = saved(s);
    Quiet quiet;
    std::unique_ptr<ObjectBuilt> loaded;
    for (auto _ : state) {
        state.PauseTiming();
        release(loaded);
        std::istringstream is;
        loaded = readyToLoad(s, text, is);
        state.ResumeTiming();
        if (!loaded->load(is)) std::abort();
        glFinish();
    }
    release(loaded);
    reportScene(state, s);
}

void wordRead(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    const std::string text = saved(s);
    for (auto _ : state) {
        std::istringstream is(text);
        std::string word;
        size_t words = 0;
        while (is >> word) ++words;
        benchmark::DoNotOptimize(words);
    }
    reportScene(state, s);
}

// A frame of the world seen head on from +z, from far away through a narrow field, so that the
// view is nearly a box: the whole building, or one eighth of it (a quarter of the front face,
// half the depth, between the near and far planes).
void frame(benchmark::State& state, int edge, bool eighth) {
    Scene& s = scene(edge);
    const float width = static_cast<float>(std::max(s.box.x, s.box.y)),
                depthAll = static_cast<float>(s.box.z);
    const float distance = 20.0f * std::max(width, depthAll);
    const float half = eighth ? 0.25f * width : 0.5f * width;
    const float depth = eighth ? 0.5f * depthAll : depthAll;
    s.world.setProjection(std::atan(half / (distance + 0.5f * depth)), 480, 480, distance - 1.0f,
                          distance + depth);
    // The world's own test drops whole objects beyond the far plane; the building straddles it.
    s.world.far = distance + 2.0f * depthAll;
    Matrix4D view = Matrix4D::getI4();
    const float middleX = eighth ? 0.25f * s.box.x : 0.5f * s.box.x,
                middleY = eighth ? 0.25f * s.box.y : 0.5f * s.box.y;
    view.setPosition(-middleX, -middleY, -(depthAll + distance));
    s.world.setView(view);
    s.world.initializeShaderProgram(s.building.shaderProgram);
    s.world.update();
    for (auto _ : state) {
        s.world.draw();
        glFinish();
    }
    s.world.setProjection(1.0f, 640, 480, 1.0f, 1000.0f);
    reportScene(state, s);
}

// A frame of a 1280 × 720 window with the whole building framed as the editor frames it.
void frameWindow(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    const int width = 1280, height = 720;
    GLFWwindow* window = glfwGetCurrentContext();
    int oldWidth = 0, oldHeight = 0;
    glfwGetWindowSize(window, &oldWidth, &oldHeight);
    glfwSetWindowSize(window, width, height);
    glViewport(0, 0, width, height);
    const BuildingPicture::Camera camera = BuildingPicture::frame(
        Vector4D(0, 0, 0, 1), Vector4D(s.box.x, s.box.y, s.box.z, 1), width, height);
    s.world.setProjection(camera.viewAngle, width, height, camera.nearDistance, camera.farDistance);
    s.world.far = camera.farDistance;
    s.world.setView(camera.view());
    s.world.initializeShaderProgram(s.building.shaderProgram);
    s.world.update();
    for (auto _ : state) {
        s.world.draw();
        glFinish();
    }
    if (const ComponentBatches* batches = s.building.compound->getBatches())
        state.counters["draw_calls"] = batches->getDrawCalls();
    glfwSetWindowSize(window, oldWidth, oldHeight);
    glViewport(0, 0, oldWidth, oldHeight);
    s.world.setProjection(1.0f, 640, 480, 1.0f, 1000.0f);
    reportScene(state, s);
}

// A box over the whole building made through the history, as the Box tool makes it: every
// block takes another colour, each cluster's mesh is made again and uploaded. "history_MB" is
// what the history keeps to undo it, "resident_after_MB" the memory then; undone, untimed.
void repaintAll(benchmark::State& state, int edge) {
    Scene& s = scene(edge);
    Quiet quiet;
    EditHistory history(s.building);
    double kept = 0.0, resident = 0.0, inUse = 0.0;
    for (auto _ : state) {
        if (!history.apply(
                BuildingCommand::paint(0, 0, 0, s.box.x - 1, s.box.y - 1, s.box.z - 1, 1)) ||
            !s.building.refreshCompound())
            std::abort();
        glFinish();
        state.PauseTiming();
        kept = static_cast<double>(history.bytes()) / 1e6;
        malloc_trim(0);
        resident = residentMegabytes();
        const struct mallinfo2 heap = mallinfo2();
        inUse = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
        if (!history.undo() || !s.building.refreshCompound()) std::abort();
        state.ResumeTiming();
    }
    state.counters["history_MB"] = kept;
    state.counters["resident_after_MB"] = resident;
    state.counters["heap_after_MB"] = inUse;
    reportScene(state, s);
}

// The peak of resident memory so far, from the kernel's account of the process.
double peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// A solid model of 256 x 256 x 256 voxels (16,777,216) in 8 colours, imported from its .vox
// file into an empty building and uploaded, as the editor imports it. Run alone for a clean
// figure: "resident_MB" is the memory once imported, "peak_MB" the most the process held.
void importVox(benchmark::State& state, int) {
    Quiet quiet;
    VoxFile file;
    {
        VoxFile::Model model;
        model.size[0] = model.size[1] = model.size[2] = VoxFile::maxSide;
        model.voxels.reserve(size_t(1) << 24);
        for (int x = 0; x < VoxFile::maxSide; ++x)
            for (int y = 0; y < VoxFile::maxSide; ++y)
                for (int z = 0; z < VoxFile::maxSide; ++z)
                    model.voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z),
                                            uint8_t(1 + (x / 32 + y / 32 + z / 32) % 8)});
        file.models.push_back(std::move(model));
        file.instances.push_back({});
    }
    double resident = 0.0, blocks = 0.0;
    for (auto _ : state) {
        ObjectBuilt building(16);
        building.shaderProgram = glProgram();
        VoxExchange::Report report;
        std::string error;
        if (!VoxExchange::toBuilding(file, building, report, error) || !building.refreshCompound())
            std::abort();
        glFinish();
        state.PauseTiming();
        blocks = static_cast<double>(building.getBlockCount());
        malloc_trim(0);
        resident = residentMegabytes();
        building.releaseAvatars();
        state.ResumeTiming();
    }
    state.counters["blocks"] = blocks;
    state.counters["resident_MB"] = resident;
    state.counters["peak_MB"] = peakResidentMegabytes();
}

void frameAll(benchmark::State& state, int edge) { frame(state, edge, false); }
void frameEighth(benchmark::State& state, int edge) { frame(state, edge, true); }

// Registered size by size, so that each building is built once.
const bool registered = [] {
    struct Case {
        const char* name;
        void (*run)(benchmark::State&, int);
        benchmark::TimeUnit unit;
    };
    const Case cases[] = {
        {"click", click, benchmark::kMillisecond},
        {"cursor_move", cursorMove, benchmark::kMicrosecond},
        {"save", save, benchmark::kMillisecond},
        {"save_loaded", saveLoaded, benchmark::kMillisecond},
        {"write", write, benchmark::kMillisecond},
        {"save_file", saveFile, benchmark::kMillisecond},
        {"save_loaded_file", saveLoadedFile, benchmark::kMillisecond},
        {"write_file", writeFile, benchmark::kMillisecond},
        {"save_compact_file", saveCompactFile, benchmark::kMillisecond},
        {"open_file", openTextFile, benchmark::kMillisecond},
        {"open_compact_file", openCompactFile, benchmark::kMillisecond},
        {"load", load, benchmark::kMillisecond},
        {"word_read", wordRead, benchmark::kMillisecond},
        {"frame_all", frameAll, benchmark::kMillisecond},
        {"frame_1280x720", frameWindow, benchmark::kMillisecond},
        {"frame_eighth", frameEighth, benchmark::kMillisecond},
        {"repaint_all", repaintAll, benchmark::kMillisecond},
    };
    benchmark::RegisterBenchmark("import_vox/blocks:16777216",
                                 [](benchmark::State& state) { importVox(state, 256); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    for (int edge : {10, 46, 100, 512}) {
        const std::string blocks = std::to_string(static_cast<long long>(Box(edge).blocks()));
        for (const Case& c : cases) {
            auto* b = benchmark::RegisterBenchmark(
                (std::string(c.name) + "/blocks:" + blocks).c_str(),
                [run = c.run, edge](benchmark::State& state) { run(state, edge); });
            b->Unit(c.unit)->UseRealTime();
            // Whole-building operations get few rounds at the large sizes; the first save of a
            // loaded building a fixed number at every size, each round loading one untimed.
            const bool wholeBuilding = c.run != click && c.run != cursorMove && c.run != frameAll &&
                                       c.run != frameEighth && c.run != frameWindow;
            if (edge >= 46 && wholeBuilding && c.run == saveCompactFile)
                b->Iterations(edge >= 100 ? 3 : 10);
            else if (edge >= 46 && wholeBuilding)
                b->Iterations(edge >= 100 ? 1 : 3);
            else if (c.run == saveLoaded || c.run == saveLoadedFile)
                b->Iterations(100);
        }
    }
    return true;
}();

}  // namespace
