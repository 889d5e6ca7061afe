// Cost of one edit of a building (a block added across a picked face, or a picked block
// removed), mesh update included, GL upload not. The building holds 1,000 or 10,000 cubes; the
// edited cluster is as busy as the count allows. Two layouts: a solid box of cubes, whose fused
// mesh keeps only the outer faces, and a 3D checkerboard, in which no two cubes touch and every
// cube keeps its 12 triangles (the largest mesh a cluster of cubes can have).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "geometry/Triangle.h"
#include "scene/Shape3D.h"

namespace {

using velmur::BuildingStore;
using velmur::BuildingVoxel;
using velmur::Matrix4D;
using velmur::ObjectBuilt;
using velmur::Triangle;
using velmur::Vector4D;

using Cell = std::array<int, 3>;

const velmur::MaterialBase* prepare() {
    BuildingVoxel::init();
    auto* material = new velmur::MaterialBase("stone");
    material->setCode(0);
    (void)velmur::MaterialManager::getInstance()->addMaterial("stone", material);
    return material;
}

// Cells of the layout in layers of 16 x 16 cells, filling the edited cluster first, then the
// clusters above it.
std::vector<Cell> layoutCells(int blocks, bool checkerboard) {
    std::vector<Cell> cells;
    for (int j = 0; static_cast<int>(cells.size()) < blocks; ++j)
        for (int i = 0; i < 16 && static_cast<int>(cells.size()) < blocks; ++i)
            for (int k = 0; k < 16 && static_cast<int>(cells.size()) < blocks; ++k)
                if (!checkerboard || (i + j + k) % 2 == 0) cells.push_back({i, j, k});
    return cells;
}

struct Edit {
    Cell cell;         // the cell that is added and removed
    Triangle addFace;  // a face of the block beside it, on the shared plane
    Vector4D addFrom, addToward;
    Triangle removeFace;  // the same plane, seen as a face of the edited block
    Vector4D removeFrom, removeToward;
};

// A building of the layout with its edit cell empty: the cell has a block on its -x side.
class Building {
public:
    Building(int blocks, bool checkerboard, const velmur::MaterialBase* material) : building(16) {
        std::ostringstream quiet;
        std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
        const auto* cube = BuildingStore::getInstance()->getBuildingBlock(0);
        for (const Cell& c : layoutCells(blocks, checkerboard))
            (void)building.addBlockLocal(cube, c[0], c[1], c[2], Matrix4D::getI4(), material);
        std::cout.rdbuf(previous);
        // In the middle of the busy part of the first cluster, with its -x neighbour placed.
        const int height = std::min(16, blocks / (checkerboard ? 128 : 256) + 1);
        Cell c = {8, height / 2, 8};
        if (checkerboard && (c[0] + c[1] + c[2]) % 2 == 0) c[2] += 1;
        if (building.getVoxel(c[0], c[1], c[2])) (void)building.removeBlockLocal(c[0], c[1], c[2]);
        edit.cell = c;
        const float x = static_cast<float>(c[0]);
        const Vector4D low(x, c[1] + 0.2f, c[2] + 0.3f, 1.0f);
        edit.addFace = Triangle(low, low + Vector4D(0, 0.5f, 0, 0), low + Vector4D(0, 0, 0.5f, 0));
        if (edit.addFace.getNormal().x < 0.0f) edit.addFace.reverseOrientation();
        edit.removeFace = edit.addFace;
        edit.removeFace.reverseOrientation();
        edit.addFrom = Vector4D(x + 0.5f, c[1] + 0.4f, c[2] + 0.45f, 1.0f);
        edit.addToward = Vector4D(-1, 0, 0, 0);
        edit.removeFrom = Vector4D(x - 0.5f, c[1] + 0.4f, c[2] + 0.45f, 1.0f);
        edit.removeToward = Vector4D(1, 0, 0, 0);
    }
    ~Building() { building.releaseAvatars(); }

    ObjectBuilt building;
    Edit edit;
};

const velmur::MaterialBase* material() {
    static const velmur::MaterialBase* stone = prepare();
    return stone;
}

void addBlock(Building& b) {
    if (!b.building.addBlock(BuildingStore::getInstance()->getBuildingBlock(0), Matrix4D::getI4(),
                             b.edit.addFace, b.edit.addFrom, b.edit.addToward, material()))
        std::abort();
}

void removeBlock(Building& b) {
    if (!b.building.removeBlock(b.edit.removeFace, b.edit.removeFrom, b.edit.removeToward))
        std::abort();
}

void reportMesh(benchmark::State& state, Building& b) {
    const auto& avatar = *b.building.avatars.begin()->second;
    state.counters["cluster_triangles"] = static_cast<double>(avatar.shape->triangles.size());
}

void BM_AddBlock(benchmark::State& state) {
    Building b(static_cast<int>(state.range(0)), state.range(1) != 0, material());
    for (auto _ : state) {
        addBlock(b);
        state.PauseTiming();
        removeBlock(b);
        state.ResumeTiming();
    }
    reportMesh(state, b);
}

void BM_RemoveBlock(benchmark::State& state) {
    Building b(static_cast<int>(state.range(0)), state.range(1) != 0, material());
    addBlock(b);
    for (auto _ : state) {
        removeBlock(b);
        state.PauseTiming();
        addBlock(b);
        state.ResumeTiming();
    }
    reportMesh(state, b);
}

// Arguments: blocks in the building, layout (0 solid, 1 checkerboard).
BENCHMARK(BM_AddBlock)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"blocks", "checkerboard"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveBlock)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"blocks", "checkerboard"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
