// ParticleSystem (class 198): the component that owns one particle effect: its main
// settings, run-time state, particle channels and eighteen modules, and the playback
// state machine (Play, Stop, Pause, Clear, Simulate, IsAlive) with start delay, prewarm
// and per-system seeds. Main thread only: every entry from outside first completes the
// update jobs (SyncJobs).
//
// Ownership: the particle arrays carry an atomic reference count that also keeps the
// eight modules the renderer's geometry jobs read (colour, colour by speed, initial,
// rotation, rotation by speed, size, size by speed, texture sheet) alive; whoever drops the
// last reference frees them, so a system destroyed while a job still reads it never frees
// memory under the job.
//
// Other names: ResetRandomSeeds = ReseedModules.
#pragma once

#include <cstdint>

#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/ShapeModule.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;
struct EmissionState;
struct SubEmission;
struct EmitParams;
struct ScriptingParticle;
class InitialModule;
class SizeModule;
class RotationModule;
class ColorModule;
class UVModule;
class VelocityModule;
class InheritVelocityModule;
class ForceModule;
class ExternalForcesModule;
class ClampVelocityModule;
class SizeBySpeedModule;
class RotationBySpeedModule;
class ColorBySpeedModule;
class CollisionModule;
class TriggerModule;
class SubModule;
class ParticleSystemModule;
class ParticleSystemRenderer;
struct ParticleRenderArrays;

class ParticleSystem : public Component
{
    VORLA_OBJECT_CLASS(ParticleSystem, Component, 198)
    // The stored form (version 4): the component, the settings, then the eighteen modules,
    // each a field named after its type. Reads validate each part and refresh the state.
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    static constexpr uint32_t kClearRecomputeBounds = 1;
    static constexpr int32_t kMaxReservedParticles = 50000;

    ParticleSystem(MemoryLabel label, CreationMode mode);
    ~ParticleSystem() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    // The reset-on-add step: EnsureRenderer, default settings with a fresh seed from the
    // global generator, every module reset to its defaults; state and particles untouched.
    void PostAddReset() override;
    // Adds a ParticleSystemRenderer when the GameObject has none (failure logged, ignored).
    void EnsureRenderer();
    // The reset-on-add operation of a newly added system.
    void RestoreDefaults() { PostAddReset(); }
    // Leaves the active list on the main thread (the destructor may run on the deletion
    // thread and never touches the registry).
    void PrepareDestroy() override;
    void Deactivate(int mode) override;

    // Start or resume. Nothing on an object without a GameObject or inactive.
    void Play(bool allowPrewarm);
    // Stop emitting; the system ends when its particles have died (at once without any).
    void Stop();
    void Internal_Pause();
    // Removes all particles; flag bit 0 also recomputes the bounds.
    void Clear(uint32_t flags);
    // Advance by t seconds at once and leave the system paused.
    void Simulate(bool restart, bool fixedTimeStep, float t);
    // Playing, paused, or holding a particle.
    bool Internal_IsAlive() const;

    // Reseeds the initial, emission, shape and collision generators of this system and of
    // every system its sub-emitter module references; with autoRandomSeed a new
    // randomSeed is drawn from the registry's generator first (at the start of play).
    void ReseedModules();
    // The start delay at t = 0 with the random value from randomSeed.
    float EvaluateStartDelay() const;
    // The prewarm's simulated time for t seconds; false (logged when precision runs out)
    // when it cannot be computed.
    bool ComputePrewarm(float t, float& simulateTime);

    // Sets playOnAwake on the topmost particle system of the hierarchy (the highest one at or
    // above this one) and on every particle system below that one.
    void SetPlayOnAwake(bool value);
    // "OnTransformChanged": completes the jobs; when this transform itself was re-parented
    // (0x80 set, 0x10 clear) the topmost system's playOnAwake is re-applied below it.
    void OnTransformChanged(int32_t changeMask);

    // Completes the running update jobs of every system (and the geometry when asked).
    static void SyncJobs(bool waitForGeometry);
    // SyncJobs for an operation on this system: false when a receiver of the messages the
    // jobs delivered destroyed it (then nothing of it may be touched).
    bool SurvivesSyncJobs(bool waitForGeometry);
    // The device fence of the frame's geometry jobs: stored after scheduling, waited for
    // (and cleared) before particle data changes.
    static void SetGeometryFence(uint32_t fence);
    static void WaitForGeometryFence();

    // The renderer's visibility: an invisible system that may be culled stops updating, and
    // catches up when it becomes visible again.
    void RendererBecameVisible();
    void RendererBecameInvisible();
    // The ParticleSystemRenderer on the same GameObject, if any.
    ParticleSystemRenderer* GetRenderer() const;
    // The texture-sheet tiles (1 and 1 while the module is off).
    void GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const;
    // Inside a geometry job: the render-time colours, sizes and sheet frames of count
    // particles from the arrays and the eight shared modules (colour, colour by speed,
    // initial, rotation, rotation by speed, size, size by speed, texture sheet).
    static void PrepareRenderChannels(ParticleSystemModule* const* modules, const ParticleArrays& particles,
                                      ParticleRenderArrays& out, uint64_t count);
    // The enabled colour, colour-by-speed, size, size-by-speed and texture-sheet modules, in
    // that order, on the copies in out of count particles (the sheet into its frames).
    static void ApplyRenderModules(ParticleSystemModule* const* modules, const ParticleArrays& particles,
                                   ParticleRenderArrays& out, uint64_t count);
    // The player loop's two particle steps (slots 28 and 35).
    static void UpdateAll();
    static void FinishFrame();

    void AddToActiveList();
    void RemoveFromActiveList();
    int32_t GetActiveIndex() const { return m_ActiveIndex; }
    // Particles to reserve when the system is listed: the estimate from the largest start
    // lifetime, rate and burst window, capped by maxNumParticles and 50000, rounded up to 64.
    uint64_t EstimateCapacity() const;

    ParticleArrays& GetParticles() const { return *m_Particles; }
    // A new reference to the particle arrays (and the shared modules) for a job; the job
    // calls ParticleArrays::Release when it ends.
    ParticleArrays* RetainParticles() const;
    ParticleMainSettings& GetSettings() const { return *m_Settings; }
    ParticleRuntimeState& GetState() const { return *m_State; }

    InitialModule& GetInitialModule() const { return *m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() const { return *m_SizeModule; }
    RotationModule& GetRotationModule() const { return *m_RotationModule; }
    ColorModule& GetColorModule() const { return *m_ColorModule; }
    UVModule& GetUVModule() const { return *m_UVModule; }
    VelocityModule& GetVelocityModule() const { return *m_VelocityModule; }
    InheritVelocityModule& GetInheritVelocityModule() const { return *m_InheritVelocityModule; }
    ForceModule& GetForceModule() const { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() const { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() const { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() const { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() const { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() const { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() const { return *m_CollisionModule; }
    TriggerModule& GetTriggerModule() const { return *m_TriggerModule; }
    SubModule& GetSubModule() const { return *m_SubModule; }

    // The emitter matrices and scales of the transform by scalingMode.
    void UpdateTransform();

    // The per-frame update: main-thread preparation, the job body, main-thread finish.
    void PrepareUpdate(bool fixedTimeStep, float dt);
    void Update(bool fixedTimeStep, bool deferred, uint32_t raycastBudget, float dt);
    // False when a receiver of the system's messages destroyed it.
    bool FinishUpdate();
    // All three on the calling thread (Simulate, catching up after culling); false when the
    // system was destroyed by a receiver of its messages.
    bool UpdateFull(float dt, bool fixedTimeStep, bool deferred);
    // The closed-form test: culling and the procedural simulation are allowed.
    bool IsProceduralCompatible() const;
    bool CanCull() const;
    // The optional particle channels the enabled modules need.
    void EnsureChannels();
    // The simulation-space bounds of the particles (with the size margin), and the same
    // box in world space.
    void UpdateBounds();
    AABB GetWorldBounds() const;
    // Shares the frame's world-collision raycasts among the listed systems.
    static void DistributeRaycastBudget();
    uint32_t GetRaycastBudget() const { return m_RaycastBudget; }
    // Sub-step length of a scaled frame step: the fixed step, or equal steps of at most
    // 0.03 s.
    static float ComputeSubStep(float scaled, bool fixedTimeStep);
    // The start delay takes its share of time first: what is left of both.
    static void ConsumeStartDelay(float& delayLeft, float& time);
    // A job group of at most 64 systems runs the largest particle counts first; a longer
    // one keeps list order.
    static void SortUpdateJobs(JobArrayEntry* jobs, int32_t count);
    // Removes particle index after its death sub-emitters' requests: the last particle
    // moves into its slot.
    void KillParticle(uint64_t index);
    // Inside the update job: records an emission of the sub-system at index of the kind's
    // list for particle j (dropped when the frame's buffer is full or the count is 0).
    // Birth counts come from the sub-system's emission rule over [time - step, time], the
    // accumulator carried; collision and death counts from its first burst.
    void AddSubEmitterRequest(int kind, int32_t index, uint64_t j, float time, float step, float duration,
                              EmissionState& accumulator);
    // Particle j's position and total velocity in world space.
    void GetParticleWorldPositionAndVelocity(uint64_t j, Vector3f& position, Vector3f& velocity) const;

    // Script emission. Emit: count particles from the modules at the current time (nothing
    // for count <= 0), within maxNumParticles. Internal_Emit: count particles whose
    // supplied values come from params, the rest from the modules; EmitOld: one particle as
    // given; neither is limited by maxNumParticles. SetParticles replaces the particles by
    // the records (those past their lifetime die at once); GetParticles copies the first
    // count out. A system that is not playing runs without emitting until they die.
    void Emit(int32_t count);
    void Internal_Emit(const EmitParams& params, int32_t count);
    void Internal_EmitOld(const ScriptingParticle& particle);
    void SetParticles(const ScriptingParticle* records, int32_t count);
    void GetParticles(ScriptingParticle* records, int32_t count);
    // A system that is not playing starts playing without emission and is listed (nothing
    // without an active GameObject).
    void EnsurePlaying();
    // The channels every field of the script record needs (axis of rotation, two
    // sub-emitter accumulators).
    void EnsureScriptChannels();

    // The frame's copies of the sub-emitters' parameters (main thread, before the job): the
    // number of records made.
    int32_t CollectSubEmitterParams();
    // Sub-emission records the frame may need for n sub-emitters, at most 1024.
    int32_t EstimateSubEmissionCapacity(bool fixedTimeStep, int32_t n, float dt);
    // Emits the frame's recorded sub-emissions into their systems (main thread).
    void DispatchSubEmissions();
    // Particles of one sub-emission record emitted by this system (the target), pre-aged
    // by whole fixed steps of the time since the event.
    void EmitSubEmission(const SubEmission& record);

    // A deferred emission of the closed-form simulation, within maxNumParticles, and the
    // rebuild of the particles from all batches at the end of the deferred update.
    void QueueEmissionBatch(float endTime, float step, int64_t count, uint64_t rateCount);
    void EmitQueuedBatches();

private:
    // Stop and Clear for the system's own update job (no waiting for jobs).
    void StopWithoutSync();
    void ClearWithoutSync(uint32_t flags);
    void StepSimulation(float subStep, bool deferred);
    void SimulateStep(uint64_t from, float step, uint64_t* watched = nullptr);
    void UpdateModules(uint64_t from, uint64_t to, float step);
    void IntegrateAndKill(uint64_t from, float step, uint64_t* watched);
    void UpdateModulesPost(uint64_t from, float step);
    static void UpdateJob(void* userData);
    // Emission count between two cycle times over length (0 with the emission module off),
    // and how many of them are rate-based.
    int32_t ComputeEmission(float from, float to, float length, const Vector3f& emitterVelocity,
                            EmissionState& emission, int32_t& rateCount);
    // Spawning: reserve within maxNumParticles (the new particles start at a multiple of
    // four), initialize, compact into the gap.
    void EmitFromEmission(uint64_t rateCount, uint64_t count, float endTime, float step, float remaining);
    uint64_t ReserveForEmit(uint64_t& count, uint64_t& oldCount);
    void InitializeNewParticles(const EmissionState& emission, const Vector3f& emitterVelocity,
                                const Matrix4x4f& emitter, uint64_t start, float step, float endTime, float remaining,
                                uint64_t rateCount, uint64_t& watched);
    void CompactNewParticles(uint64_t start, uint64_t oldCount, uint64_t count);
    void ApplyStartVelocity(uint64_t from, const Vector3f& emitterVelocity, bool applyStartSpeed, float t);
    Matrix4x4f GetEmissionMatrix() const;
    // For an emission outside the update: the mesh shape's data held when it was not yet
    // (true: the caller releases it).
    bool HoldMeshData();
    // The longest lifetime of a chain of sub-emitters below this system.
    float MaxSubEmitterLifetime(int depth) const;
    void ReseedOwnModules();
    void StartPlaying(bool allowPrewarm);

    ParticleArrays* m_Particles;
    ParticleMainSettings* m_Settings;
    ParticleRuntimeState* m_State;
    InitialModule* m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    InheritVelocityModule* m_InheritVelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    TriggerModule* m_TriggerModule;
    SubModule* m_SubModule;
    float m_JobDeltaTime;
    int32_t m_LastCollisionQuality;
    int32_t m_CollisionInterval;
    int32_t m_CollisionCountdown;
    uint32_t m_RaycastBudget;
    int32_t m_ActiveIndex;
};
