// TriggerModule: tests every particle against the trigger colliders of up to six
// components' GameObjects, without changing its motion. For each condition (inside a
// shape, outside all, just entered, just left) it ignores the particle, kills it (age
// 100 %, removed by the core after the update) or lists it for "OnParticleTrigger", which
// the core sends after the update. Entering and leaving compare with one bit per particle
// kept from the previous test.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"

class ParticleSystem;

class TriggerModule : public ParticleSystemModule
{
public:
    enum Action
    {
        kIgnore = 0,
        kKill = 1,
        kCallback = 2,
    };
    enum List
    {
        kInsideList = 0,
        kOutsideList = 1,
        kEnterList = 2,
        kExitList = 3,
    };

    static const char* GetTypeString() { return "TriggerModule"; }
    TriggerModule();

    // In the job after integration and the collision module: particles [from, count).
    void Update(ParticleSystem& system, uint64_t from, float dt) const;
    // Main thread after the job of an enabled module: "OnParticleTrigger" to the system's
    // GameObject, then the particles marked dead are removed.
    static void SendParticleTriggerMessage(ParticleSystem& system);

    // radiusScale at least 0.01.
    void CheckConsistency();

    // "enabled", "collisionShape0".."collisionShape5", "inside", "outside", "enter",
    // "exit", "radiusScale".
    VORLA_DECLARE_PARTICLE_TRANSFER

    static const int kMaxShapes = 6;
    int32_t inside; // Action
    int32_t outside;
    int32_t enter;
    int32_t exit;
    float radiusScale;
    int32_t collisionShapes[kMaxShapes]; // PPtr<Component>

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
