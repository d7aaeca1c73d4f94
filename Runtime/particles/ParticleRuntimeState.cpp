#include "Runtime/particles/ParticleRuntimeState.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/SubEmitterParams.h"

ParticleRuntimeState::ParticleRuntimeState()
    : accumulatedTime(0.0f), startDelayLeft(0.0f), playing(false), stopped(true), stopEmitting(false), raycastBudget(0),
      isSubEmitter(false), isProcedural(true), manuallyModified(false), transformNotifyPending(false), culled(false),
      firstUpdate(true), cullTime(0.0), stopTime(0.0), loopCount(0), previousPosition(0.0f, 0.0f, 0.0f),
      emitterVelocity(0.0f, 0.0f, 0.0f), shapeScale(1.0f, 1.0f, 1.0f), renderScale(1.0f, 1.0f, 1.0f),
      boundsMin(0.0f, 0.0f, 0.0f), boundsMax(0.0f, 0.0f, 0.0f), maxScriptSize(0.0f), time(0.0f),
      pendingSubEmissions(nullptr), pendingSubEmissionCount(0), pendingSubEmissionCapacity(0),
      emissionBatches(kMemLabelDynamicArray), windZones(nullptr), windZoneCount(0), windTime(0.0f),
      collisionPlanes(nullptr), collisionPlaneCount(0), collisionQueryBudget(0), collisionQueryStart(0),
      stepsLastUpdate(0), lastStepLength(0.0f)
{
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind) {
        subEmitters[kind] = nullptr;
        subEmitterCounts[kind] = 0;
    }
    ReleaseSubEmitterData();
}

ParticleRuntimeState::~ParticleRuntimeState()
{
    ReleaseSubEmitterData();
    // A preparation whose update never finished must not leak the frame's records.
    VORLA_FREE(kMemLabelTempAlloc, windZones);
    VORLA_FREE(kMemLabelTempAlloc, collisionPlanes);
}

void ParticleRuntimeState::ReleaseSubEmitterData()
{
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind) {
        for (int32_t i = 0; i < subEmitterCounts[kind]; ++i)
            subEmitters[kind][i].~SubEmitterParams();
        VORLA_FREE(kMemLabelTempAlloc, subEmitters[kind]);
        subEmitters[kind] = nullptr;
        subEmitterCounts[kind] = 0;
    }
    VORLA_FREE(kMemLabelTempAlloc, pendingSubEmissions);
    pendingSubEmissions = nullptr;
    pendingSubEmissionCount = 0;
    pendingSubEmissionCapacity = 0;
}

void ParticleRuntimeState::AdvanceTime(const ParticleMainSettings& settings, float dt)
{
    time += dt;
    for (int32_t i = 0; i < pendingSubEmissionCount; ++i)
        pendingSubEmissions[i].age += dt;
    if (settings.looping) {
        if (time > settings.lengthInSec) {
            time -= settings.lengthInSec;
            ++loopCount;
        }
    } else if (time > settings.lengthInSec) {
        time = settings.lengthInSec;
    }
}
