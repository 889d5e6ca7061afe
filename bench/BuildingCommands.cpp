// What the building document's commands cost at a million blocks, GL upload included: filling a
// 100 × 100 × 100 box, its undo and its redo, against loading that building from its save;
// pasting a 46 × 46 × 46 clip (97,336 blocks) into it, over its side (26 of the clip's 46
// layers stand beyond it); one click. The counters give the fill's
// journal record and the memory its undo step keeps.
//
// Run from the source tree, under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build-rel/bench_BuildingCommands
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "building/BuildingClip.h"
#include "building/BuildingCommand.h"
#include "building/BuildingDocument.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace {

using namespace velmur;
using namespace velmur::bench;

constexpr int edge = 100;

const BuildingCommand& millionFill() {
    static const BuildingCommand fill =
        BuildingCommand::fill(0, 0, 0, edge - 1, edge - 1, edge - 1, 0, 0, 1);
    return fill;
}

// A document drawn through the hidden window, with the palette's first colours.
std::unique_ptr<BuildingDocument> newDocument() {
    static const bool materials = [] {
        for (unsigned int code = 0; code < 3; ++code) {
            auto* m = new MaterialBase("colour" + std::to_string(code));
            m->setCode(code);
            (void)MaterialManager::getInstance()->addMaterial(m->getName(), m);
        }
        return true;
    }();
    (void)materials;
    Quiet quiet;
    auto document = std::make_unique<BuildingDocument>(glProgram());
    if (!document->refresh()) std::abort();
    return document;
}

std::string scratchFile() {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory ? directory : "/tmp") + "/velmur-bench-commands.sav";
}

// The million-block building, saved once for the loads.
BuildingDocument& filled() {
    static std::unique_ptr<BuildingDocument> document = [] {
        auto made = newDocument();
        Quiet quiet;
        made->open(scratchFile(), BuildingDocument::Journal::readOnly, false);
        if (!made->apply(millionFill()) || !made->refresh() || !made->save()) std::abort();
        std::remove((scratchFile() + ".journal").c_str());
        return made;
    }();
    return *document;
}

void BM_FillMillion(benchmark::State& state) {
    Quiet quiet;
    std::unique_ptr<BuildingDocument> document;
    size_t historyBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.reset();
        document = newDocument();
        state.ResumeTiming();
        if (!document->apply(millionFill()) || !document->refresh()) std::abort();
        historyBytes = document->getHistory().bytes();
    }
    state.counters["blocks"] = static_cast<double>(document->building().getBlockCount());
    state.counters["history_MB"] = static_cast<double>(historyBytes) / (1024.0 * 1024.0);
    state.counters["record_bytes"] = static_cast<double>(millionFill().record().size());
}
BENCHMARK(BM_FillMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoAndRedoOfTheFill(benchmark::State& state) {
    Quiet quiet;
    auto document = newDocument();
    if (!document->apply(millionFill()) || !document->refresh()) std::abort();
    const bool redo = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (redo && !document->undo()) std::abort();
        if (redo && !document->refresh()) std::abort();
        state.ResumeTiming();
        if (!(redo ? document->redo() : document->undo()) || !document->refresh()) std::abort();
        state.PauseTiming();
        if (!redo && (!document->redo() || !document->refresh())) std::abort();
        state.ResumeTiming();
    }
    state.SetLabel(redo ? "redo" : "undo");
}
BENCHMARK(BM_UndoAndRedoOfTheFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadMillion(benchmark::State& state) {
    (void)filled();
    Quiet quiet;
    std::unique_ptr<BuildingDocument> document;
    for (auto _ : state) {
        state.PauseTiming();
        document.reset();
        document = newDocument();
        document->open(scratchFile(), BuildingDocument::Journal::readOnly, false);
        state.ResumeTiming();
        if (!document->load() || !document->refresh()) std::abort();
    }
    state.counters["blocks"] = static_cast<double>(document->building().getBlockCount());
}
BENCHMARK(BM_LoadMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full clip of cubes in three colours, as copied from a building of cubes (argument 0), or of
// wedges and cubes in every orientation, whose faces mostly stay between the blocks (1).
void BM_PasteIntoMillion(benchmark::State& state) {
    BuildingDocument& document = filled();
    const bool mixed = state.range(0) == 1;
    auto clip = std::make_shared<BuildingClip>(46, 46, 46);
    for (size_t n = 0; n < clip->cells.size(); ++n)
        clip->cells[n] =
            ClipCell{static_cast<uint8_t>(mixed && n % 3 == 0 ? 1 : 0),
                     static_cast<uint8_t>(mixed ? n % 24 : 0), static_cast<uint16_t>(n / 46 % 3)};
    const BuildingCommand paste = BuildingCommand::paste(clip, 30, 27, 80);
    Quiet quiet;
    for (auto _ : state) {
        if (!document.apply(paste) || !document.refresh()) std::abort();
        state.PauseTiming();
        if (!document.undo() || !document.refresh()) std::abort();
        state.ResumeTiming();
    }
    state.counters["clip_blocks"] = static_cast<double>(clip->blockCount());
    state.SetLabel(mixed ? "wedges and cubes, every orientation" : "cubes");
}
BENCHMARK(BM_PasteIntoMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// One click on the top face and its removal again, alternately, as the editor's tool makes it.
void BM_ClickAtMillion(benchmark::State& state) {
    BuildingDocument& document = filled();
    Quiet quiet;
    bool add = true;
    for (auto _ : state) {
        const BuildingCommand click = add ? BuildingCommand::add(50, edge, 50, 0, 0, 2)
                                          : BuildingCommand::remove(50, edge, 50);
        if (!document.apply(click) || !document.refresh()) std::abort();
        add = !add;
    }
}
BENCHMARK(BM_ClickAtMillion)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
