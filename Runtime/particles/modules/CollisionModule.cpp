#include "Runtime/particles/modules/CollisionModule.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "Runtime/camera/BitField.h"
#include "Runtime/foundation/containers/VoxelFaceCache.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/particles/modules/StoredReference.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

const char kTransformReference[] = "PPtr<Transform>";
const float kNoContact = FLT_MAX;
const float kTiny = 1.1920929e-7f; // 2^-23
const int32_t kGameObjectParameter = 1;

std::atomic<uint32_t> g_SceneGeneration{0};

// A contact found for one particle: the plane, bit 0 of flags set when this update's own
// world query found it, the collider id above it (-1 none) and the body id.
struct ParticleCollisionResult
{
    Vector3f normal;
    float distance;
    int32_t flags;
    int32_t bodyID;
};

int32_t PackFlags(int32_t colliderID, bool ownQuery)
{
    return static_cast<int32_t>(static_cast<uint32_t>(colliderID) << 1) | (ownQuery ? 1 : 0);
}

int32_t ColliderOf(const ParticleCollisionResult& result)
{
    return result.flags >> 1;
}

ParticleCollisionResult NoContact(bool ownQuery)
{
    return ParticleCollisionResult{Vector3f(0.0f, 0.0f, 0.0f), kNoContact, PackFlags(-1, ownQuery), -1};
}

Vector3f TotalVelocity(const ParticleArrays& p, uint64_t i)
{
    return Vector3f(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                    p.velocity[2][i] + p.animatedVelocity[2][i]);
}

Vector3f PositionOf(const ParticleArrays& p, uint64_t i)
{
    return Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
}

float RadiusOf(const ParticleArrays& p, uint64_t i, float radiusScale)
{
    float size = p.size[0][i];
    if (p.size3D)
        size = std::max(size, std::max(p.size[1][i], p.size[2][i]));
    return size * 0.5f * radiusScale;
}

// The plane scaled so that its normal has unit length (unchanged when degenerate).
void NormalizePlane(Vector3f& normal, float& distance)
{
    const float length = Magnitude(normal);
    if (length > 0.0f) {
        normal = normal / length;
        distance /= length;
    }
}

void ClampScalar(MinMaxCurve& curve, float low, float high)
{
    curve.scalar = ClampFloat(curve.scalar, low, high);
    curve.BuildOptimized();
}

// Results of the world: swept spheres of the window's particles through the physics
// query, and the voxel cache for the others.
struct WorldQuery
{
    const ParticleMainSettings& settings;
    const ParticleRuntimeState& state;
    const ParticleArrays& p;
    CollisionModule& module;
    VoxelFaceCache* cache;
    float dt;
};

uint64_t QueryWorld(const WorldQuery& q, IRaycast& raycast, uint64_t from, uint64_t windowStart, int64_t budget,
                    ParticleCollisionResult* results)
{
    const uint64_t count = q.p.GetParticleCount();
    const bool local = q.settings.moveWithTransform;
    uint64_t first = from, last = count;
    if (q.cache != nullptr) {
        first = windowStart;
        const uint64_t limit = budget > 0 ? windowStart + static_cast<uint64_t>(budget) : windowStart;
        last = std::min(count, limit);
        first = std::min(first, last);
    }
    dynamic_array<ParticleSegment> segments(kMemLabelTempAlloc);
    segments.resize_uninitialized(last - first);
    for (uint64_t i = first; i < last; ++i) {
        ParticleSegment& segment = segments[i - first];
        const Vector3f position = PositionOf(q.p, i);
        segment.tag = static_cast<uint32_t>(i - first);
        segment.start = position - TotalVelocity(q.p, i) * q.dt;
        segment.end = position;
        if (q.cache != nullptr) {
            const Vector3f motion = position - segment.start;
            const float length = Magnitude(motion);
            segment.end = length > 0.0f ? segment.start + motion * (4.0f * q.module.voxelSize / length) : segment.start;
        }
        segment.radius = RadiusOf(q.p, i, q.module.radiusScale);
        if (local) {
            segment.start = q.state.localToWorld.MultiplyPoint3(segment.start);
            segment.end = q.state.localToWorld.MultiplyPoint3(segment.end);
        }
        results[i - from] = NoContact(q.cache == nullptr);
    }
    dynamic_array<ParticleSegmentHit> hits(kMemLabelTempAlloc);
    const bool includeDynamic = q.module.collidesWithDynamic && q.module.quality <= 1;
    const int written =
        segments.empty()
            ? 0
            : raycast.SweepParticleSegments(segments, hits, static_cast<int>(q.module.collidesWith), includeDynamic,
                                            q.module.maxCollisionShapes, 0, q.module.interiorCollisions);
    for (int h = 0; h < written && static_cast<size_t>(h) < hits.size(); ++h) {
        const ParticleSegmentHit& hit = hits[static_cast<size_t>(h)];
        if (hit.segmentIndex < 0 || static_cast<size_t>(hit.segmentIndex) >= segments.size())
            continue;
        const ParticleSegment& segment = segments[static_cast<size_t>(hit.segmentIndex)];
        Vector3f point = hit.point, normal = hit.normal;
        if (local) {
            point = q.state.worldToLocal.MultiplyPoint3(point);
            normal = q.state.worldToLocal.MultiplyVector3(normal);
        }
        ParticleCollisionResult& result = results[first + segment.tag - from];
        result.normal = normal;
        result.distance = -Dot(point, normal);
        result.flags = PackFlags(hit.colliderInstanceID, q.cache == nullptr);
        result.bodyID = hit.bodyInstanceID;
        if (q.cache != nullptr) {
            const float plane[4] = {normal.x, normal.y, normal.z, result.distance};
            q.cache->Insert(segment.start, segment.end - segment.start, plane, hit.colliderInstanceID,
                            hit.bodyInstanceID, q.module.voxelSize);
        }
    }
    if (q.cache != nullptr) {
        for (uint64_t i = from; i < count; ++i) {
            if (i >= first && i < last)
                continue;
            const Vector3f position = PositionOf(q.p, i);
            Vector3f start = position - TotalVelocity(q.p, i) * q.dt, end = position;
            if (local) {
                start = q.state.localToWorld.MultiplyPoint3(start);
                end = q.state.localToWorld.MultiplyPoint3(end);
            }
            ParticleCollisionResult& result = results[i - from];
            result = NoContact(false);
            float plane[4];
            int32_t collider = -1, body = -1;
            if (q.cache->Lookup(start, end - start, plane, collider, body, q.module.voxelSize)) {
                result.normal = Vector3f(plane[0], plane[1], plane[2]);
                result.distance = plane[3];
                result.flags = PackFlags(collider, false);
                result.bodyID = body;
            }
        }
    }
    return last - first;
}

} // namespace

CollisionVoxelCache::CollisionVoxelCache() : sceneGeneration(g_SceneGeneration.load()) {}
CollisionVoxelCache::~CollisionVoxelCache() = default;
CollisionVoxelCache::CollisionVoxelCache(const CollisionVoxelCache&) : sceneGeneration(g_SceneGeneration.load()) {}

CollisionVoxelCache& CollisionVoxelCache::operator=(const CollisionVoxelCache& other)
{
    if (this != &other)
        Clear();
    return *this;
}

VoxelFaceCache& CollisionVoxelCache::Get()
{
    const uint32_t generation = g_SceneGeneration.load();
    if (cache != nullptr && (generation != sceneGeneration || cache->GetCount() >= kMaxEntries))
        cache.reset();
    sceneGeneration = generation;
    if (cache == nullptr)
        cache.reset(new VoxelFaceCache());
    return *cache;
}

void CollisionVoxelCache::Clear()
{
    cache.reset();
    sceneGeneration = g_SceneGeneration.load();
}

size_t CollisionVoxelCache::GetCount() const
{
    return cache != nullptr ? cache->GetCount() : 0;
}

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(0), collisionMode(0), minKillSpeed(0.0f), maxKillSpeed(10000.0f),
      radiusScale(1.0f), collidesWithDynamic(true), interiorCollisions(true), maxCollisionShapes(256),
      collidesWith(0xFFFFFFFFu), quality(0), voxelSize(0.5f), collisionMessages(false)
{
    m_Dampen.SetConstant(0.0f);
    m_Bounce.SetConstant(1.0f);
    m_EnergyLossOnCollision.SetConstant(0.0f);
    for (int32_t& plane : planes)
        plane = 0;
}

void CollisionModule::OnSceneLoadFinished()
{
    g_SceneGeneration.fetch_add(1);
}

void CollisionModule::PreparePlanes(ParticleRuntimeState& state) const
{
    ReleasePlanes(state);
    if (type != 0)
        return;
    Transform* found[kMaxPlanes];
    int32_t count = 0;
    for (int32_t id : planes) {
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        if (object != nullptr && IsDerivedFrom(object, Transform::kClassID))
            found[count++] = static_cast<Transform*>(object);
    }
    if (count == 0)
        return;
    state.collisionPlanes = static_cast<CollisionPlane*>(
        VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, static_cast<size_t>(count) * sizeof(CollisionPlane), 16));
    for (int32_t i = 0; i < count; ++i) {
        CollisionPlane& plane = state.collisionPlanes[i];
        plane.normal = RotateVectorByQuat(found[i]->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        plane.distance = -Dot(plane.normal, found[i]->GetPosition());
        NormalizePlane(plane.normal, plane.distance);
        plane.instanceID = found[i]->GetInstanceID();
    }
    state.collisionPlaneCount = count;
}

void CollisionModule::ConvertPlanesToLocal(ParticleRuntimeState& state)
{
    for (int32_t i = 0; i < state.collisionPlaneCount; ++i) {
        CollisionPlane& plane = state.collisionPlanes[i];
        const Vector3f point = plane.normal * -plane.distance;
        Vector3f normal = state.worldToLocal.MultiplyVector3(plane.normal);
        const float length = Magnitude(normal);
        normal = length < 1e-5f ? Vector3f(0.0f, 0.0f, 1.0f) : normal / length;
        plane.normal = normal;
        plane.distance = -Dot(normal, state.worldToLocal.MultiplyPoint3(point));
        NormalizePlane(plane.normal, plane.distance);
    }
}

void CollisionModule::ReleasePlanes(ParticleRuntimeState& state)
{
    VORLA_FREE(kMemLabelTempAlloc, state.collisionPlanes);
    state.collisionPlanes = nullptr;
    state.collisionPlaneCount = 0;
}

void CollisionModule::Update(ParticleSystem& system, uint64_t from, float dt)
{
    const ParticleMainSettings& settings = system.GetSettings();
    ParticleRuntimeState& state = system.GetState();
    ParticleArrays& p = system.GetParticles();
    uint64_t count = p.GetParticleCount();
    if (from >= count)
        return;
    p.SetCollisionEventsEnabled(collisionMessages ? 1 : 0);
    const float minKill2 = minKillSpeed * minKillSpeed;
    const float maxKill2 = maxKillSpeed * maxKillSpeed;
    const int64_t budget = state.collisionQueryBudget;
    const uint64_t queryStart = state.collisionQueryStart > 0 ? static_cast<uint64_t>(state.collisionQueryStart) : 0;
    const uint64_t windowStart = queryStart < count ? std::max(queryStart, from) : from;

    dynamic_array<ParticleCollisionResult> results(kMemLabelTempAlloc);
    results.resize_uninitialized(count - from);
    bool anything = false;
    uint64_t queried = 0;
    if (type == 0) {
        for (uint64_t i = from; i < count; ++i) {
            ParticleCollisionResult& result = results[i - from];
            result = NoContact(false);
            const float radius = RadiusOf(p, i, radiusScale);
            const Vector3f position = PositionOf(p, i);
            for (int32_t k = 0; k < state.collisionPlaneCount; ++k) {
                const CollisionPlane& plane = state.collisionPlanes[k];
                if (radius >= Dot(plane.normal, position) + plane.distance) {
                    result = ParticleCollisionResult{plane.normal, plane.distance, PackFlags(plane.instanceID, false),
                                                     plane.instanceID};
                    anything = true;
                    break;
                }
            }
        }
    } else {
        // 2D world collision needs the 2D queries, which this build does not have: no contacts.
        IRaycast* raycast = collisionMode == 0 ? GetRaycastInterface() : nullptr;
        if (raycast == nullptr)
            return;
        const WorldQuery query{settings, state, p, *this, quality > 0 ? &voxelCache.Get() : nullptr, dt};
        queried = QueryWorld(query, *raycast, from, windowStart, budget, results.data());
        anything = true;
    }
    state.collisionQueryStart =
        static_cast<int32_t>(std::min<int64_t>(budget + static_cast<int64_t>(windowStart), INT32_MAX));
    state.collisionQueryBudget = static_cast<int32_t>(std::max<int64_t>(budget - static_cast<int64_t>(queried), 0));
    if (!anything)
        return;

    const int32_t collisionSubs = state.subEmitterCounts[kSubEmitterCollision];
    for (uint64_t i = from; i < count;) {
        const ParticleCollisionResult& result = results[i - from];
        if (result.distance == kNoContact) {
            ++i;
            continue;
        }
        const Vector3f n = result.normal;
        const Vector3f position = PositionOf(p, i);
        const Vector3f v = TotalVelocity(p, i);
        const float radius = RadiusOf(p, i, radiusScale);
        const bool ownQuery = (result.flags & 1) != 0;
        Vector3f x;
        if (type == 0) {
            const float s = Dot(n, position) + result.distance;
            const float nv = Dot(n, v);
            if (s > radius || std::fabs(nv) < kTiny) {
                ++i;
                continue;
            }
            x = position + v * (-(s - radius) / nv);
        } else {
            const float e = Dot(n, v * dt);
            if (std::fabs(e) < kTiny || (e >= 0.0f && !ownQuery)) {
                ++i;
                continue;
            }
            const Vector3f start = position - v * dt;
            const float f = -(result.distance + Dot(n, start) - radius) / e;
            if (!ownQuery && !(f >= 0.0f && f <= 1.0f)) {
                ++i;
                continue;
            }
            x = start + v * dt * f;
        }
        const float r1 = random.GetFloat();
        const float r2 = random.GetFloat();
        const float r3 = random.GetFloat();
        const float bounce = m_Bounce.Evaluate(0.0f, r1);
        const float loss = m_EnergyLossOnCollision.Evaluate(0.0f, r2);
        const float dampen = m_Dampen.Evaluate(0.0f, r3);
        const float k = 1.0f - dampen;
        const float c = 1.0f - bounce;
        const Vector3f back = position - x;
        const Vector3f o = (back - n * (2.0f * Dot(back, n))) * k;
        const Vector3f moved = x + o - n * (c * Dot(o, n));
        const Vector3f w = (v - n * (2.0f * Dot(v, n))) * k;
        const Vector3f reflected = w - n * (c * Dot(w, n));
        for (int axis = 0; axis < 3; ++axis) {
            p.position[axis][i] = moved[axis];
            p.velocity[axis][i] = reflected[axis] - p.animatedVelocity[axis][i];
        }
        for (int32_t s = 0; s < collisionSubs; ++s) {
            EmissionState none;
            system.AddSubEmitterRequest(kSubEmitterCollision, s, i, 1e-4f, 1e-4f, 1.0f, none);
        }
        p.agePercent[i] += loss * 100.0f;
        const int32_t collider = ColliderOf(result);
        if (p.collisionEventsEnabled != 0 && collider != 0) {
            ParticleCollisionEvent event;
            event.intersection = x;
            event.normal = n;
            event.velocity = v;
            if (settings.moveWithTransform) {
                event.intersection = state.localToWorld.MultiplyPoint3(x);
                event.normal = state.localToWorld.MultiplyVector3(n);
                event.velocity = state.localToWorld.MultiplyVector3(v);
            }
            event.colliderInstanceID = collider;
            event.bodyInstanceID = result.bodyID;
            p.collisionEvents.push_back(event);
        }
        const float speed2 = SqrMagnitude(v);
        if (p.agePercent[i] > 100.0f || speed2 < minKill2 || speed2 > maxKill2) {
            results[i - from] = results[count - 1 - from];
            system.KillParticle(i);
            --count;
            continue; // the last particle moved here
        }
        ++i;
    }
    if (p.collisionEventsEnabled != 0)
        std::stable_sort(p.collisionEvents.begin(), p.collisionEvents.end(),
                         [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                             return a.bodyInstanceID < b.bodyInstanceID;
                         });
}

void CollisionModule::SendCollisionMessages(ParticleSystem& system)
{
    GameObject* own = system.GetGameObjectPtr();
    if (own == nullptr)
        return;
    // The events are copied first: a receiver may change the system.
    const dynamic_array<ParticleCollisionEvent>& events = system.GetParticles().collisionEvents;
    dynamic_array<int32_t> bodies(kMemLabelTempAlloc);
    for (size_t i = 0; i < events.size(); ++i)
        if (i == 0 || events[i].bodyInstanceID != events[i - 1].bodyInstanceID)
            bodies.push_back(events[i].bodyInstanceID);
    const int32_t ownID = own->GetInstanceID();
    const LiveObject<const ParticleSystem> systemCheck(system);
    for (int32_t body : bodies) {
        Object* object = body != 0 ? Object::IDToPointer(body) : nullptr;
        if (object == nullptr || !IsDerivedFrom(object, Component::kClassID))
            continue;
        GameObject* other = static_cast<Component*>(object)->GetGameObjectPtr();
        if (other == nullptr)
            continue;
        const int32_t otherID = other->GetInstanceID();
        MessagePayload toOwn{};
        toOwn.type = kGameObjectParameter;
        toOwn.pointerValue = other;
        own->SendMessage(kOnParticleCollision, &toOwn);
        // Either side, or the system itself, may have been destroyed by the first message: a
        // destroyed system sends nothing more.
        GameObject* otherNow = dynamic_cast<GameObject*>(Object::IDToPointer(otherID));
        GameObject* ownNow = dynamic_cast<GameObject*>(Object::IDToPointer(ownID));
        if (otherNow == nullptr || ownNow == nullptr || !systemCheck.Alive())
            return;
        MessagePayload toOther{};
        toOther.type = kGameObjectParameter;
        toOther.pointerValue = ownNow;
        otherNow->SendMessage(kOnParticleCollision, &toOther);
        if (!systemCheck.Alive())
            return;
    }
}

void CollisionModule::CheckConsistency()
{
    ClampScalar(m_Dampen, 0.0f, 1.0f);
    ClampScalar(m_Bounce, 0.0f, 2.0f);
    ClampScalar(m_EnergyLossOnCollision, 0.0f, 1.0f);
    // NaN from the data becomes the lower bound.
    maxKillSpeed = !(maxKillSpeed >= 0.0f) ? 0.0f : maxKillSpeed;
    minKillSpeed = !(minKillSpeed <= maxKillSpeed) ? maxKillSpeed : minKillSpeed;
    radiusScale = !(radiusScale >= 0.01f) ? 0.01f : radiusScale;
    maxCollisionShapes = std::max(maxCollisionShapes, 0);
}

template <class TransferFunction> void CollisionModule::TransferFields(TransferFunction& transfer)
{
    int32_t* const ids[] = {&planes[0], &planes[1], &planes[2], &planes[3], &planes[4], &planes[5]};
    static const char* const kNames[] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    if constexpr (TransferFunction::IsRemapping()) {
        TransferReferences<kTransformReference>(transfer, ids, kNames, kMaxPlanes);
        return;
    }
    transfer.SetVersion(3);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(collisionMode, "collisionMode");
    TransferReferences<kTransformReference>(transfer, ids, kNames, kMaxPlanes);
    transfer.Transfer(m_Dampen, "m_Dampen");
    transfer.Transfer(m_Bounce, "m_Bounce");
    transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    transfer.Transfer(radiusScale, "radiusScale");
    BitField layers;
    layers.m_Bits = collidesWith;
    transfer.Transfer(layers, "collidesWith");
    collidesWith = layers.m_Bits;
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(1)) {
            MinMaxCurve* curves[] = {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision};
            static const char* const kOldNames[] = {"dampen", "bounce", "energyLossOnCollision"};
            for (int i = 0; i < 3; ++i) {
                transfer.Transfer(curves[i]->scalar, kOldNames[i]);
                curves[i]->BuildOptimized();
            }
        }
        if (transfer.IsVersionAtMost(2) && type == 1 && collisionMode == 0)
            radiusScale = 0.01f;
    }
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(CollisionModule)
