#include "Runtime/animation/testing/FixtureAnimatorController.h"

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/TypeRegistry.h"

using namespace velmora::animation;
using velmora::OffsetPtr;
using namespace velmora::animation::testing;

VORLA_IMPLEMENT_OBJECT_CLASS(FixtureAnimatorController)

namespace {

velmora::memory::VelmoraAllocator& FixtureAllocator()
{
    static velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    return alloc;
}

} // namespace

FixtureAnimatorController::FixtureAnimatorController(MemoryLabel label, CreationMode mode)
    : RuntimeAnimatorController(label, mode)
{
}

FixtureAnimatorController::~FixtureAnimatorController()
{
    DestroyBuilt();
}

void FixtureAnimatorController::Register()
{
    if (FindTypeInfoByClassID(kClassID) != nullptr)
        return;
    if (FindRegisterTypeFunction(kClassID) == nullptr)
        RegisterClassID(kClassID, &RegisterTypeOnce, nullptr, nullptr, nullptr);
    // Registered after the start-up's class pass: the type is entered at once.
    RegisterTypeOnce();
}

FixtureAnimatorController* FixtureAnimatorController::Create(const ControllerDesc& desc)
{
    Register();
    auto* controller = static_cast<FixtureAnimatorController*>(
        CreateObjectByClassID(kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    controller->desc = desc;
    controller->SetName("Fixture Controller");
    return controller;
}

void FixtureAnimatorController::DestroyBuild(Build& build)
{
    velmora::memory::Allocator& alloc = FixtureAllocator();
    for (StateMachineConstant* machine : build.machines)
        DestroyBuiltStateMachine(machine, alloc);
    for (LayerConstant* layer : build.layers)
        DeleteRecord(layer, alloc);
    DestroyParameterFixture(build.parameters, alloc);
    DestroyControllerConstantArrays(build.constant, alloc);
    build = Build();
}

void FixtureAnimatorController::DestroyBuilt()
{
    Invalidate();
    for (Build& build : m_Retired)
        DestroyBuild(build);
    m_Retired.clear();
}

void FixtureAnimatorController::Invalidate()
{
    if (m_Built != nullptr)
        m_Retired.push_back(Build{m_Built, m_Parameters, m_Machines, m_Layers});
    m_Machines.clear();
    m_Layers.clear();
    m_Parameters = ParameterFixture();
    m_Built = nullptr;
    m_Valid = nullptr;
}

const ControllerConstant* FixtureAnimatorController::GetControllerConstant(bool build)
{
    if (m_Built != nullptr || !build)
        return m_Valid;
    velmora::memory::Allocator& alloc = FixtureAllocator();
    m_Parameters = CreateParameterFixture(desc.parameters, alloc);
    for (const StateMachineDesc& machine : desc.machines)
        m_Machines.push_back(BuildStateMachine(machine, alloc));
    for (const LayerDesc& layerDesc : desc.layers) {
        LayerConstant* layer = NewRecord<LayerConstant>(alloc, 8);
        layer->m_StateMachineIndex = layerDesc.stateMachine;
        layer->m_MotionSetIndex = layerDesc.motionSet;
        layer->m_BlendingMode = layerDesc.blendingMode;
        layer->m_DefaultWeight = layerDesc.weight;
        layer->m_SyncedTiming = layerDesc.syncedTiming;
        m_Layers.push_back(layer);
    }
    m_Built = NewRecord<ControllerConstant>(alloc, 8);
    m_Built->m_LayerCount = static_cast<uint32_t>(m_Layers.size());
    auto* layers = NewArray<OffsetPtr<LayerConstant>>(m_Built->m_LayerCount, alloc, 8);
    for (size_t i = 0; i < m_Layers.size(); ++i)
        layers[i].Set(m_Layers[i]);
    m_Built->m_LayerArray.Set(layers);
    m_Built->m_StateMachineCount = static_cast<uint32_t>(m_Machines.size());
    auto* machines = NewArray<OffsetPtr<StateMachineConstant>>(m_Built->m_StateMachineCount, alloc, 8);
    for (size_t i = 0; i < m_Machines.size(); ++i)
        machines[i].Set(m_Machines[i]);
    m_Built->m_StateMachineArray.Set(machines);
    m_Built->m_Values.Set(m_Parameters.constant);
    m_Built->m_DefaultValues.Set(m_Parameters.values);
    if (afterBuild != nullptr)
        afterBuild(*m_Built);
    m_Valid = IsControllerConstantValid(*m_Built) ? m_Built : nullptr;
    return m_Valid;
}

FixtureAnimatorController::ClipEntry::ClipEntry(const AnimationClip* clip)
    : id(clip != nullptr ? clip->GetInstanceID() : 0), clip(clip)
{
}

ControllerClipList FixtureAnimatorController::GetClipList() const
{
    // The graph's prepare pass asks from its worker threads, several Animators of one
    // controller at once, and the engine keeps the list's address from frame to frame: one
    // list, written under the lock and only where an entry changed (a clip destroyed between
    // frames), so threads reading the same answer write nothing.
    std::lock_guard<std::mutex> lock(m_ResolveLock);
    if (m_ResolvedClips.size() != clips.size())
        m_ResolvedClips.resize(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        // An unregistered clip (no id) is the test's to keep alive.
        const ClipEntry& entry = clips[i];
        const AnimationClip* resolved =
            entry.id == 0 || Object::IDToPointer(entry.id) == entry.clip ? entry.clip : nullptr;
        if (m_ResolvedClips[i] != resolved)
            m_ResolvedClips[i] = resolved;
    }
    return {m_ResolvedClips.data(), static_cast<uint32_t>(m_ResolvedClips.size())};
}

const ClipOverridePair* FixtureAnimatorController::GetClipOverrides(uint32_t& count) const
{
    count = static_cast<uint32_t>(overrides.size());
    return overrides.empty() ? nullptr : overrides.data();
}

const int32_t* FixtureAnimatorController::GetBehaviours(uint32_t& count) const
{
    count = static_cast<uint32_t>(behaviours.size());
    return behaviours.empty() ? nullptr : behaviours.data();
}

StateBehaviourTable FixtureAnimatorController::GetStateBehaviours() const
{
    return {behaviourEntries.data(), static_cast<uint32_t>(behaviourEntries.size()), behaviourIndexes.data(),
            static_cast<uint32_t>(behaviourIndexes.size())};
}
