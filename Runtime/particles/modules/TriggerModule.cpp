#include "Runtime/particles/modules/TriggerModule.h"

#include <algorithm>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/StoredReference.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

const char kComponentReference[] = "PPtr<Component>";

} // namespace

TriggerModule::TriggerModule()
    : ParticleSystemModule(false), inside(kKill), outside(kIgnore), enter(kIgnore), exit(kIgnore), radiusScale(1.0f)
{
    for (int32_t& shape : collisionShapes)
        shape = 0;
}

void TriggerModule::Update(ParticleSystem& system, uint64_t from, float dt) const
{
    const ParticleMainSettings& settings = system.GetSettings();
    const ParticleRuntimeState& state = system.GetState();
    ParticleArrays& p = system.GetParticles();
    ParticleEventList* lists = p.triggerEvents;
    lists[kInsideList].clear();
    lists[kOutsideList].clear();
    const uint64_t count = p.GetParticleCount();
    if (from >= count || (inside == kIgnore && outside == kIgnore && enter == kIgnore && exit == kIgnore))
        return;
    const bool usesBits = enter == kCallback || exit == kKill || exit == kCallback;
    p.SetTriggerBitsEnabled(usesBits);

    // The colliders of the referenced components' GameObjects (looked up without loading).
    // Without the physics queries no collider can be tested.
    IRaycast* raycast = GetRaycastInterface();
    Collider* colliders[kMaxShapes];
    size_t colliderCount = 0;
    for (int32_t id : collisionShapes) {
        Object* object = id != 0 && raycast != nullptr ? Object::IDToPointer(id) : nullptr;
        if (object == nullptr || !IsDerivedFrom(object, Component::kClassID))
            continue;
        GameObject* gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
        Component* collider = gameObject != nullptr ? gameObject->FindComponentOfType(Collider::kClassID) : nullptr;
        if (collider != nullptr)
            colliders[colliderCount++] = static_cast<Collider*>(collider);
    }

    if (colliderCount == 0) {
        for (uint64_t i = 0; i < count; ++i) {
            if (!p.GetTriggerBit(i))
                continue;
            if (exit == kCallback)
                lists[kExitList].push_back(static_cast<uint32_t>(i));
            else if (exit == kKill)
                p.agePercent[i] = 100.0f;
        }
        for (uint64_t i = 0; i < count; ++i)
            p.SetTriggerBit(i, false);
        return;
    }

    dynamic_array<ParticleSegmentTest> tests(kMemLabelTempAlloc);
    tests.resize_uninitialized(count - from);
    for (uint64_t i = from; i < count; ++i) {
        ParticleSegmentTest& test = tests[i - from];
        const Vector3f position(p.position[0][i], p.position[1][i], p.position[2][i]);
        const Vector3f velocity(p.velocity[0][i] + p.animatedVelocity[0][i],
                                p.velocity[1][i] + p.animatedVelocity[1][i],
                                p.velocity[2][i] + p.animatedVelocity[2][i]);
        float size = p.size[0][i];
        if (p.size3D)
            size = std::max(size, std::max(p.size[1][i], p.size[2][i]));
        test.tag = static_cast<uint32_t>(i);
        test.start = position - velocity * dt;
        test.end = position;
        test.radius = size * 0.5f * radiusScale;
        test.result = false;
        if (settings.moveWithTransform) {
            test.start = state.localToWorld.MultiplyPoint3(test.start);
            test.end = state.localToWorld.MultiplyPoint3(test.end);
        }
    }
    raycast->TestSegmentsAgainstColliders(tests, colliders, colliderCount);

    auto in = [&](uint64_t i) { return tests[i - from].result; };
    auto add = [&](int list, uint64_t i) { lists[list].push_back(static_cast<uint32_t>(i)); };
    for (uint64_t i = from; i < count; ++i) {
        if (inside == kCallback && in(i))
            add(kInsideList, i);
        if (outside == kCallback && !in(i))
            add(kOutsideList, i);
        if (enter == kCallback && in(i) && !p.GetTriggerBit(i))
            add(kEnterList, i);
        if (exit == kCallback && !in(i) && p.GetTriggerBit(i))
            add(kExitList, i);
    }
    for (uint64_t i = from; i < count; ++i) {
        if (exit == kKill && !in(i) && p.GetTriggerBit(i))
            p.agePercent[i] = 100.0f;
        if (usesBits)
            p.SetTriggerBit(i, in(i));
        if ((inside == kKill || enter == kKill) && in(i))
            p.agePercent[i] = 100.0f;
        if (outside == kKill && !in(i))
            p.agePercent[i] = 100.0f;
    }
}

void TriggerModule::SendParticleTriggerMessage(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    const LiveObject<const ParticleSystem> systemCheck(system);
    if (gameObject != nullptr)
        gameObject->SendMessage(kOnParticleTrigger, nullptr);
    // A receiver may have destroyed the system.
    if (!systemCheck.Alive())
        return;
    ParticleArrays& p = system.GetParticles();
    for (uint64_t i = p.GetParticleCount(); i-- > 0;)
        if (i < p.GetParticleCount() && p.agePercent[i] >= 100.0f)
            system.KillParticle(i);
}

void TriggerModule::CheckConsistency()
{
    radiusScale = !(radiusScale >= 0.01f) ? 0.01f : radiusScale; // NaN too
}

template <class TransferFunction> void TriggerModule::TransferFields(TransferFunction& transfer)
{
    int32_t* const ids[] = {&collisionShapes[0], &collisionShapes[1], &collisionShapes[2],
                            &collisionShapes[3], &collisionShapes[4], &collisionShapes[5]};
    static const char* const kNames[] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                         "collisionShape3", "collisionShape4", "collisionShape5"};
    if constexpr (TransferFunction::IsRemapping()) {
        TransferReferences<kComponentReference>(transfer, ids, kNames, kMaxShapes);
        return;
    }
    ParticleSystemModule::Transfer(transfer);
    TransferReferences<kComponentReference>(transfer, ids, kNames, kMaxShapes);
    transfer.Transfer(inside, "inside");
    transfer.Transfer(outside, "outside");
    transfer.Transfer(enter, "enter");
    transfer.Transfer(exit, "exit");
    transfer.Transfer(radiusScale, "radiusScale");
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(TriggerModule)
