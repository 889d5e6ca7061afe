// What the editor's previews cost a frame over a million-block building in a 1280 × 720 window
// (the drag of a 64 × 64 × 64 box, drawn as its outer surface, and the paste of a clip of
// 97,336 blocks), what making the paste's preview costs, and what a box released over the
// building costs, GL upload included. Compare the last with bench_BuildingCommands' fill. And
// what the panels add to a frame, and what a palette edit costs until the frame shows it.
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "building/BuildingDocument.h"
#include "building/BuildingPalette.h"
#include "editor/AddShapeInteractor.h"
#include "editor/PalettePanel.h"
#include "editor/PanelLayout.h"
#include "editor/ToolPanels.h"
#include "exchange/BuildingPicture.h"
#include "exchange/Palette.h"
#include "geometry/Triangle.h"
#include "gui/PanelLayer.h"
#include "render/GLHeaders.h"
#include "render/PaletteTexture.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"
#include "world/World.h"

namespace {

using namespace velmur;
using namespace velmur::bench;

constexpr int edge = 100;
constexpr int width = 1280, height = 720;

// The building of edge³ cubes in the world and the editor's tool, seen whole.
struct Scene {
    Scene() {
        Quiet quiet;
        ShaderProgramBase* program = glProgram();
        if (program == nullptr) std::abort();
        glfwSetWindowSize(glfwGetCurrentContext(), width, height);
        Palette::registerMaterials();
        document = std::make_unique<BuildingDocument>(program);
        document->open(scratchFile(), BuildingDocument::Journal::readOnly, false);
        if (!document->apply(
                BuildingCommand::fill(0, 0, 0, edge - 1, edge - 1, edge - 1, 0, 0, 1)) ||
            !document->refresh())
            std::abort();
        world.initializeShaderProgram(program);
        world.addElement("Building", document->building().compound);
        tool.world = &world;
        tool.setDocument(document.get());
        if (!tool.initCurrentAddShape()) std::abort();
        const BuildingPicture::Camera camera = BuildingPicture::frame(
            Vector4D(0, 0, 0, 1), Vector4D(edge, edge, edge, 1), width, height);
        world.setProjection(camera.viewAngle, width, height, camera.nearDistance,
                            camera.farDistance);
        world.setView(camera.view());
        world.setFogStart(2.0f * camera.farDistance);
        world.setFogEnd(3.0f * camera.farDistance);
        world.setup();
        glViewport(0, 0, width, height);
    }
    ~Scene() {
        world.removeElement("Building");
        std::remove(scratchFile().c_str());
    }
    static std::string scratchFile() {
        const char* directory = std::getenv("TMPDIR");
        return std::string(directory ? directory : "/tmp") + "/velmur-bench-preview.sav";
    }

    // A pick as the editor's tool gets it: the face the ray meets and the ray.
    IObject3D* pick(const Vector4D& origin, const Vector4D& direction, Triangle& face) {
        return world.pickObject(origin, direction, face);
    }
    // The drag of a 64³ box: pressed on the top face, at cell (37, 99, 36), held over the
    // +x face at cell (99, 37, 99).
    void dragBox() {
        const Vector4D down(0.0f, -1.0f, 0.0f, 0.0f), west(-1.0f, 0.0f, 0.0f, 0.0f);
        const Vector4D above(37.5f, edge + 5.0f, 36.5f, 1.0f),
            beside(edge + 5.0f, 37.5f, 99.5f, 1.0f);
        Triangle face;
        IObject3D* picked = pick(above, down, face);
        tool.setTool(BuildingInteractor::Tool::box);
        if (!tool.press(picked, &face, &above, &down)) std::abort();
        picked = pick(beside, west, face);
        tool.move(picked, &face, &beside, &west);
        const CellDrag::Cell sides = tool.getDrag().sides();
        if (sides[0] != 64 || sides[1] != 64 || sides[2] != 64) std::abort();
    }
    void frame() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world.update();
        world.draw();
        glFinish();
    }

    std::unique_ptr<BuildingDocument> document;
    World world;
    AddShapeInteractor tool;
};

Scene& scene() {
    static Scene made;
    return made;
}

void BM_Frame(benchmark::State& state) {
    Scene& s = scene();
    Quiet quiet;
    const int preview = static_cast<int>(state.range(0));
    if (preview == 1) s.dragBox();
    if (preview == 2) {
        auto clip = std::make_shared<BuildingClip>(46, 46, 46);
        for (ClipCell& cell : clip->cells) cell = {0, 0, 2};
        s.tool.setClipboard(clip);
        if (!s.tool.startPaste()) std::abort();
        const Vector4D above(50.5f, edge + 5.0f, 50.5f, 1.0f), down(0.0f, -1.0f, 0.0f, 0.0f);
        Triangle face;
        s.tool.move(s.pick(above, down, face), &face, &above, &down);
    }
    for (auto _ : state) s.frame();
    s.tool.setTool(BuildingInteractor::Tool::single);
    int drawnWidth = 0, drawnHeight = 0;
    glfwGetFramebufferSize(glfwGetCurrentContext(), &drawnWidth, &drawnHeight);
    state.counters["pixels"] = static_cast<double>(drawnWidth) * drawnHeight;
    state.SetLabel(preview == 0 ? "no preview" : preview == 1 ? "box drag 64^3" : "paste 46^3");
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame without preview, with the editor's panels drawn over it.
void BM_FrameWithPanels(benchmark::State& state) {
    Scene& s = scene();
    Quiet quiet;
    PanelLayer panels;
    if (!panels.init(glfwGetCurrentContext(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        std::abort();
    const PanelLayout layout = PanelLayout::of(width, height);
    std::string oneShot;
    PalettePanel palette;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        s.world.update();
        s.world.draw();
        panels.frame([&] {
            ToolPanels::draw(layout, panels, s.tool, s.document->building().getPalette(), oneShot);
            palette.draw(layout, panels, s.tool, *s.document);
        });
        glFinish();
    }
}
BENCHMARK(BM_FrameWithPanels)->Unit(benchmark::kMillisecond)->UseRealTime();

// A palette edit of the colour every block of the million has, until a frame shows it: the
// command, the colours sent to the program as the editor sends them, the frame. The colours are
// looked up as the blocks are drawn: no mesh is made again.
void BM_PaletteEditToScreen(benchmark::State& state) {
    Scene& s = scene();
    Quiet quiet;
    const unsigned int code = static_cast<unsigned int>(state.range(0));
    // Every block in that colour (a later run finds them so already).
    (void)s.document->apply(BuildingCommand::paint(0, 0, 0, edge - 1, edge - 1, edge - 1, code));
    if (!s.document->refresh()) std::abort();
    ShaderProgramBase* program = glProgram();
    PaletteTexture texture;
    Vector4D colours[BuildingPalette::size];
    // Counted across the runs: each edit gives another colour than the one before.
    static int step = 0;
    for (auto _ : state) {
        const Vector4D colour((step++ % 200) / 255.0f, 0.5f, 0.25f, 1.0f);
        if (!s.document->apply(BuildingCommand::palette(code, colour))) std::abort();
        for (unsigned int c = 0; c < BuildingPalette::size; ++c)
            colours[c] = s.document->building().getPalette().colour(c);
        ShaderProgramManager::getInstance()->useProgram(program);
        program->setColors(colours, BuildingPalette::editorColours);
        texture.upload(colours);
        PaletteTexture::useIn(*program);
        s.frame();
    }
    state.SetLabel(code < BuildingPalette::editorColours ? "one of the first six colours"
                                                         : "a colour past the first six");
}
BENCHMARK(BM_PaletteEditToScreen)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Making the paste's preview of 97,336 blocks, once when Ctrl+V is pressed and at each turn.
void BM_PastePreviewMade(benchmark::State& state) {
    Scene& s = scene();
    Quiet quiet;
    auto clip = std::make_shared<BuildingClip>(46, 46, 46);
    for (ClipCell& cell : clip->cells) cell = {0, 0, 2};
    for (auto _ : state) {
        s.tool.setClipboard(clip);
        if (!s.tool.startPaste()) std::abort();
        s.tool.setTool(BuildingInteractor::Tool::single);
    }
}
BENCHMARK(BM_PastePreviewMade)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 64³ box released over the building's corner: most of its cells hold blocks, so that only
// its empty ones take the block (a paste of a clip); undone between rounds, untimed.
void BM_BoxReleased(benchmark::State& state) {
    Scene& s = scene();
    Quiet quiet;
    const Vector4D beside(edge + 5.0f, 37.5f, 99.5f, 1.0f), west(-1.0f, 0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        state.PauseTiming();
        s.dragBox();
        Triangle face;
        IObject3D* picked = s.pick(beside, west, face);
        state.ResumeTiming();
        if (!s.tool.release(picked, &face, &beside, &west) || !s.document->refresh()) std::abort();
        glFinish();
        state.PauseTiming();
        if (!s.document->undo() || !s.document->refresh()) std::abort();
        s.tool.setTool(BuildingInteractor::Tool::single);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoxReleased)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
