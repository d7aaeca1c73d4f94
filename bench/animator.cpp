// 100 Animators playing a two-layer controller whose states are 1D blend trees of two clips,
// prepared and evaluated per frame through the director's phases, against a flat loop that
// samples the same curves and writes the same transforms without notification. Goal: at
// most 2x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/Animator.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "bench/Interleaved.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;

namespace {

typedef StandIn<74, 130, AnimationClip> BenchClip;

constexpr int kAnimators = 100;
constexpr float kLength = 2.0f;

uint32_t Crc(const char* text)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

bool StartEngine()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        if (!InitializeEngine())
            return false;
        if (GetManagerFromContext(ManagerContext::kTimeManager) == nullptr) {
            Object* clock = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
            SetManagerInContext(ManagerContext::kTimeManager, clock);
            clock->Reset();
            clock->AwakeAfterLoad(0);
        }
        PlayerLoop();
        GetTimeManager().SetTimeScale((1.0f / 60.0f) / 0.02f);
        GetTimeManager().DidChangePauseState();
        PlayerLoop();
        return GetTimeManager().GetDeltaTime() > 0.0f && GetDirectorManager() != nullptr;
    }();
    return started;
}

// The curves of one clip: Body x, y, z.
struct ClipCurves
{
    AnimationCurve x, y, z;
};

AnimationClip* BuildClip(const ClipCurves& curves, velmora::memory::Allocator& alloc)
{
    auto* clip = static_cast<AnimationClip*>(BenchClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    ClipBuilder builder(30.0f);
    builder.AddCurve(curves.x, ClipCurveKind::kStreamed);
    builder.AddCurve(curves.y, ClipCurveKind::kStreamed);
    builder.AddCurve(curves.z, ClipCurveKind::kStreamed);
    builder.SetTimeRange(0.0f, kLength);
    builder.SetLoop(true);
    CurveBinding position;
    position.path = Crc("Body");
    position.attribute = kTargetPosition;
    position.classID = kTransformClassID;
    clip->SetBindings(&position, 1);
    clip->SetLooping(true);
    clip->SetRuntimeConstant(builder.Build(alloc), &alloc);
    return clip;
}

// Two layers over one machine: a state whose 1D tree blends the two clips by "Speed".
ControllerDesc TwoLayerBlendTrees()
{
    ControllerDesc desc;
    desc.parameters = {{"Speed", kFloatType, 0.5f}};
    BlendNodeDesc root;
    root.type = kBlend1D;
    root.parameterX = "Speed";
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    StateDesc state;
    state.name = "Move";
    state.trees = {{root, Leaf(0, kLength), Leaf(1, kLength)}};
    StateMachineDesc machine;
    machine.states = {state};
    desc.machines = {machine, machine};
    desc.layers = {LayerDesc{0, 0, 0, 1.0f}, LayerDesc{1, 0, 0, 0.5f}};
    return desc;
}

void BM_AnimatorsAgainstFlatLoop(benchmark::State& state)
{
    if (!StartEngine()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    const ClipCurves curves[2] = {
        {MakeLine(0.0f, 0.0f, kLength, 4.0f), MakeLine(0.0f, 1.0f, kLength, 1.0f), MakeLine(0.0f, 0.0f, kLength, 2.0f)},
        {MakeLine(0.0f, 4.0f, kLength, 0.0f), MakeLine(0.0f, 0.0f, kLength, 3.0f), MakeLine(0.0f, 2.0f, kLength, 0.0f)},
    };
    AnimationClip* clips[2] = {BuildClip(curves[0], alloc), BuildClip(curves[1], alloc)};
    FixtureAnimatorController* controller = FixtureAnimatorController::Create(TwoLayerBlendTrees());
    controller->clips = {clips[0], clips[1]};

    std::vector<GameObject*> roots;
    std::vector<Transform*> bodies;
    for (int i = 0; i < kAnimators; ++i) {
        GameObject* root = CreateGameObjectWithTransform("Enemy");
        GameObject* body = CreateGameObjectWithTransform("Body");
        body->GetTransform()->SetParent(root->GetTransform(), false);
        auto* animator = static_cast<Animator*>(AddComponent(*root, Animator::kClassID));
        animator->SetController(controller->GetInstanceID());
        roots.push_back(root);
        bodies.push_back(body->GetTransform());
    }
    DirectorManager& manager = *GetDirectorManager();
    manager.RunPhase(3);
    manager.RunPhase(4);

    // The flat loop keeps its own cursors per Animator and layer, as each layer's clip
    // playables keep theirs.
    std::vector<ClipCurves> flatCurves(kAnimators * 4);
    for (int i = 0; i < kAnimators; ++i)
        for (int layer = 0; layer < 2; ++layer)
            for (int c = 0; c < 2; ++c)
                flatCurves[static_cast<size_t>(i * 4 + layer * 2 + c)] = curves[c];
    float flatTime = 0.0f;
    const float dt = GetTimeManager().GetDeltaTime();

    BenchInterleaved::Run(
        state, "Animator update passes / flat loop, 100 Animators, 2 layers of 1D blend trees",
        [&] {
            manager.AdvanceFrameTimeGraphs();
            manager.RunPhase(3);
            manager.RunPhase(4);
        },
        [&] {
            flatTime += dt;
            if (flatTime >= kLength)
                flatTime -= kLength;
            for (int i = 0; i < kAnimators; ++i) {
                Vector3f p(0.0f, 0.0f, 0.0f);
                // Two layers, each an even blend of the two clips.
                for (int layer = 0; layer < 2; ++layer)
                    for (int c = 0; c < 2; ++c) {
                        ClipCurves& k = flatCurves[static_cast<size_t>(i * 4 + layer * 2 + c)];
                        const float w = 0.25f;
                        p.x += w * k.x.Evaluate(flatTime);
                        p.y += w * k.y.Evaluate(flatTime);
                        p.z += w * k.z.Evaluate(flatTime);
                    }
                bodies[static_cast<size_t>(i)]->SetLocalPositionNoNotify(p);
            }
            benchmark::ClobberMemory();
        });
    state.counters["animators"] = kAnimators;

    // The library calls this function again for every run it makes: what one run made goes
    // with it, so that every run updates its own hundred Animators and no more.
    for (GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    manager.RunPhase(0);
    manager.RunPhase(0);
    DestroyObjectImmediate(controller);
    for (AnimationClip* clip : clips)
        DestroyObjectImmediate(clip);
}
BENCHMARK(BM_AnimatorsAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
