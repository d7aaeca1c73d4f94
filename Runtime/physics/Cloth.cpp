#include "Runtime/physics/Cloth.h"

#include <algorithm>
#include <cmath>

#include "Platform/physx/PxCloth.h"
#include "Platform/physx/PxScene.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/CollisionMeshCooking.h"
#include "Runtime/physics/PhysicsKitCallbacks.h"
#include "Runtime/physics/PhysicsKitMath.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/SphereCollider.h"

using physx::PxClothFabricPhaseType;

namespace {

physx::PxTransform ClothPoseOf(const Transform& transform)
{
    const Vector3f p = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    return physx::PxTransform(ToKit(p), physx::PxQuat(q.x, q.y, q.z, q.w));
}

// The collider of an instance id when it still exists and is of the class.
template <class T> T* LiveCollider(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr && IsDerivedFrom(object, T::kClassID) ? static_cast<T*>(object) : nullptr;
}

Vector3f& VertexAt(Vector3f* base, int stride, uint32_t i)
{
    return *reinterpret_cast<Vector3f*>(reinterpret_cast<uint8_t*>(base) + static_cast<size_t>(i) * stride);
}

template <class T> void Release(dynamic_array<T>& array)
{
    dynamic_array<T>(array.get_label()).swap(array);
}

void SetStiffness(physx::PxCloth& cloth, PxClothFabricPhaseType::Enum phase, float stiffness)
{
    physx::PxClothStretchConfig config = cloth.getStretchConfig(phase);
    config.stiffness = stiffness;
    cloth.setStretchConfig(phase, config);
}

} // namespace

Cloth::Cloth(GameObject* owner, int32_t instanceID) : m_Owner(owner), m_InstanceID(instanceID) {}

Cloth::~Cloth()
{
    Cleanup();
}

SkinnedMeshRenderer* Cloth::FindRenderer() const
{
    if (m_Owner == nullptr)
        return nullptr;
    // The skinned renderer's class is registered by the renderer module; any class that
    // derives from it counts.
    for (size_t i = 0; i < m_Owner->GetComponentCount(); ++i)
        if (auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(m_Owner->GetComponentAtIndex(i)))
            return renderer;
    return nullptr;
}

void Cloth::Cleanup()
{
    if (m_KitCloth != nullptr)
        m_KitCloth->release();
    m_KitCloth = nullptr;
    if (m_Fabric != nullptr)
        m_Fabric->release();
    m_Fabric = nullptr;
    if (SkinnedMeshRenderer* renderer = FindRenderer())
        if (renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
    m_ParticleCount = 0;
    m_RenderVertexCount = 0;
    m_Vertices = nullptr;
    m_Normals = nullptr;
}

void Cloth::Create()
{
    // The count the coefficients were made for, before the clean-up forgets it.
    const uint32_t previousRenderCount = m_RenderVertexCount;
    Cleanup();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr) {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", m_InstanceID);
        return;
    }
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    Transform& transform = *renderer->GetGameObject().GetTransform();
    m_LastPosition = transform.GetPosition();
    if ((m_Mesh != 0 && m_Mesh != mesh->GetInstanceID()) ||
        (previousRenderCount != 0 && previousRenderCount != mesh->GetVertexCount()))
        Release(m_Coefficients);
    m_Mesh = mesh->GetInstanceID();
    if (!ExtractCollisionMeshData(*mesh, m_ParticlePositions, m_Triangles, m_RenderToParticle)) {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", m_InstanceID);
        return;
    }
    m_ParticleCount = static_cast<uint32_t>(m_ParticlePositions.size());
    m_RenderVertexCount = static_cast<uint32_t>(m_RenderToParticle.size());
    for (size_t t = 0; t + 2 < m_Triangles.size();) {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a == b || b == c || a == c) {
            const size_t last = m_Triangles.size() - 3;
            m_Triangles[t] = m_Triangles[last];
            m_Triangles[t + 1] = m_Triangles[last + 1];
            m_Triangles[t + 2] = m_Triangles[last + 2];
            m_Triangles.resize(last);
            continue;
        }
        t += 3;
    }
    RecalculateNormals();

    physx::PxScene* scene = GetOrCreateClothScene();
    if (scene == nullptr)
        return;
    m_ClothScene = scene;
    const Vector3f gravity = RotateVectorByQuat(Inverse(transform.GetRotation()), FromKit(scene->getGravity()));
    const size_t kept = std::min<size_t>(m_Coefficients.size(), m_ParticleCount);
    m_Coefficients.resize(kept);
    while (m_Coefficients.size() < m_ParticleCount)
        m_Coefficients.push_back(ClothConstrainCoefficients{kUnlimited, kUnlimited});
    m_HasFixedParticles = false;
    Matrix4x4f rotationAndScale = transform.GetLocalToWorldMatrix();
    rotationAndScale.Get(0, 3) = rotationAndScale.Get(1, 3) = rotationAndScale.Get(2, 3) = 0.0f;
    dynamic_array<physx::PxClothParticle> particles(kMemLabelTempAlloc);
    particles.resize(m_ParticleCount);
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i) {
        m_ParticlePositions[i] = rotationAndScale.MultiplyVector3(m_ParticlePositions[i]);
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        particles[i] = physx::PxClothParticle(ToKit(m_ParticlePositions[i]), free ? 1.0f : 0.0f);
        anyFree |= free;
        m_HasFixedParticles |= !free;
    }
    if (!anyFree) {
        ReportLogMessage("All cloth particles are fixed so the Cloth component is not initialized", 0, "", __LINE__,
                         kLogModeLog, m_InstanceID, 0, 0);
        return;
    }
    physx::PxClothMeshDesc description;
    description.points = {&particles[0].pos, sizeof(physx::PxClothParticle), m_ParticleCount};
    description.invMasses = {&particles[0].invWeight, sizeof(physx::PxClothParticle), m_ParticleCount};
    description.triangles = {m_Triangles.data(), 3 * sizeof(uint16_t), static_cast<uint32_t>(m_Triangles.size() / 3)};
    description.flags = physx::PxClothMeshDesc::e16_BIT_INDICES;
    m_Fabric = physx::PxClothFabricCreate(*GetKitPhysics(), description, ToKit(gravity), true);
    if (m_Fabric == nullptr) {
        ErrorStringObject("Cannot initialize Cloth: Could not create PhysX PxClothFabric", m_InstanceID);
        return;
    }
    m_KitCloth = physx::PxCreateCloth(*GetKitPhysics(), physx::PxTransform(), *m_Fabric, particles.data(), 0);
    if (m_KitCloth == nullptr) {
        m_Fabric->release();
        m_Fabric = nullptr;
        return;
    }
    SetUpColliders();
    m_KitCloth->userData = this;
    scene->addCloth(*m_KitCloth);
    m_Vertices = nullptr;
    m_Normals = nullptr;
    m_Stride = 0;
    UpdateBounds();
    ApplyParameters();
    // The kit cloth starts at the identity pose: the first skinning places it where the
    // renderer is, instead of dragging it there.
    m_ParticleResetPending = true;
}

void Cloth::UpdateBounds()
{
    const physx::PxBounds3 bounds = m_KitCloth->getWorldBounds(1.0f);
    m_Bounds =
        AABB(FromKit((bounds.minimum + bounds.maximum) * 0.5f), FromKit((bounds.maximum - bounds.minimum) * 0.5f));
}

void Cloth::RecalculateNormals()
{
    m_ParticleNormals.resize(m_ParticlePositions.size());
    for (Vector3f& normal : m_ParticleNormals)
        normal = Vector3f(0.0f, 0.0f, 0.0f);
    const size_t count = m_ParticlePositions.size();
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a >= count || b >= count || c >= count)
            continue;
        const Vector3f n =
            Cross(m_ParticlePositions[b] - m_ParticlePositions[a], m_ParticlePositions[c] - m_ParticlePositions[a]);
        m_ParticleNormals[a] += n;
        m_ParticleNormals[b] += n;
        m_ParticleNormals[c] += n;
    }
    for (Vector3f& normal : m_ParticleNormals) {
        const float length = Magnitude(normal);
        normal = length > 0.00001f ? normal / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

void Cloth::SetUpSkinnedBuffers(Vector3f* vertices, Vector3f* normals, const void*, int stride)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr || vertices == nullptr || stride < static_cast<int>(sizeof(Vector3f)))
        return;
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    if (mesh->GetInstanceID() != m_Mesh || mesh->GetVertexCount() != m_RenderVertexCount)
        Create();
    // The buffers hold the mesh's vertices: never read or written past them.
    if (m_KitCloth == nullptr || mesh->GetVertexCount() != m_RenderVertexCount)
        return;
    const Transform& transform = *renderer->GetGameObject().GetTransform();
    const physx::PxTransform pose = ClothPoseOf(transform);
    m_KitCloth->setTargetPose(pose);

    if (m_ParticleResetPending || !IsPlayerRunning()) {
        m_ParticleResetPending = false;
        if (physx::PxClothParticleData* data = m_KitCloth->lockParticleData()) {
            dynamic_array<physx::PxClothParticle> particles(kMemLabelTempAlloc);
            particles.AssignRange(data->particles, data->particles + m_ParticleCount);
            data->unlock();
            for (uint32_t i = 0; i < m_RenderVertexCount; ++i)
                particles[m_RenderToParticle[i]].pos = ToKit(VertexAt(vertices, stride, i));
            m_KitCloth->setParticles(particles.data(), particles.data());
            m_KitCloth->setGlobalPose(pose);
            m_KitCloth->clearInterpolation();
        }
    }

    const Vector3f lossy = transform.GetLossyWorldScale();
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;
    dynamic_array<physx::PxClothParticleMotionConstraint> motion(kMemLabelTempAlloc);
    motion.resize(m_ParticleCount);
    bool anyFinite = false;
    for (uint32_t i = 0; i < m_RenderVertexCount; ++i) {
        const uint16_t p = m_RenderToParticle[i];
        float radius = m_Coefficients[p].maxDistance;
        if (radius < kUnlimited) {
            radius *= s;
            anyFinite = true;
        }
        motion[p].pos = ToKit(VertexAt(vertices, stride, i));
        motion[p].radius = radius;
    }
    if (anyFinite || m_SimulationBlend != 1.0f)
        m_KitCloth->setMotionConstraints(motion.data());
    else if (m_KitCloth->getNbMotionConstraints() > 0)
        m_KitCloth->setMotionConstraints(nullptr);

    bool anySeparation = false;
    if (normals != nullptr) {
        const float limit = Magnitude(mesh->GetLocalAABB().m_Extent);
        dynamic_array<physx::PxClothParticleSeparationConstraint> separation(kMemLabelTempAlloc);
        separation.resize(m_ParticleCount);
        for (uint32_t i = 0; i < m_RenderVertexCount; ++i) {
            const uint16_t p = m_RenderToParticle[i];
            const float r = std::min(limit, 2.0f * m_Coefficients[p].maxDistance);
            const float d = m_Coefficients[p].collisionSphereDistance + r;
            const bool finite = d < kUnlimited;
            separation[p].pos = motion[p].pos - ToKit(VertexAt(normals, stride, i)) * (finite ? d : 0.0f);
            separation[p].radius = finite ? r * s : 0.0f;
            anySeparation |= finite;
        }
        if (anySeparation)
            m_KitCloth->setSeparationConstraints(separation.data());
    }
    if (!anySeparation && m_KitCloth->getNbSeparationConstraints() > 0)
        m_KitCloth->setSeparationConstraints(nullptr);

    m_Vertices = vertices;
    m_Normals = normals;
    m_Stride = stride;
    UpdateColliders();
    if (!m_CollisionSpheres.empty())
        m_KitCloth->setCollisionSpheres(
            reinterpret_cast<const physx::PxClothCollisionSphere*>(m_CollisionSpheres.data()),
            static_cast<uint32_t>(m_CollisionSpheres.size()));
}

void Cloth::ReadBack()
{
    if (m_Vertices == nullptr || m_KitCloth == nullptr)
        return;
    physx::PxClothParticleData* data = m_KitCloth->lockParticleData();
    if (data == nullptr)
        return;
    dynamic_array<physx::PxClothParticleMotionConstraint> motion(kMemLabelTempAlloc);
    const bool blend = m_SimulationBlend != 1.0f && m_KitCloth->getNbMotionConstraints() > 0;
    if (blend) {
        motion.resize(m_KitCloth->getNbMotionConstraints());
        m_KitCloth->getMotionConstraints(motion.data());
    }
    for (uint32_t i = 0; i < m_RenderVertexCount; ++i) {
        const uint16_t p = m_RenderToParticle[i];
        Vector3f position = FromKit(data->particles[p].pos);
        if (blend)
            position = position * m_SimulationBlend + FromKit(motion[p].pos) * (1.0f - m_SimulationBlend);
        m_ParticlePositions[p] = position;
        VertexAt(m_Vertices, m_Stride, i) = position;
    }
    if (m_Normals != nullptr) {
        RecalculateNormals();
        for (uint32_t i = 0; i < m_RenderVertexCount; ++i)
            VertexAt(m_Normals, m_Stride, i) = m_ParticleNormals[m_RenderToParticle[i]];
    }
    data->unlock();
    UpdateBounds();
}

void Cloth::SetUpColliders()
{
    if (m_KitCloth == nullptr)
        return;
    m_UniqueSpheres.clear();
    dynamic_array<uint32_t> capsulePairs(kMemLabelTempAlloc);
    auto indexOf = [this](int32_t id) {
        return static_cast<uint32_t>(std::find(m_UniqueSpheres.begin(), m_UniqueSpheres.end(), id) -
                                     m_UniqueSpheres.begin());
    };
    for (const ClothSphereColliderPair& pair : m_SphereColliders) {
        const bool first = LiveCollider<SphereCollider>(pair.first) != nullptr;
        const bool second = LiveCollider<SphereCollider>(pair.second) != nullptr;
        for (int32_t id : {pair.first, pair.second})
            if (LiveCollider<SphereCollider>(id) != nullptr && indexOf(id) == m_UniqueSpheres.size())
                m_UniqueSpheres.push_back(id);
        if (first && second && pair.first != pair.second) {
            capsulePairs.push_back(indexOf(pair.first));
            capsulePairs.push_back(indexOf(pair.second));
        }
    }
    uint32_t k = static_cast<uint32_t>(m_UniqueSpheres.size());
    for (int32_t id : m_CapsuleColliders)
        if (LiveCollider<CapsuleCollider>(id) != nullptr) {
            capsulePairs.push_back(k);
            capsulePairs.push_back(k + 1);
            k += 2;
        }
    UpdateColliders();
    m_KitCloth->setCollisionSpheres(reinterpret_cast<const physx::PxClothCollisionSphere*>(m_CollisionSpheres.data()),
                                    static_cast<uint32_t>(m_CollisionSpheres.size()));
    for (size_t i = 0; i + 1 < capsulePairs.size(); i += 2)
        m_KitCloth->addCollisionCapsule(capsulePairs[i], capsulePairs[i + 1]);
}

void Cloth::UpdateColliders()
{
    m_CollisionSpheres.clear();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr)
        return;
    const Matrix4x4f w = renderer->GetGameObject().GetTransform()->GetWorldToLocalMatrixWithoutScale();
    for (int32_t id : m_UniqueSpheres)
        if (const SphereCollider* sphere = LiveCollider<SphereCollider>(id)) {
            const Vector3f c = w.MultiplyPoint3(sphere->GetWorldCenter());
            m_CollisionSpheres.push_back(Vector4f(c.x, c.y, c.z, sphere->GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))));
        }
    for (int32_t id : m_CapsuleColliders)
        if (const CapsuleCollider* capsule = LiveCollider<CapsuleCollider>(id)) {
            const CapsuleCollider::Extents extents = capsule->GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
            Vector3f position;
            Quaternionf rotation;
            capsule->GetWorldTransform(position, rotation);
            Matrix4x4f frame;
            frame.SetTranslationRotation(position, rotation);
            const Matrix4x4f m = w * frame;
            for (float side : {0.5f, -0.5f}) {
                const Vector3f c = m.MultiplyPoint3(Vector3f(extents.cylinderLength * side, 0.0f, 0.0f));
                m_CollisionSpheres.push_back(Vector4f(c.x, c.y, c.z, extents.radius));
            }
        }
}

bool Cloth::CheckUnit(float& value) const
{
    if (value < 0.0f) {
        ErrorStringObject("value must be greater than or equal to 0", m_InstanceID);
        value = 0.0f;
        return false;
    }
    if (value > 1.0f) {
        ErrorStringObject("value must be smaller than or equal to 1", m_InstanceID);
        value = 1.0f;
        return false;
    }
    return true;
}

void Cloth::SetBendingStiffness(float value)
{
    CheckUnit(value);
    m_BendingStiffness = value;
    if (m_KitCloth != nullptr)
        SetStiffness(*m_KitCloth, PxClothFabricPhaseType::eBENDING, value);
}

void Cloth::SetStretchingStiffness(float value)
{
    // A stiffness of 0 would leave the cloth without stretch constraints: refused, the
    // previous value stays.
    if (value <= 0.0f) {
        ErrorStringObject("value must be greater than 0", m_InstanceID);
        value = m_StretchingStiffness;
    } else if (value > 1.0f) {
        ErrorStringObject("value must be smaller than or equal to 1", m_InstanceID);
        value = 1.0f;
    }
    m_StretchingStiffness = value;
    if (m_KitCloth != nullptr) {
        SetStiffness(*m_KitCloth, PxClothFabricPhaseType::eVERTICAL, value);
        SetStiffness(*m_KitCloth, PxClothFabricPhaseType::eHORIZONTAL, value);
    }
}

void Cloth::ApplyTethers()
{
    physx::PxClothTetherConfig config;
    config.stiffness = m_UseTethers && m_HasFixedParticles ? 1.0f : 0.0f;
    config.stretchLimit = 1.0f;
    m_KitCloth->setTetherConfig(config);
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    if (m_KitCloth != nullptr)
        ApplyTethers();
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setGravityDisabled(!value);
}

void Cloth::SetDamping(float value)
{
    CheckUnit(value);
    m_Damping = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setDampingCoefficient(physx::PxVec3(value, value, value));
}

void Cloth::SetInertiaScale(float value)
{
    m_InertiaScale = value;
    if (m_KitCloth != nullptr) {
        m_KitCloth->setLinearInertiaScale(physx::PxVec3(value, value, value));
        m_KitCloth->setAngularInertiaScale(physx::PxVec3(value, value, value));
    }
}

void Cloth::SetFriction(float value)
{
    CheckUnit(value);
    m_Friction = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setFrictionCoefficient(value);
}

void Cloth::SetCollisionMassScale(float value)
{
    if (value < 0.0f) {
        ErrorStringObject("value must be greater than or equal to 0", m_InstanceID);
        value = 0.0f;
    }
    m_CollisionMassScale = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setCollisionMassScale(value);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setClothFlag(physx::PxClothFlag::eSWEPT_CONTACT, value);
}

void Cloth::ApplyVirtualParticles()
{
    if (!m_UseVirtualParticles) {
        m_KitCloth->setVirtualParticles(0, nullptr, 0, nullptr);
        return;
    }
    dynamic_array<uint32_t> indices(kMemLabelTempAlloc);
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
        indices.push_back(m_Triangles[t]);
        indices.push_back(m_Triangles[t + 1]);
        indices.push_back(m_Triangles[t + 2]);
        indices.push_back(0);
    }
    const physx::PxVec3 weight(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    m_KitCloth->setVirtualParticles(static_cast<uint32_t>(indices.size() / 4), indices.data(), 1, &weight);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (m_KitCloth != nullptr)
        ApplyVirtualParticles();
}

void Cloth::SetSolverFrequency(float value)
{
    if (!(value >= 1.0f)) {
        ErrorStringObject("value must be greater than or equal to 1", m_InstanceID);
        value = 1.0f;
    }
    m_SolverFrequency = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setSolverFrequency(value);
}

void Cloth::SetSleepThreshold(float value)
{
    if (value < 0.0f) {
        ErrorStringObject("value must be greater than or equal to 0", m_InstanceID);
        value = 0.0f;
    }
    m_SleepThreshold = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setSleepLinearVelocity(value);
}

void Cloth::ApplyParameters()
{
    if (m_KitCloth == nullptr)
        return;
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetInertiaScale(m_InertiaScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

void PhysicsManager::StepCloth()
{
    physx::PxScene* scene = GetClothScene();
    if (scene == nullptr)
        return;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &m_ClothRenderers);
    // Only renderers that still carry a cloth have written vertices to upload.
    m_ClothRenderers.erase(
        std::remove_if(m_ClothRenderers.begin(), m_ClothRenderers.end(),
                       [](SkinnedMeshRenderer* r) { return r == nullptr || r->GetCloth() == nullptr; }),
        m_ClothRenderers.end());
    if (scene->getNbCloths() == 0) {
        ReleaseClothScene();
    } else {
        const TimeManager* time = GetTimeManagerPtr();
        const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
        if (IsPlayerRunning() && dt > 0.0f)
            SimulateAndWait(*scene, dt, GetCompletionTask(1));
        else
            scene->fetchResults(true);
        const uint32_t count = scene->getNbCloths();
        physx::PxCloth* onStack[248];
        dynamic_array<physx::PxCloth*> allocated(kMemLabelTempAlloc);
        physx::PxCloth** cloths = onStack;
        if (count > 248) {
            allocated.resize(count);
            cloths = allocated.data();
        }
        const uint32_t got = scene->getCloths(cloths, count);
        for (uint32_t i = 0; i < got; ++i)
            if (Cloth* cloth = static_cast<Cloth*>(cloths[i]->userData))
                cloth->ReadBack();
    }
    SkinnedMeshRenderer::UploadClothResults(m_ClothRenderers);
    dynamic_array<SkinnedMeshRenderer*>(kMemLabelPhysics).swap(m_ClothRenderers);
}
