// InitialModule: start values of new particles: lifetime, speed, colour, size, rotation,
// gravity, capacity. The one module that always runs: the core calls Start for particles
// born in an update, StartBatch for the closed-form rebuild, FillEmitDefaults for script
// emission and Update once per step over the live particles. Every new particle draws its
// randomSeed from the module's generator; later modules derive their random values from it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;
struct EmissionBatch;
struct EmitParams;
struct ScriptingParticle;

class InitialModule : public ParticleSystemModule
{
public:
    // Per-particle random offsets added to a particle's seed.
    static constexpr uint32_t kRotationDirectionOffset = static_cast<uint32_t>(-13913692);
    static constexpr uint32_t kStartSpeedOffset = 0x96AA4DE3u;

    InitialModule();
    void ResetRandomSeed(uint32_t seed) { random.SetSeed(seed); }

    // Start values for every particle from first to the count: the emitter matrix's
    // translation and unit forward axis (0 when degenerate), curves at emissionTime over
    // the cycle.
    void Start(const ParticleMainSettings& settings, ParticleArrays& particles, const Matrix4x4f& emitter,
               uint64_t first, float emissionTime);
    // Appends the particles of one deferred batch that are still alive.
    void StartBatch(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                    const EmissionBatch& batch);
    // Fills every value of count records that the parameters do not supply (curves at t = 0).
    void FillEmitDefaults(const ParticleArrays& particles, const Matrix4x4f& emitter, const EmitParams& params,
                          ScriptingParticle* records, int32_t count);
    // One step over first .. end - 1: gravity into velocity, animated velocity (and, with the
    // rotation modules, the angular velocity) cleared.
    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t first, uint64_t end, bool rotationModules, float dt);
    // The gravity acceleration in simulation space: the physics gravity times
    // gravityModifier, or (0, -9.81, 0) times it without a physics module.
    Vector3f GetGravity(const ParticleMainSettings& settings, const ParticleRuntimeState& state) const;

    // The clamps after a transfer: lifetime 0.05..100000, speed and gravity ±100000, sizes
    // 0..100000, maxNumParticles at least 0, randomizeRotationDirection 0..1.
    void CheckConsistency();

    // "enabled" (always set first), the nine curves and the colour in order, the three
    // floats, "maxNumParticles", "size3D", "rotation3D"; version 2. Checked reads of version
    // 1 also read the legacy "inheritVelocity".
    static const char* GetTypeString() { return "InitialModule"; }
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve startLifetime; // seconds
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize; // along x with size3D
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;        // about z
    float randomizeRotationDirection; // probability 0..1 of negated rotation
    float gravityModifier;
    float inheritVelocity; // legacy value, read from old data only
    int32_t maxNumParticles;
    bool size3D;
    bool rotation3D;
    XorshiftRandom random;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
    // Steps 4 to 8 of a new particle's start (seed, sign, position, velocity, lifetime,
    // size, rotation, colour and the optional channels).
    void StartParticle(ParticleArrays& p, uint64_t i, const Vector3f& position, const Vector3f& velocity,
                       float lifetime, float ws, float wr, float t, ColorRGBA32 colour);
};
