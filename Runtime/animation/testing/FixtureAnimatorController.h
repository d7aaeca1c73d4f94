// A concrete animator controller for tests, built from fixture constants: parameters, state
// machines and layers, with clips, clip overrides and state-machine behaviours. The constant
// is checked when the controller takes it, as an asset's would be.
#pragma once

#include <mutex>
#include <vector>

#include "Runtime/animation/RuntimeAnimatorController.h"
#include "Runtime/animation/runtime/StatePlayback.h"
#include "Runtime/animation/testing/StateMachineFixtures.h"

namespace velmora::animation {
struct LayerConstant;
}

namespace velmora::animation::testing {

struct LayerDesc
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0;
    uint32_t blendingMode = 0;
    float weight = 1.0f;
    bool syncedTiming = false;
};

struct ControllerDesc
{
    std::vector<ParameterDesc> parameters;
    std::vector<StateMachineDesc> machines;
    std::vector<LayerDesc> layers;
};

} // namespace velmora::animation::testing

class FixtureAnimatorController : public RuntimeAnimatorController
{
    VORLA_OBJECT_CLASS(FixtureAnimatorController, RuntimeAnimatorController, 326)

public:
    FixtureAnimatorController(MemoryLabel label, CreationMode mode);
    ~FixtureAnimatorController() override;

    static void Register();
    // A registered controller of the description (the constant is built on first query).
    static FixtureAnimatorController* Create(const velmora::animation::testing::ControllerDesc& desc);

    const velmora::animation::ControllerConstant* GetControllerConstant(bool build) override;
    velmora::animation::ControllerClipList GetClipList() const override;
    const velmora::animation::ClipOverridePair* GetClipOverrides(uint32_t& count) const override;
    const int32_t* GetBehaviours(uint32_t& count) const override;
    StateBehaviourTable GetStateBehaviours() const override;

    // The next constant query builds the constant again (a new record; the old one is kept
    // until the controller goes, so a playable still holding it compares a live address).
    void Invalidate();
    // The built constant, valid or not, for tests that break it on purpose.
    velmora::animation::ControllerConstant* GetBuiltConstant() { return m_Built; }
    // Called after each build, before the check (to break the constant on purpose).
    void (*afterBuild)(velmora::animation::ControllerConstant& constant) = nullptr;

    // A clip of the list, held by instance id as a stored reference is: a clip destroyed
    // while the controller lives reads as none.
    struct ClipEntry
    {
        ClipEntry(const AnimationClip* clip = nullptr);
        int32_t id;
        const AnimationClip* clip;
    };
    std::vector<ClipEntry> clips;
    std::vector<velmora::animation::ClipOverridePair> overrides;
    std::vector<int32_t> behaviours;
    std::vector<StateBehaviourEntry> behaviourEntries;
    std::vector<uint32_t> behaviourIndexes;
    velmora::animation::testing::ControllerDesc desc;

private:
    void DestroyBuilt();

    struct Build
    {
        velmora::animation::ControllerConstant* constant = nullptr;
        velmora::animation::testing::ParameterFixture parameters;
        std::vector<velmora::animation::StateMachineConstant*> machines;
        std::vector<velmora::animation::LayerConstant*> layers;
    };
    static void DestroyBuild(Build& build);
    std::vector<Build> m_Retired;

    // The clip list GetClipList resolved, and the lock its writers take.
    mutable std::vector<const AnimationClip*> m_ResolvedClips;
    mutable std::mutex m_ResolveLock;

    velmora::animation::ControllerConstant* m_Built = nullptr;
    velmora::animation::ControllerConstant* m_Valid = nullptr;
    velmora::animation::testing::ParameterFixture m_Parameters;
    std::vector<velmora::animation::StateMachineConstant*> m_Machines;
    std::vector<velmora::animation::LayerConstant*> m_Layers;
};
