// RuntimeAnimatorController: the abstract asset an Animator plays. It hands the controller
// playable its constant (checked when taken), its clips and clip overrides, its state-machine
// behaviours with the table saying which states they belong to, and whether its playable may
// be prepared off the main thread.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/objects/DependencyList.h"
#include "Runtime/objects/NamedObject.h"

namespace velmora::animation {
struct ClipOverridePair;
struct ClipSetBindings;
struct ControllerConstant;
} // namespace velmora::animation

// Behaviours of one state (key: its path id) or state machine on one layer (sub-key): indexes
// [first, first + count) of the table's index array, which index the behaviour list.
struct StateBehaviourEntry
{
    uint32_t m_Key;
    int32_t m_SubKey;
    uint32_t m_First;
    uint32_t m_Count;
};

// Entries sorted by key, then sub-key.
struct StateBehaviourTable
{
    const StateBehaviourEntry* m_Entries = nullptr;
    uint32_t m_EntryCount = 0;
    const uint32_t* m_Indexes = nullptr;
    uint32_t m_IndexCount = 0;
};

class RuntimeAnimatorController : public NamedObject
{
    VORLA_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, 93)

public:
    RuntimeAnimatorController(MemoryLabel label, CreationMode mode);
    ~RuntimeAnimatorController() override;
    // The Animators playing the controller let go of it and of its bindings, then the
    // bindings go.
    void CleanupOnMainThread() override;

    // The checked constant, or null when it cannot be built; build: make it when not made yet.
    virtual const velmora::animation::ControllerConstant* GetControllerConstant(bool build) = 0;
    virtual velmora::animation::ControllerClipList GetClipList() const = 0;
    virtual const velmora::animation::ClipOverridePair* GetClipOverrides(uint32_t& count) const
    {
        count = 0;
        return nullptr;
    }
    // Instance ids of the behaviours, in the order the behaviour table indexes them.
    virtual const int32_t* GetBehaviours(uint32_t& count) const
    {
        count = 0;
        return nullptr;
    }
    virtual StateBehaviourTable GetStateBehaviours() const { return {}; }
    // True only without state-machine behaviours: the step sends their messages while the
    // graph is prepared, which must then happen on the main thread.
    virtual bool IsSafeToPrepareOffMainThread() const
    {
        uint32_t count = 0;
        GetBehaviours(count);
        return count == 0;
    }
    // The merged bindings of the clip list, built on first use (null without clips with a
    // runtime constant); kept until the controller or one of those clips changes.
    virtual const velmora::animation::ClipSetBindings* GetClipSetBindings();

    // The Animators playing the controller join this list.
    DependencyList& GetDependencies() { return m_Dependencies; }
    // Set from the start of the controller's clean-up (or destruction) on: a controller
    // playable told then lets go of the controller.
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }
    // The controller's constant, clips or bindings changed: the cached bindings go and the
    // dependants are told (they rebind).
    void NotifyChanged();

private:
    void ReleaseClipSetBindings();
    static void OnClipChanged(void* owner);

    DependencyList m_Dependencies;
    // Joins the lists of the clips the bindings were built from: a clip's new constant,
    // bindings or keys, or its end, make them go.
    DependencyList m_ClipDependencies;
    velmora::memory::VelmoraAllocator m_BindingAllocator;
    velmora::animation::ClipSetBindings* m_ClipSetBindings = nullptr;
    bool m_ClipSetBindingsBuilt = false;
    bool m_BeingDestroyed = false;
};

// Whether every index of the constant lies inside its array: layers' machines and motion sets,
// states' transitions and blend trees, destinations, selectors, tree children and parameter
// slots. A constant failing this is not taken.
bool IsControllerConstantValid(const velmora::animation::ControllerConstant& constant);
