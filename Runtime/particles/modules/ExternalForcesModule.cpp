#include "Runtime/particles/modules/ExternalForcesModule.h"

#include <cmath>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/wind/WindZone.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

const float kPi = 3.14159265f;

// The squared distance from point to the box (centre, extents) is below r².
bool SphereIntersectsBox(const Vector3f& point, float r, const Vector3f& centre, const Vector3f& extents)
{
    float distance = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = std::fabs(point[axis] - centre[axis]) - extents[axis];
        if (d > 0.0f)
            distance += d * d;
    }
    return distance < r * r;
}

} // namespace

ExternalForcesModule::ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}

void ExternalForcesModule::PrepareWindZoneRecords(const ParticleMainSettings&, ParticleRuntimeState& state)
{
    ReleaseWindZoneRecords(state);
    int32_t count = 0;
    WindZoneList& list = GetWindZoneList();
    for (WindZone* zone = list.begin(); zone != list.end(); zone = zone->next)
        ++count;
    if (count > 0)
        state.windZones = static_cast<WindZoneRecord*>(
            VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, static_cast<size_t>(count) * sizeof(WindZoneRecord), 16));
    state.windZoneCount = state.windZones != nullptr ? count : 0;
    const TimeManager* time = GetTimeManagerPtr();
    state.windTime = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
}

void ExternalForcesModule::FillWindZoneRecords(const ParticleMainSettings&, ParticleRuntimeState& state)
{
    WindZoneList& list = GetWindZoneList();
    int32_t i = 0;
    for (WindZone* zone = list.begin(); zone != list.end() && i < state.windZoneCount; zone = zone->next, ++i) {
        Matrix4x4f matrix;
        Transform* transform = zone->gameObject != nullptr ? zone->gameObject->GetTransform() : nullptr;
        if (transform != nullptr)
            matrix = transform->GetLocalToWorldMatrix();
        WindZoneRecord& record = state.windZones[i];
        const Vector3f position = matrix.GetPosition();
        const Vector3f forward = matrix.GetAxisZ();
        for (int axis = 0; axis < 3; ++axis) {
            record.position[axis] = position[axis];
            record.forward[axis] = forward[axis];
        }
        record.mode = zone->mode;
        record.radius = zone->radius;
        const float theta = state.windTime * kPi * zone->windPulseFrequency;
        record.strength =
            zone->windMain * (1.0f + zone->windPulseMagnitude * 0.333f *
                                         (std::cos(theta) + std::cos(0.375f * theta) + std::cos(0.05f * theta)));
    }
    state.windZoneCount = i;
}

void ExternalForcesModule::ReleaseWindZoneRecords(ParticleRuntimeState& state)
{
    VORLA_FREE(kMemLabelTempAlloc, state.windZones);
    state.windZones = nullptr;
    state.windZoneCount = 0;
}

void ExternalForcesModule::Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                                  ParticleArrays& p, uint64_t from, uint64_t to, float dt) const
{
    const Vector3f centre = (state.boundsMin + state.boundsMax) * 0.5f;
    const Vector3f extents = (state.boundsMax - state.boundsMin) * 0.5f;
    Matrix4x4f m;
    if (settings.moveWithTransform)
        m = state.worldToLocal;
    for (int32_t z = 0; z < state.windZoneCount; ++z) {
        const WindZoneRecord& record = state.windZones[z];
        const Vector3f position = m.MultiplyPoint3(Vector3f(record.position[0], record.position[1], record.position[2]));
        const Vector3f forward = m.MultiplyVector3(Vector3f(record.forward[0], record.forward[1], record.forward[2]));
        const float s = record.strength * multiplier;
        if (record.mode == 0) {
            const Vector3f push = forward * (s * dt);
            for (uint64_t i = from; i < to; ++i)
                for (int axis = 0; axis < 3; ++axis)
                    p.velocity[axis][i] += push[axis];
        } else if (record.mode == 1) {
            const float r = record.radius;
            // A zone without extent pushes nothing (its falloff would divide by zero).
            if (!(r > 0.0f) || !SphereIntersectsBox(position, r, centre, extents))
                continue;
            for (uint64_t i = from; i < to; ++i) {
                const Vector3f d(position.x - p.position[0][i], position.y - p.position[1][i],
                                 position.z - p.position[2][i]);
                const float g = Magnitude(d);
                const Vector3f u = g > 0.00001f ? d / g : Vector3f(0.0f, 0.0f, 0.0f);
                float f = g / r;
                f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
                const Vector3f push = u * (s * dt) * (1.0f - f * f);
                for (int axis = 0; axis < 3; ++axis)
                    p.velocity[axis][i] += push[axis];
            }
        }
    }
}

template <class TransferFunction> void ExternalForcesModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return;
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(multiplier, "multiplier");
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ExternalForcesModule)
