// ExternalForcesModule: lets the scene's wind zones push the particles. Before each update
// the core snapshots every wind zone (position, forward axis, mode, radius, pulsing
// strength) into the run-time state; the update adds each zone's wind, scaled by
// multiplier, to the velocities: a directional zone everywhere, a spherical one toward its
// centre, fading to nothing at its radius, and only when its sphere reaches the system's
// bounds. A spherical zone of radius 0 pushes nothing.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleMainSettings;
struct ParticleRuntimeState;

// One wind zone of the frame (world space).
struct WindZoneRecord
{
    float position[3];
    float forward[3]; // the zone's z axis, scale included
    int32_t mode;     // 0 directional, 1 spherical, others ignored
    float radius;
    float strength;
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    ExternalForcesModule();

    // Main thread, before the update job of an enabled module: counts the zones, allocates
    // the state's records (temporary memory) and stores the wind time (seconds since the
    // scene was loaded).
    static void PrepareWindZoneRecords(const ParticleMainSettings& settings, ParticleRuntimeState& state);
    // Right after: one record per zone in list order.
    static void FillWindZoneRecords(const ParticleMainSettings& settings, ParticleRuntimeState& state);
    // After every update: frees the records.
    static void ReleaseWindZoneRecords(ParticleRuntimeState& state);

    // velocity of particles [from, to) gains the wind of every record times dt.
    void Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
                uint64_t from, uint64_t to, float dt) const;

    // "enabled", "multiplier".
    VORLA_DECLARE_PARTICLE_TRANSFER

    float multiplier;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
