// Sprite outline costs: tracing and simplifying the outlines of a 256 x 256 sprite, and
// tessellating them into a mesh (the vertex merge is quadratic, so counts must stay in
// the hundreds after simplification).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/outline/OutlineTessellation.h"
#include "Runtime/foundation/outline/OutlineTracing.h"

namespace {
// A disc with two round holes and a separate blob.
std::vector<ColorRGBA32> MakeSprite(int size)
{
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(size) * size);
    auto inside = [](double x, double y, double cx, double cy, double r) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double fx = (x + 0.5) / size, fy = (y + 0.5) / size;
            bool opaque = (inside(fx, fy, 0.45, 0.5, 0.4) && !inside(fx, fy, 0.35, 0.4, 0.1) &&
                           !inside(fx, fy, 0.55, 0.65, 0.08)) ||
                          inside(fx, fy, 0.9, 0.15, 0.07);
            pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * size] =
                ColorRGBA32(200, 100, 50, opaque ? 255 : 0);
        }
    return pixels;
}

void BM_GenerateOutlines(benchmark::State& state)
{
    const int size = 256;
    std::vector<ColorRGBA32> pixels = MakeSprite(size);
    const float simplification = static_cast<float>(state.range(0)) / 100.0f;
    for (auto _ : state) {
        OutlineSet set;
        GenerateOutlines(set, pixels.data(), size, size, 1, simplification < 0 ? -1.0f : simplification);
        benchmark::DoNotOptimize(set.m_Outlines.size());
    }
}
BENCHMARK(BM_GenerateOutlines)->Arg(0)->Arg(50)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_TessellateOutlines(benchmark::State& state)
{
    const int size = 256;
    std::vector<ColorRGBA32> pixels = MakeSprite(size);
    OutlineSet set;
    GenerateOutlines(set, pixels.data(), size, size, 1, static_cast<float>(state.range(0)) / 100.0f);
    dynamic_array<Vector2f> vertices(kMemLabelDefault);
    dynamic_array<uint16_t> indices(kMemLabelDefault);
    for (auto _ : state) {
        TessellateOutlines(set, vertices, indices, true);
        benchmark::DoNotOptimize(indices.size());
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_TessellateOutlines)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);
} // namespace
