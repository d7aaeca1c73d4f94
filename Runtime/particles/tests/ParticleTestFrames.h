// Test helpers of the particle tests: one player-loop frame of a chosen delta time, a
// stopped system made by code, and whether a system is in the registry's list of updated
// systems.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRegistry.h"
#include "Runtime/player/loop/PlayerLoop.h"

// One player-loop frame whose delta time is dt (the time manager's nominal step, 0.02 s,
// times the time scale).
inline void RunParticleFrame(float dt)
{
    TimeManager& time = GetTimeManager();
    time.SetTimeScale(dt / 0.02f);
    time.DidChangePauseState();
    PlayerLoop();
    ASSERT_NEAR(time.GetDeltaTime(), dt, 1e-6f);
}

inline bool IsListed(const ParticleSystem& system)
{
    const ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    const int32_t index = system.GetActiveIndex();
    return index >= 0 && static_cast<size_t>(index) < registry->activeSystems.size() &&
           registry->activeSystems[static_cast<size_t>(index)] == &system;
}

// A stopped system on a new GameObject (added to objects for the test's teardown), without
// particles, its seed fixed.
inline ParticleSystem& MakeStoppedSystem(std::vector<GameObject*>& objects, uint32_t seed)
{
    GameObject* gameObject = CreateGameObject("Effect", "Transform", "ParticleSystem", nullptr);
    objects.push_back(gameObject);
    ParticleSystem& system = *static_cast<ParticleSystem*>(gameObject->FindComponentExact(ParticleSystem::kClassID));
    system.Stop();
    system.Clear(ParticleSystem::kClearRecomputeBounds);
    system.GetSettings().autoRandomSeed = false;
    system.GetSettings().randomSeed = seed;
    return system;
}
