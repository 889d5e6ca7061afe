// The cost of one building edit: fuse a unit block into a mesh of N triangles, then unfuse it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/Shape.h"

using namespace velmur;

namespace {

// The top faces of a floor of blocks (z = 1), N / 2 unit squares in rows, split along the same
// diagonal as a block's bottom face so that a block set on the floor cancels one square.
std::unique_ptr<Shape> floorMesh(int triangles, int& width) {
    const int squares = triangles / 2;
    width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(squares))));
    auto mesh = std::make_unique<Shape>();
    for (int k = 0; k < squares; ++k) {
        const float x = static_cast<float>(k % width), y = static_cast<float>(k / width);
        mesh->addQuad(Vector4D(x, y, 1, 1), Vector4D(x + 1, y, 1, 1), Vector4D(x + 1, y + 1, 1, 1),
                      Vector4D(x, y + 1, 1, 1), 1.0f, false);
    }
    return mesh;
}

void BM_FuseUnfuseBlock(benchmark::State& state) {
    int width = 0;
    auto mesh = floorMesh(static_cast<int>(state.range(0)), width);
    std::unique_ptr<Shape> block(Shape::generateCube());
    Matrix4D place = Matrix4D::getI4();
    place.setPosition(static_cast<float>(width / 2), static_cast<float>(width / 2), 1);
    block->transform(place);

    const size_t before = mesh->triangles.size();
    mesh->fuse(*block);
    if (mesh->triangles.size() != before + 8) state.SkipWithError("the block did not cancel");
    mesh->unfuse(*block);

    for (auto _ : state) {
        mesh->fuse(*block);
        mesh->unfuse(*block);
        benchmark::DoNotOptimize(mesh->triangles.size());
    }
    state.counters["triangles"] = static_cast<double>(mesh->triangles.size());
}

BENCHMARK(BM_FuseUnfuseBlock)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
