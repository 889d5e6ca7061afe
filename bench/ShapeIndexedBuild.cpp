// Building an indexed mesh from a grid-like mesh, in row order (as an OBJ file gives it) and,
// for comparison, in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/ShapeIndexed.h"

using namespace velmur;

namespace {

// A height-field grid of about n triangles, quads added row after row.
std::unique_ptr<Shape> gridMesh(int n, bool shuffled) {
    const int quads = n / 2;
    // For n = 1000: 500 quads, width lround(22.36) = 22, rows 500 / 22 = 22, so 484 quads are
    // added, since the count is rounded down to whole rows.
    const int width = static_cast<int>(std::lround(std::sqrt(static_cast<double>(quads))));
    const int rows = quads / width;
    auto mesh = std::make_unique<Shape>();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            // A corner's height comes from its grid coordinates alone, 0 to 0.4 in steps of 0.1,
            // so neighbouring quads give a shared corner the same height.
            auto h = [](int i, int j) { return 0.1f * static_cast<float>((i * 7 + j * 13) % 5); };
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            mesh->addQuad(Vector4D(fx, fy, h(x, y), 1), Vector4D(fx + 1, fy, h(x + 1, y), 1),
                          Vector4D(fx + 1, fy + 1, h(x + 1, y + 1), 1),
                          Vector4D(fx, fy + 1, h(x, y + 1), 1), 1.0f, false);
        }
    }
    if (shuffled) {
        // Only the pointers are reordered, and the fixed seed gives every run the same order.
        std::vector<Triangle*> order(mesh->triangles.begin(), mesh->triangles.end());
        std::shuffle(order.begin(), order.end(), std::mt19937(12345));
        mesh->triangles.assign(order.begin(), order.end());
    }
    return mesh;
}

void buildIndexed(benchmark::State& state, bool shuffled) {
    auto mesh = gridMesh(static_cast<int>(state.range(0)), shuffled);
    size_t points = 0;
    for (auto _ : state) {
        // Only the construction is timed; reading the node count and deleting the mesh are paused.
        auto* indexed = new ShapeIndexed(*mesh, 1.0f);
        state.PauseTiming();
        points = indexed->nodes.size();
        delete indexed;
        state.ResumeTiming();
    }
    // Complexity is fitted against the triangle count actually built, not the argument.
    state.SetComplexityN(static_cast<int64_t>(mesh->triangles.size()));
    state.counters["triangles"] = static_cast<double>(mesh->triangles.size());
    // The points come from the last iteration's indexed mesh.
    state.counters["points"] = static_cast<double>(points);
}

void BM_IndexRowOrder(benchmark::State& state) { buildIndexed(state, false); }
void BM_IndexShuffled(benchmark::State& state) { buildIndexed(state, true); }

BENCHMARK(BM_IndexRowOrder)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
// The sizes match the row-order run, so the two can be compared size by size.
BENCHMARK(BM_IndexShuffled)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
