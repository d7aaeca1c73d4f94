// The stage's movement paths: 100 cursors advancing every frame along one 64-point curved
// path (the walk to the segment, the sample search from the interval used last, the
// interpolation of position, direction and rotation) against a flat loop interpolating the
// same samples at indices it already knows. Both run interleaved per iteration. Goal: at
// most 1.3x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/InGame/stage/MovePath.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "bench/Interleaved.h"
#include "bench/ManagedBench.h"

namespace {

using Game::InGame::MovePath;
using Game::InGame::PathPoint;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

constexpr int kPoints = 64;
constexpr int kSubdivisions = 4;
constexpr int kCursors = 100;

// A wave through the points: every segment curved, samples at uneven parameters.
Vector3 Curve(float s)
{
    return Vector3(s * 100.0f, 60.0f * std::sin(s * 0.7f), 20.0f * std::cos(s * 0.3f));
}
Vector3 Tangent(float s)
{
    return Vector3::Normalize(Curve(s + 0.001f) - Curve(s - 0.001f));
}

void FillPath(MovePath& path)
{
    path.subdivisions = kSubdivisions;
    path.pointCount = kPoints;
    path.length = 100.0f * (kPoints - 1);
    path.points = Array<PathPoint>::New(kPoints);
    const int32_t samples = (kSubdivisions + 1) * (kPoints - 1);
    path.sampleParams = Array<float>::New(samples);
    path.samplePositions = Array<Vector3>::New(samples);
    path.sampleDirections = Array<Vector3>::New(samples);
    path.sampleRotations = Array<Quaternion>::New(samples);
    const float params[kSubdivisions + 1] = {0, 0.2f, 0.45f, 0.75f, 1};
    for (int i = 0; i < kPoints; ++i) {
        const float s = static_cast<float>(i);
        path.points[i] =
            PathPoint(Curve(s), 0, Quaternion::FromToRotation(Vector3(1, 0, 0), Tangent(s)), s / (kPoints - 1));
    }
    for (int seg = 0; seg < kPoints - 1; ++seg) {
        for (int k = 0; k <= kSubdivisions; ++k) {
            const int32_t at = seg * (kSubdivisions + 1) + k;
            const float s = static_cast<float>(seg) + params[k];
            path.sampleParams[at] = params[k];
            path.samplePositions[at] = Curve(s);
            path.sampleDirections[at] = Tangent(s);
            path.sampleRotations[at] = Quaternion::FromToRotation(Vector3(1, 0, 0), Tangent(s));
        }
    }
}

struct FlatMover
{
    int32_t sample;
    float u;
    Vector3 position;
    Vector3 direction;
    Quaternion rotation;
};

// The same interpolation over plain arrays at known sample indices.
__attribute__((noinline)) void FlatInterpolate(FlatMover* movers, int count, const Vector3* positions,
                                               const Vector3* directions, const Quaternion* rotations)
{
    for (int n = 0; n < count; ++n) {
        FlatMover& m = movers[n];
        const int32_t i = m.sample;
        m.position = positions[i] + (positions[i + 1] - positions[i]) * m.u;
        m.direction = Vector3::SlerpUnclamped(directions[i], directions[i + 1], m.u);
        m.rotation = Quaternion::SlerpUnclamped(rotations[i], rotations[i + 1], m.u);
        benchmark::DoNotOptimize(m);
    }
}

void CursorsAgainstAFlatInterpolation(benchmark::State& state)
{
    if (!BenchManaged::StartDomain("vorla-bench-paths")) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    GameObject* holder = CreateGameObjectWithTransform("Path");
    EngineString error;
    auto* behaviour = static_cast<::ScriptBehaviour*>(AddComponent(*holder, 114, MovePath::StaticClass(), &error));
    Ref<MovePath> path(static_cast<MovePath*>(static_cast<TarnicObject*>(behaviour->GetInstance())));
    FillPath(*path);

    // Cursors spread along the path, each moving at its own constant speed; the flat movers
    // take the samples the cursors landed on.
    std::vector<MovePath::Cursor> cursors(kCursors);
    std::vector<float> t(kCursors);
    std::vector<float> speed(kCursors);
    std::vector<FlatMover> flat(kCursors);
    for (int n = 0; n < kCursors; ++n) {
        cursors[n].Reset();
        t[n] = 0.9f * static_cast<float>(n) / kCursors;
        speed[n] = 0.00002f * static_cast<float>(1 + n % 5);
        path->Advance(cursors[n], t[n]);
        flat[n] = FlatMover{cursors[n].segment * (kSubdivisions + 1) + (cursors[n].subIndex & 3), 0.5f, {}, {}, {}};
    }
    const Vector3* positions = path->samplePositions->Data();
    const Vector3* directions = path->sampleDirections->Data();
    const Quaternion* rotations = path->sampleRotations->Data();
    BenchInterleaved::Run(
        state, "100 path cursors vs flat sample interpolation",
        [&] {
            for (int n = 0; n < kCursors; ++n) {
                t[n] += speed[n];
                if (t[n] > 1.0f) {
                    t[n] = 0.0f;
                    cursors[n].Reset();
                }
                path->Advance(cursors[n], t[n]);
            }
            benchmark::DoNotOptimize(cursors.data());
        },
        [&] { FlatInterpolate(flat.data(), kCursors, positions, directions, rotations); });
    state.SetItemsProcessed(state.iterations() * kCursors * 2);
    DestroyObjectImmediate(holder);
}
BENCHMARK(CursorsAgainstAFlatInterpolation)->Unit(benchmark::kMicrosecond);

} // namespace
