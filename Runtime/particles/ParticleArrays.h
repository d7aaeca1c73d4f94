// ParticleArrays: every particle of one system as a structure of arrays, one channel per
// attribute (32-bit elements, memory label 68), so that the update and geometry loops
// stream through one attribute four particles at a time. Optional channels exist only
// while a module needs them. Every present channel holds exactly the particle count
// (the size of position x); capacity grows in multiples of 64 particles.
//
// The record is shared with the renderer's geometry jobs through an atomic reference
// count that also keeps the eight modules those jobs read alive: the last Release frees
// the channels, the trigger bits, those modules and the record.
//
// Other names of the channels: rotationalSpeed = angularVelocity, uses3DSize = size3D,
// uses3DRotation = rotation3D, usesRotationalSpeed = angularVelocityPresent,
// usesAxisOfRotation = axisOfRotationPresent, emitAccumulator = subEmitterAccumulators,
// invStartLifetime = inverseStartLifetime, usesCollisionEvents = collisionEventsEnabled,
// insideTriggerBits = triggerBits, usesInsideTriggerBits = triggerBitsEnabled.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"

class ParticleSystemModule;

// The scripts' VorlaEngine.ParticleSystem/Particle: 30 four-byte fields.
struct ScriptingParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f emitterVelocity; // 0 without the channel
    Vector3f axisOfRotation;  // (0, 1, 0) without the channel
    Vector3f rotation;        // x, y 0 without 3D rotation
    Vector3f angularVelocity; // x, y 0 without 3D rotation
    Vector3f size;            // y, z = x without 3D size
    ColorRGBA32 color;
    uint32_t randomSeed;
    float remainingLifetime; // seconds
    float startLifetime;     // seconds
    float subEmitterAccumulators[2];
};
static_assert(sizeof(ScriptingParticle) == 120, "the scripts' particle record is 30 four-byte fields");

// The engine's form of the scripts' VorlaEngine.ParticleSystem/EmitParams: the particle
// record, then for each of its values whether the caller supplies it (0 or 1). The managed
// value type holds the flags as bytes; its binding widens them to these 32-bit words.
struct EmitParams
{
    ScriptingParticle particle;
    int32_t positionSupplied;
    int32_t velocitySupplied;
    int32_t axisOfRotationSupplied;
    int32_t rotationSupplied;
    int32_t angularVelocitySupplied;
    int32_t startSizeSupplied;
    int32_t startColorSupplied;
    int32_t randomSeedSupplied;
    int32_t startLifetimeSupplied;  // the remaining lifetime becomes the start lifetime
    int32_t shapeAppliedToPosition; // the shape places the particle even with a position
};
static_assert(sizeof(EmitParams) == 160, "the particle record and ten 32-bit flags");
static_assert(offsetof(EmitParams, positionSupplied) == 120 && offsetof(EmitParams, shapeAppliedToPosition) == 156,
              "the flags follow the particle record in order");
static_assert(offsetof(ScriptingParticle, color) == 96 && offsetof(ScriptingParticle, remainingLifetime) == 104 &&
                  offsetof(ScriptingParticle, subEmitterAccumulators) == 112,
              "the particle record's fields at their script offsets");

// One collision of the frame, kept while collision messages are on.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};

// A list of per-frame event records (collision events, trigger particle indices).
typedef dynamic_array<uint32_t> ParticleEventList;

class ParticleArrays
{
public:
    static const uint64_t kCapacityStep = 64;
    static const int kMaxSubEmitterAccumulators = 2;
    static const int kSharedModuleCount = 8;

    typedef dynamic_array<float> FloatChannel;

    FloatChannel position[3];
    FloatChannel velocity[3];
    FloatChannel animatedVelocity[3];
    FloatChannel emitterVelocity[3];
    FloatChannel axisOfRotation[3];
    FloatChannel rotation[3];
    FloatChannel angularVelocity[3];
    FloatChannel size[3];
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    FloatChannel agePercent; // 0..100; above 100 the particle is dead
    FloatChannel inverseStartLifetime;
    FloatChannel subEmitterAccumulators[kMaxSubEmitterAccumulators];
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    ParticleEventList triggerEvents[4]; // inside, outside, enter, exit

    MemoryLabel triggerBitsLabel;
    uint32_t* triggerBits;
    uint64_t triggerBitCount;
    uint64_t triggerWordCount;
    bool axisOfRotationPresent;
    bool angularVelocityPresent;
    bool rotation3D;
    bool size3D;
    bool emitterVelocityPresent;
    int32_t collisionEventsEnabled;
    bool triggerBitsEnabled;
    int32_t subEmitterAccumulatorCount;

    // A new record (label 18) holding one reference.
    static ParticleArrays* Create();
    ParticleArrays(const ParticleArrays&) = delete;
    ParticleArrays& operator=(const ParticleArrays&) = delete;

    // Shared ownership. The record starts with one reference (its system's).
    void Retain();
    // Drops a reference; the last one frees the shared modules and the record.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }
    // The modules that die with the record (the ones the geometry jobs read).
    void SetSharedModules(ParticleSystemModule* const* modules);

    uint64_t GetParticleCount() const { return position[0].size(); }
    uint64_t GetCapacity() const { return position[0].capacity(); }

    void EnableAxisOfRotation();
    void EnableAngularVelocity();
    void EnableRotation3D();
    void EnableSize3D();
    void EnableEmitterVelocity();
    void SetCollisionEventsEnabled(int32_t value);
    void SetTriggerBitsEnabled(bool value);
    void SetSubEmitterAccumulatorCount(int32_t count);

    void Reserve(uint64_t capacity);
    // New elements are not initialised.
    void Resize(uint64_t count);
    // Every present channel except the trigger bit; false (nothing copied) when either
    // index is not below the particle count.
    bool CopyParticle(uint64_t destination, uint64_t source);

    // Appends count particles from emission records (Reserve in steps of 64 first).
    void AppendFromEmitRecords(const ScriptingParticle* records, int32_t count, const Vector3f& emitterVelocity);
    // Overwrite, or read, particles first .. first + count - 1; false (nothing changed) when
    // that range is not inside the particle count. count <= 0 does nothing.
    bool CopyFromScript(const ScriptingParticle* records, int32_t count, uint64_t first);
    bool CopyToScript(ScriptingParticle* records, int32_t count, uint64_t first) const;

    bool GetTriggerBit(uint64_t index) const;
    void SetTriggerBit(uint64_t index, bool value);

private:
    ParticleArrays();
    ~ParticleArrays();

    // Calls f on every present channel, in the order of Reserve and Resize.
    template <class Function> void ForEachChannel(Function f);
    template <class Function> void ForEachFloatChannel(Function f);
    void ResizeBits(uint64_t bitCount);
    // count > 0 particles from first lie inside the particle count.
    bool IsRangeInside(int32_t count, uint64_t first) const;
    void SizeLikeCount(FloatChannel& channel);
    void FillFromRecord(uint64_t index, const ScriptingParticle& record);

    std::atomic<int32_t> m_ReferenceCount;
    ParticleSystemModule* m_SharedModules[kSharedModuleCount];
};

// agePercent of a particle with these lifetimes: 0 when the start lifetime is 0.
float AgePercentFromLifetimes(float startLifetime, float remainingLifetime);
