// 100 Animators playing a two-layer controller whose states are 1D blend trees of two clips,
// prepared and evaluated per frame through the director's phases, against a flat loop that
// samples the same curves and writes the same transforms without notification. The first
// case animates one position per Animator; the second a rig of the size an enemy or a boss
// has, sixteen transforms with a position and a rotation each (goal: at most 2x). Both also
// give the fixed cost of an Animator: what the update passes take per Animator and frame
// beyond the flat loop's work, (contender - baseline) / 100 of each interleaved iteration
// (goal: at most 0.5 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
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
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/Quaternion.h"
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
        // The player's graphics start-up makes the main job queue with the default worker
        // count; the Animators' waves run on it as they do in the player.
        if (GetJobQueue() == nullptr)
            CreateJobQueue("Vorla Job System", "Worker Thread");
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

// The batches' own times, kept beside those BenchInterleaved::Run takes: iteration i of the
// contender and of the baseline ran next to each other. Wall time, and the main thread's CPU
// time (which leaves out the time the thread is not scheduled on the loaded machine).
struct FixedCost
{
    std::vector<double> contender, baseline, contenderCpu, baselineCpu;

    template <class Batch> void Time(bool isContender, Batch& batch)
    {
        const double cpuStart = BenchInterleaved::ThreadCpuMicroseconds();
        const auto start = std::chrono::steady_clock::now();
        batch();
        const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        const double cpu = BenchInterleaved::ThreadCpuMicroseconds() - cpuStart;
        (isContender ? contender : baseline).push_back(wall);
        (isContender ? contenderCpu : baselineCpu).push_back(cpu);
    }

    // Min, median and max over the iterations of (contender - baseline) per Animator.
    static void Report(benchmark::State& state, const std::string& label, const char* clock, const char* prefix,
                       const std::vector<double>& c, const std::vector<double>& b)
    {
        std::vector<double> perAnimator;
        for (size_t i = 0; i < c.size() && i < b.size(); ++i)
            perAnimator.push_back((c[i] - b[i]) / kAnimators);
        if (perAnimator.empty())
            return;
        std::sort(perAnimator.begin(), perAnimator.end());
        const double median = perAnimator[perAnimator.size() / 2];
        const std::string name(prefix);
        state.counters[name + "_min"] = perAnimator.front();
        state.counters[name + "_median"] = median;
        state.counters[name + "_max"] = perAnimator.back();
        char line[320];
        std::snprintf(line, sizeof(line), "%s: fixed cost per Animator (%s) min %.3f median %.3f max %.3f us",
                      label.c_str(), clock, perAnimator.front(), median, perAnimator.back());
        BenchInterleaved::SetSummaryLine(label + " (fixed cost, " + clock + ")", line);
    }

    void Report(benchmark::State& state, const std::string& label) const
    {
        Report(state, label, "wall", "fixed_us", contender, baseline);
        Report(state, label, "main thread CPU", "fixed_cpu_us", contenderCpu, baselineCpu);
    }
};

// One frame of the Animators: the time advance and the two phases that prepare and
// evaluate them.
void AnimatorFrame(DirectorManager& manager)
{
    manager.AdvanceFrameTimeGraphs();
    manager.RunPhase(3);
    manager.RunPhase(4);
}

// The flat loop keeps its own cursors per Animator and layer, as each layer's clip playables
// keep theirs: a copy of clip c's curves at i * 4 + layer * 2 + c.
template <class Curves> std::vector<Curves> FlatCurves(const Curves (&curves)[2])
{
    std::vector<Curves> flat(kAnimators * 4);
    for (int i = 0; i < kAnimators; ++i)
        for (int layer = 0; layer < 2; ++layer)
            for (int c = 0; c < 2; ++c)
                flat[static_cast<size_t>(i * 4 + layer * 2 + c)] = curves[c];
    return flat;
}

// The library calls a benchmark function again for every run it makes: what one run made
// goes with it, so that every run updates its own hundred Animators and no more.
void DestroyRun(const std::vector<GameObject*>& roots, FixtureAnimatorController* controller,
                AnimationClip* const (&clips)[2])
{
    DirectorManager& manager = *GetDirectorManager();
    for (GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    manager.RunPhase(0);
    manager.RunPhase(0);
    DestroyObjectImmediate(controller);
    for (AnimationClip* clip : clips)
        DestroyObjectImmediate(clip);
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

    std::vector<ClipCurves> flatCurves = FlatCurves(curves);
    float flatTime = 0.0f;
    const float dt = GetTimeManager().GetDeltaTime();

    const std::string label = "Animator update passes / flat loop, 100 Animators, 2 layers of 1D blend trees";
    FixedCost fixed;
    auto frame = [&] { AnimatorFrame(manager); };
    auto flat = [&] {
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
    };
    BenchInterleaved::Run(
        state, label, [&] { fixed.Time(true, frame); }, [&] { fixed.Time(false, flat); });
    fixed.Report(state, label);
    state.counters["animators"] = kAnimators;

    DestroyRun(roots, controller, clips);
}
BENCHMARK(BM_AnimatorsAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

constexpr int kRigBones = 16;

// The curves of one bone in one clip: position x, y, z and rotation x, y, z, w.
struct BoneCurves
{
    AnimationCurve p[3];
    AnimationCurve q[4];
};

std::string BoneName(int bone)
{
    return "Bone" + std::to_string(bone);
}

// Clip c of the rig: every bone moves and turns about its own axis, each clip its own way.
std::vector<BoneCurves> RigCurves(int c)
{
    std::vector<BoneCurves> bones(kRigBones);
    for (int b = 0; b < kRigBones; ++b) {
        const float s = c == 0 ? 1.0f : -1.0f;
        const float o = 0.1f * static_cast<float>(b);
        for (int k = 0; k < 3; ++k)
            bones[b].p[k] = MakeLine(0.0f, o + static_cast<float>(k), kLength, o + s * static_cast<float>(k + 1));
        const float half0 = 0.05f * static_cast<float>(b + 1) * s;
        const float half1 = half0 + 0.4f * s;
        bones[b].q[0] = MakeLine(0.0f, std::sin(half0) * 0.6f, kLength, std::sin(half1) * 0.6f);
        bones[b].q[1] = MakeLine(0.0f, std::sin(half0) * 0.8f, kLength, std::sin(half1) * 0.8f);
        bones[b].q[2] = MakeLine(0.0f, 0.0f, kLength, 0.0f);
        bones[b].q[3] = MakeLine(0.0f, std::cos(half0), kLength, std::cos(half1));
    }
    return bones;
}

AnimationClip* BuildRigClip(const std::vector<BoneCurves>& bones, velmora::memory::Allocator& alloc)
{
    auto* clip = static_cast<AnimationClip*>(BenchClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    ClipBuilder builder(30.0f);
    std::vector<CurveBinding> bindings;
    for (int b = 0; b < kRigBones; ++b) {
        for (const AnimationCurve& curve : bones[static_cast<size_t>(b)].p)
            builder.AddCurve(curve, ClipCurveKind::kStreamed);
        for (const AnimationCurve& curve : bones[static_cast<size_t>(b)].q)
            builder.AddCurve(curve, ClipCurveKind::kStreamed);
        CurveBinding binding;
        binding.path = Crc(BoneName(b).c_str());
        binding.classID = kTransformClassID;
        binding.attribute = kTargetPosition;
        bindings.push_back(binding);
        binding.attribute = kTargetRotation;
        bindings.push_back(binding);
    }
    builder.SetTimeRange(0.0f, kLength);
    builder.SetLoop(true);
    clip->SetBindings(bindings.data(), bindings.size());
    clip->SetLooping(true);
    clip->SetRuntimeConstant(builder.Build(alloc), &alloc);
    return clip;
}

void BM_RigAnimatorsAgainstFlatLoop(benchmark::State& state)
{
    if (!StartEngine()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    const std::vector<BoneCurves> curves[2] = {RigCurves(0), RigCurves(1)};
    AnimationClip* clips[2] = {BuildRigClip(curves[0], alloc), BuildRigClip(curves[1], alloc)};
    FixtureAnimatorController* controller = FixtureAnimatorController::Create(TwoLayerBlendTrees());
    controller->clips = {clips[0], clips[1]};

    std::vector<GameObject*> roots;
    std::vector<Transform*> bones;
    for (int i = 0; i < kAnimators; ++i) {
        GameObject* root = CreateGameObjectWithTransform("Boss");
        for (int b = 0; b < kRigBones; ++b) {
            GameObject* bone = CreateGameObjectWithTransform(BoneName(b).c_str());
            bone->GetTransform()->SetParent(root->GetTransform(), false);
            bones.push_back(bone->GetTransform());
        }
        auto* animator = static_cast<Animator*>(AddComponent(*root, Animator::kClassID));
        animator->SetController(controller->GetInstanceID());
        roots.push_back(root);
    }
    DirectorManager& manager = *GetDirectorManager();
    manager.RunPhase(3);
    manager.RunPhase(4);
    // Every bone is bound: the first frame moved the last bone of the last rig.
    const Vector3f moved = bones.back()->GetLocalPosition();
    const Quaternionf turned = bones.back()->GetLocalRotation();
    if (moved.x == 0.0f && moved.y == 0.0f && moved.z == 0.0f && turned.w == 1.0f)
        state.SkipWithError("the rig's bones are not animated");

    std::vector<std::vector<BoneCurves>> flatCurves = FlatCurves(curves);
    float flatTime = 0.0f;
    const float dt = GetTimeManager().GetDeltaTime();

    const std::string label =
        "Animator update passes / flat loop, 100 Animators of 16 bones, 2 layers of 1D blend trees";
    FixedCost fixed;
    auto frame = [&] { AnimatorFrame(manager); };
    auto flat = [&] {
        flatTime += dt;
        if (flatTime >= kLength)
            flatTime -= kLength;
        for (int i = 0; i < kAnimators; ++i)
            for (int b = 0; b < kRigBones; ++b) {
                float p[3] = {0.0f, 0.0f, 0.0f};
                float q[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                // Two layers, each an even blend of the two clips; rotations on one
                // hemisphere, normalised at the end.
                for (int k = 0; k < 4; ++k) {
                    BoneCurves& bone = flatCurves[static_cast<size_t>(i * 4 + k)][static_cast<size_t>(b)];
                    const float w = 0.25f;
                    for (int a = 0; a < 3; ++a)
                        p[a] += w * bone.p[a].Evaluate(flatTime);
                    float r[4];
                    for (int a = 0; a < 4; ++a)
                        r[a] = bone.q[a].Evaluate(flatTime);
                    const float sign = q[0] * r[0] + q[1] * r[1] + q[2] * r[2] + q[3] * r[3] < 0.0f ? -w : w;
                    for (int a = 0; a < 4; ++a)
                        q[a] += sign * r[a];
                }
                Transform* bone = bones[static_cast<size_t>(i * kRigBones + b)];
                bone->SetLocalPositionNoNotify(Vector3f(p[0], p[1], p[2]));
                bone->SetLocalRotationNoNotify(Normalize(Quaternionf(q[0], q[1], q[2], q[3])));
            }
        benchmark::ClobberMemory();
    };
    BenchInterleaved::Run(
        state, label, [&] { fixed.Time(true, frame); }, [&] { fixed.Time(false, flat); });
    fixed.Report(state, label);
    state.counters["animators"] = kAnimators;
    state.counters["bones"] = kRigBones;

    DestroyRun(roots, controller, clips);
}
BENCHMARK(BM_RigAnimatorsAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
