// ParticleRuntimeState: a particle system's run-time state (never stored): playback flags
// and time, the emitter transform snapshot, bounds, emission carry-over and the per-frame
// sub-emitter data. Owned and advanced by the particle core on the main thread; a system's
// update job writes only its own state.
//
// Other names: ParticlePlaybackState = ParticleRuntimeState; the stop-emitting,
// used-as-sub-emitter and procedural flags are stopEmitting, isSubEmitter and
// isProcedural; the largest particle size is maxScriptSize; the playback time is time.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"

struct ParticleMainSettings;
struct SubEmitterParams;
struct WindZoneRecord;
struct CollisionPlane;

// Carry-over of continuous emission between intervals.
struct EmissionState
{
    float spacing = 0.0f;  // 1 / rate-based particles of the last interval (1 below 1e-4)
    float fraction = 0.0f; // fractional particle carried to the next interval, 0..1
};

// One sub-emitter emission recorded by an update job, dispatched on the main thread.
struct SubEmission
{
    EmissionState emission;
    Vector3f position; // world space
    Vector3f velocity; // of the parent particle, world space
    int32_t kind;      // 0 birth, 1 collision, 2 death
    int32_t slot;      // 0 or 1 within the kind
    int32_t count;
    int32_t rateCount; // of count, spread over the interval
    float interval;
    float time; // in the sub-emitter's cycle
    float age;  // since the event; every time advance adds its step
};

// A deferred emission of the closed-form simulation.
struct EmissionBatch
{
    float time; // cycle time at the end of the emitting step
    float age;  // since that step
    float fraction;
    float spacingTimesStep; // time between two rate-based particles
    int64_t count;
    uint64_t rateCount;
};

enum SubEmitterKind
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3,
};

struct ParticleRuntimeState
{
    float accumulatedTime; // scaled time received but not yet simulated
    float startDelayLeft;  // remaining start delay in seconds
    bool playing;          // playing and stopped both clear: paused
    bool stopped;          // a later Play restarts from time 0
    bool stopEmitting;     // runs without emitting; ends with its last particle
    int64_t raycastBudget; // the component's world-collision budget for the running job
    bool isSubEmitter;     // another system references it as a sub-emitter this frame
    bool isProcedural;     // may be culled and simulated in closed form
    bool manuallyModified; // particles or start values changed by script
    bool transformNotifyPending;
    bool culled;
    bool firstUpdate; // the next update re-reads the emitter position and the start delay
    double cullTime;
    double stopTime;
    int32_t loopCount;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f previousPosition;
    Vector3f emitterVelocity;
    Vector3f shapeScale;
    Vector3f renderScale;
    Vector3f boundsMin; // simulation space
    Vector3f boundsMax;
    float maxScriptSize;
    float time; // inside the current cycle, 0..lengthInSec

    // Per-frame copies of the birth, collision and death sub-emitters' parameters
    // (temporary memory), indexed by SubEmitterKind.
    SubEmitterParams* subEmitters[kSubEmitterKindCount];
    int32_t subEmitterCounts[kSubEmitterKindCount];
    // Emissions recorded by the job for the frame (temporary memory).
    SubEmission* pendingSubEmissions;
    int32_t pendingSubEmissionCount;
    int32_t pendingSubEmissionCapacity;
    dynamic_array<EmissionBatch> emissionBatches; // label 68
    EmissionState emission;

    // Filled before a job for the modules that need them (external forces, collision).
    WindZoneRecord* windZones;
    int32_t windZoneCount;
    float windTime;
    CollisionPlane* collisionPlanes;
    int32_t collisionPlaneCount;
    int32_t collisionQueryBudget;
    int32_t collisionQueryStart;

    // Diagnostics of the last update: sub-steps simulated and the last step's length.
    int32_t stepsLastUpdate;
    float lastStepLength;

    ParticleRuntimeState();
    ~ParticleRuntimeState();
    ParticleRuntimeState(const ParticleRuntimeState&) = delete;
    ParticleRuntimeState& operator=(const ParticleRuntimeState&) = delete;

    bool IsPaused() const { return !playing && !stopped; }

    // Destroys the three sub-emitter arrays' records, frees them and the request buffer and
    // zeroes their counts.
    void ReleaseSubEmitterData();

    // One update step of dt (already scaled): time and every pending request's age grow by
    // dt; looping time wraps once past lengthInSec (loopCount + 1), otherwise it stops there.
    void AdvanceTime(const ParticleMainSettings& settings, float dt);
};
