// Test helpers of the particle tests: one player-loop frame of a chosen delta time, and
// whether a system is in the registry's list of updated systems.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/objects/time/TimeManager.h"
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
