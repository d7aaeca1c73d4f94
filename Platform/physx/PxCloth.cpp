#include "Platform/physx/PxCloth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "Platform/physx/PxKitInternal.h"

namespace physx {

namespace {

struct DistanceConstraint
{
    uint32_t a;
    uint32_t b;
    float rest;
};

struct Tether
{
    uint32_t particle;
    uint32_t anchor;
    float rest;
};

PxVec3 Lerp(const PxVec3& a, const PxVec3& b, float t)
{
    return a + (b - a) * t;
}

const PxVec3& PointAt(const PxClothMeshDesc::Data& data, uint32_t i)
{
    return *reinterpret_cast<const PxVec3*>(static_cast<const uint8_t*>(data.data) +
                                            static_cast<size_t>(i) * data.stride);
}

float InvMassAt(const PxClothMeshDesc& description, uint32_t i)
{
    if (description.invMasses.data == nullptr)
        return 1.0f;
    return *reinterpret_cast<const float*>(static_cast<const uint8_t*>(description.invMasses.data) +
                                           static_cast<size_t>(i) * description.invMasses.stride);
}

uint32_t IndexAt(const PxClothMeshDesc& description, uint32_t triangle, int corner)
{
    const uint8_t* base = static_cast<const uint8_t*>(description.triangles.data) +
                          static_cast<size_t>(triangle) * description.triangles.stride;
    if ((description.flags & PxClothMeshDesc::e16_BIT_INDICES) != 0)
        return reinterpret_cast<const uint16_t*>(base)[corner];
    return reinterpret_cast<const uint32_t*>(base)[corner];
}

// Pushes p out of the sphere (centre, radius); true when it was inside.
bool PushOut(PxVec3& p, const PxVec3& centre, float radius, PxVec3& normal)
{
    const PxVec3 d = p - centre;
    const float length = d.magnitude();
    if (length >= radius)
        return false;
    normal = length > 1e-9f ? d * (1.0f / length) : PxVec3(0.0f, 1.0f, 0.0f);
    p = centre + normal * radius;
    return true;
}

} // namespace

struct PxClothFabricImpl : PxKitObject
{
    PxClothFabric handle{this};
    uint32_t particleCount = 0;
    PxKitVector<DistanceConstraint> phases[PxClothFabricPhaseType::eCOUNT];
    PxKitVector<Tether> tethers;
};

struct PxClothImpl : PxKitObject
{
    PxCloth handle{this};
    PxClothFabricImpl* fabric = nullptr;
    PxKitVector<PxClothParticle> current;
    PxKitVector<PxClothParticle> previous;
    PxTransform pose;
    PxTransform target;
    bool hasTarget = false;
    PxKitVector<PxClothParticleMotionConstraint> motion;
    PxKitVector<PxClothParticleSeparationConstraint> separation;
    PxKitVector<PxClothCollisionSphere> spheres;
    PxKitVector<uint32_t> capsules; // pairs of sphere indices
    PxClothStretchConfig stretch[PxClothFabricPhaseType::eCOUNT];
    PxClothTetherConfig tether;
    bool gravityDisabled = false;
    PxVec3 damping;
    PxVec3 linearInertia = PxVec3(1.0f, 1.0f, 1.0f);
    PxVec3 angularInertia = PxVec3(1.0f, 1.0f, 1.0f);
    float friction = 0.0f;
    float collisionMassScale = 0.0f;
    uint16_t flags = 0;
    float solverFrequency = 60.0f;
    float sleepVelocity = 0.0f;
    PxKitVector<uint32_t> virtualIndices; // four per virtual particle
    PxKitVector<PxVec3> virtualWeights;
    PxScene* scene = nullptr;
    bool locked = false;
    PxClothParticleData data;

    void FollowTarget();
    void Integrate(const PxVec3& gravity, float h);
    void SolveDistances(const PxKitVector<DistanceConstraint>& constraints, float stiffness);
    void SolveTethers();
    void SolveMotionAndSeparation();
    void Collide();
};

bool PxClothMeshDesc::isValid() const
{
    return points.data != nullptr && points.count > 0 && points.stride >= sizeof(PxVec3) &&
           (triangles.count == 0 || (triangles.data != nullptr && triangles.stride > 0)) &&
           (invMasses.data == nullptr || invMasses.count == points.count);
}

uint32_t PxClothFabric::getNbParticles() const
{
    return m_Impl->particleCount;
}

uint32_t PxClothFabric::getNbConstraints(PxClothFabricPhaseType::Enum phase) const
{
    return phase < PxClothFabricPhaseType::eCOUNT ? static_cast<uint32_t>(m_Impl->phases[phase].size()) : 0;
}

uint32_t PxClothFabric::getNbTethers() const
{
    return static_cast<uint32_t>(m_Impl->tethers.size());
}

void PxClothFabric::release()
{
    delete m_Impl;
}

PxClothFabric* PxClothFabricCreate(PxPhysics&, const PxClothMeshDesc& description, const PxVec3& gravityDir,
                                   bool useGeodesicTether)
{
    if (!description.isValid())
        return nullptr;
    const uint32_t n = description.points.count;
    for (uint32_t t = 0; t < description.triangles.count; ++t)
        for (int c = 0; c < 3; ++c)
            if (IndexAt(description, t, c) >= n)
                return nullptr;
    auto* fabric = new PxClothFabricImpl();
    fabric->particleCount = n;
    const float gravityLength = gravityDir.magnitude();
    const PxVec3 down = gravityLength > 0.0f ? gravityDir * (1.0f / gravityLength) : PxVec3();

    // Edges (lower index first) with the third corner of each triangle that has them.
    struct Edge
    {
        uint32_t a, b, opposite;
    };
    PxKitVector<Edge> edges;
    for (uint32_t t = 0; t < description.triangles.count; ++t) {
        const uint32_t corners[3] = {IndexAt(description, t, 0), IndexAt(description, t, 1),
                                     IndexAt(description, t, 2)};
        for (int c = 0; c < 3; ++c) {
            const uint32_t a = corners[c], b = corners[(c + 1) % 3];
            edges.push_back(Edge{std::min(a, b), std::max(a, b), corners[(c + 2) % 3]});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& x, const Edge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    PxKitVector<PxKitVector<std::pair<uint32_t, float>>> neighbours(n);
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j].a == edges[i].a && edges[j].b == edges[i].b)
            ++j;
        const Edge& e = edges[i];
        if (e.a != e.b) {
            const PxVec3 d = PointAt(description.points, e.b) - PointAt(description.points, e.a);
            const float rest = d.magnitude();
            const bool vertical = rest > 0.0f && std::fabs(d.dot(down)) > 0.5f * rest;
            fabric->phases[vertical ? PxClothFabricPhaseType::eVERTICAL : PxClothFabricPhaseType::eHORIZONTAL]
                .push_back(DistanceConstraint{e.a, e.b, rest});
            neighbours[e.a].push_back({e.b, rest});
            neighbours[e.b].push_back({e.a, rest});
            // Bending: the corners across every pair of triangles sharing the edge.
            for (size_t k = i; k < j; ++k)
                for (size_t m = k + 1; m < j; ++m) {
                    const uint32_t c = edges[k].opposite, o = edges[m].opposite;
                    if (c != o)
                        fabric->phases[PxClothFabricPhaseType::eBENDING].push_back(DistanceConstraint{
                            c, o, (PointAt(description.points, c) - PointAt(description.points, o)).magnitude()});
                }
        }
        i = j;
    }

    // Tethers from each free particle to its nearest fixed one.
    const float kFar = std::numeric_limits<float>::max();
    PxKitVector<float> distance(n, kFar);
    PxKitVector<uint32_t> anchor(n, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < n; ++i)
        if (InvMassAt(description, i) <= 0.0f) {
            distance[i] = 0.0f;
            anchor[i] = i;
        }
    if (useGeodesicTether) {
        typedef std::pair<float, uint32_t> Entry;
        std::priority_queue<Entry, PxKitVector<Entry>, std::greater<Entry>> open;
        for (uint32_t i = 0; i < n; ++i)
            if (anchor[i] == i)
                open.push({0.0f, i});
        while (!open.empty()) {
            const Entry top = open.top();
            open.pop();
            if (top.first > distance[top.second])
                continue;
            for (const std::pair<uint32_t, float>& next : neighbours[top.second]) {
                const float through = top.first + next.second;
                if (through < distance[next.first]) {
                    distance[next.first] = through;
                    anchor[next.first] = anchor[top.second];
                    open.push({through, next.first});
                }
            }
        }
    } else {
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t f = 0; f < n; ++f)
                if (InvMassAt(description, f) <= 0.0f) {
                    const float d = (PointAt(description.points, i) - PointAt(description.points, f)).magnitude();
                    if (d < distance[i]) {
                        distance[i] = d;
                        anchor[i] = f;
                    }
                }
    }
    for (uint32_t i = 0; i < n; ++i)
        if (anchor[i] != 0xFFFFFFFFu && anchor[i] != i)
            fabric->tethers.push_back(Tether{i, anchor[i], distance[i]});
    return &fabric->handle;
}

void PxClothParticleData::unlock()
{
    if (owner != nullptr)
        owner->locked = false;
}

PxCloth* PxCreateCloth(PxPhysics&, const PxTransform& globalPose, PxClothFabric& fabric,
                       const PxClothParticle* particles, uint16_t flags)
{
    if (particles == nullptr)
        return nullptr;
    auto* cloth = new PxClothImpl();
    cloth->fabric = fabric.impl();
    cloth->current.assign(particles, particles + fabric.getNbParticles());
    cloth->previous = cloth->current;
    cloth->pose = globalPose;
    cloth->flags = flags;
    cloth->data.owner = cloth;
    return &cloth->handle;
}

uint32_t PxCloth::getNbParticles() const
{
    return static_cast<uint32_t>(m_Impl->current.size());
}

PxClothParticleData* PxCloth::lockParticleData()
{
    if (m_Impl->locked)
        return nullptr;
    m_Impl->locked = true;
    m_Impl->data.particles = m_Impl->current.data();
    m_Impl->data.previousParticles = m_Impl->previous.data();
    return &m_Impl->data;
}

void PxCloth::setParticles(const PxClothParticle* current, const PxClothParticle* previous)
{
    if (current != nullptr)
        std::copy(current, current + m_Impl->current.size(), m_Impl->current.begin());
    if (previous != nullptr)
        std::copy(previous, previous + m_Impl->previous.size(), m_Impl->previous.begin());
    else if (current != nullptr)
        m_Impl->previous = m_Impl->current;
}

void PxCloth::setGlobalPose(const PxTransform& pose)
{
    m_Impl->pose = pose;
    m_Impl->hasTarget = false;
}

PxTransform PxCloth::getGlobalPose() const
{
    return m_Impl->pose;
}

void PxCloth::setTargetPose(const PxTransform& pose)
{
    m_Impl->target = pose;
    m_Impl->hasTarget = true;
}

void PxCloth::clearInterpolation()
{
    m_Impl->previous = m_Impl->current;
}

void PxCloth::setMotionConstraints(const PxClothParticleMotionConstraint* constraints)
{
    if (constraints == nullptr)
        m_Impl->motion.clear();
    else
        m_Impl->motion.assign(constraints, constraints + m_Impl->current.size());
}

uint32_t PxCloth::getNbMotionConstraints() const
{
    return static_cast<uint32_t>(m_Impl->motion.size());
}

bool PxCloth::getMotionConstraints(PxClothParticleMotionConstraint* out) const
{
    if (m_Impl->motion.empty() || out == nullptr)
        return false;
    std::copy(m_Impl->motion.begin(), m_Impl->motion.end(), out);
    return true;
}

void PxCloth::setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints)
{
    if (constraints == nullptr)
        m_Impl->separation.clear();
    else
        m_Impl->separation.assign(constraints, constraints + m_Impl->current.size());
}

uint32_t PxCloth::getNbSeparationConstraints() const
{
    return static_cast<uint32_t>(m_Impl->separation.size());
}

void PxCloth::setCollisionSpheres(const PxClothCollisionSphere* spheres, uint32_t count)
{
    m_Impl->spheres.assign(spheres, spheres + (spheres != nullptr ? count : 0));
    PxKitVector<uint32_t>& capsules = m_Impl->capsules;
    size_t kept = 0;
    for (size_t i = 0; i + 1 < capsules.size(); i += 2)
        if (capsules[i] < m_Impl->spheres.size() && capsules[i + 1] < m_Impl->spheres.size()) {
            capsules[kept++] = capsules[i];
            capsules[kept++] = capsules[i + 1];
        }
    capsules.resize(kept);
}

uint32_t PxCloth::getNbCollisionSpheres() const
{
    return static_cast<uint32_t>(m_Impl->spheres.size());
}

void PxCloth::getCollisionSpheres(PxClothCollisionSphere* out) const
{
    std::copy(m_Impl->spheres.begin(), m_Impl->spheres.end(), out);
}

void PxCloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    if (first >= m_Impl->spheres.size() || second >= m_Impl->spheres.size())
        return;
    m_Impl->capsules.push_back(first);
    m_Impl->capsules.push_back(second);
}

uint32_t PxCloth::getNbCollisionCapsules() const
{
    return static_cast<uint32_t>(m_Impl->capsules.size() / 2);
}

void PxCloth::setStretchConfig(PxClothFabricPhaseType::Enum phase, const PxClothStretchConfig& config)
{
    if (phase < PxClothFabricPhaseType::eCOUNT)
        m_Impl->stretch[phase] = config;
}

PxClothStretchConfig PxCloth::getStretchConfig(PxClothFabricPhaseType::Enum phase) const
{
    return phase < PxClothFabricPhaseType::eCOUNT ? m_Impl->stretch[phase] : PxClothStretchConfig();
}

void PxCloth::setTetherConfig(const PxClothTetherConfig& config)
{
    m_Impl->tether = config;
}

PxClothTetherConfig PxCloth::getTetherConfig() const
{
    return m_Impl->tether;
}

void PxCloth::setGravityDisabled(bool disabled)
{
    m_Impl->gravityDisabled = disabled;
}

bool PxCloth::isGravityDisabled() const
{
    return m_Impl->gravityDisabled;
}

void PxCloth::setDampingCoefficient(const PxVec3& damping)
{
    m_Impl->damping = damping;
}

PxVec3 PxCloth::getDampingCoefficient() const
{
    return m_Impl->damping;
}

void PxCloth::setLinearInertiaScale(const PxVec3& scale)
{
    m_Impl->linearInertia = scale;
}

void PxCloth::setAngularInertiaScale(const PxVec3& scale)
{
    m_Impl->angularInertia = scale;
}

PxVec3 PxCloth::getLinearInertiaScale() const
{
    return m_Impl->linearInertia;
}

void PxCloth::setFrictionCoefficient(float friction)
{
    m_Impl->friction = friction;
}

float PxCloth::getFrictionCoefficient() const
{
    return m_Impl->friction;
}

void PxCloth::setCollisionMassScale(float scale)
{
    m_Impl->collisionMassScale = scale;
}

float PxCloth::getCollisionMassScale() const
{
    return m_Impl->collisionMassScale;
}

void PxCloth::setClothFlag(PxClothFlag::Enum flag, bool value)
{
    m_Impl->flags = value ? static_cast<uint16_t>(m_Impl->flags | flag) : static_cast<uint16_t>(m_Impl->flags & ~flag);
}

uint16_t PxCloth::getClothFlags() const
{
    return m_Impl->flags;
}

void PxCloth::setSolverFrequency(float frequency)
{
    m_Impl->solverFrequency = frequency;
}

float PxCloth::getSolverFrequency() const
{
    return m_Impl->solverFrequency;
}

void PxCloth::setSleepLinearVelocity(float threshold)
{
    m_Impl->sleepVelocity = threshold;
}

float PxCloth::getSleepLinearVelocity() const
{
    return m_Impl->sleepVelocity;
}

void PxCloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const PxVec3* weights)
{
    m_Impl->virtualIndices.clear();
    m_Impl->virtualWeights.assign(weights, weights + (weights != nullptr ? weightCount : 0));
    if (indices == nullptr)
        return;
    const uint32_t particles = getNbParticles();
    for (uint32_t v = 0; v < count; ++v) {
        const uint32_t* entry = indices + static_cast<size_t>(v) * 4;
        if (entry[0] < particles && entry[1] < particles && entry[2] < particles && entry[3] < weightCount)
            m_Impl->virtualIndices.insert(m_Impl->virtualIndices.end(), entry, entry + 4);
    }
}

uint32_t PxCloth::getNbVirtualParticles() const
{
    return static_cast<uint32_t>(m_Impl->virtualIndices.size() / 4);
}

PxBounds3 PxCloth::getWorldBounds(float inflation) const
{
    PxBounds3 bounds;
    if (m_Impl->current.empty()) {
        bounds.minimum = bounds.maximum = m_Impl->pose.p;
        return bounds;
    }
    const float big = std::numeric_limits<float>::max();
    PxVec3 lo(big, big, big), hi(-big, -big, -big);
    for (const PxClothParticle& particle : m_Impl->current) {
        const PxVec3 p = m_Impl->pose.transform(particle.pos);
        lo = PxVec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = PxVec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const PxVec3 centre = (lo + hi) * 0.5f;
    const PxVec3 extent = (hi - lo) * (0.5f * inflation);
    bounds.minimum = centre - extent;
    bounds.maximum = centre + extent;
    return bounds;
}

PxScene* PxCloth::getScene() const
{
    return m_Impl->scene;
}

void PxCloth::release()
{
    if (m_Impl->scene != nullptr)
        m_Impl->scene->removeCloth(*this);
    delete m_Impl;
}

void PxClothAttachToScene(PxCloth& cloth, PxScene* scene)
{
    cloth.impl()->scene = scene;
}

void PxClothDetachFromScene(PxCloth& cloth)
{
    cloth.impl()->scene = nullptr;
}

void PxClothImpl::FollowTarget()
{
    if (!hasTarget)
        return;
    // Where each particle would be in the new frame to keep its world position; the inertia
    // scale decides how far it goes there (0: it moves rigidly with the frame).
    const PxTransform toNew = target.getInverse().transform(pose);
    const float inertia = linearInertia.x;
    // Fixed particles keep their place in the cloth's frame.
    for (PxKitVector<PxClothParticle>* list : {&current, &previous})
        for (PxClothParticle& particle : *list)
            if (particle.invWeight > 0.0f)
                particle.pos = Lerp(particle.pos, toNew.transform(particle.pos), inertia);
    pose = target;
    hasTarget = false;
}

void PxClothImpl::Integrate(const PxVec3& gravity, float h)
{
    for (size_t i = 0; i < current.size(); ++i) {
        PxClothParticle& p = current[i];
        PxClothParticle& q = previous[i];
        if (p.invWeight <= 0.0f) {
            q.pos = p.pos;
            continue;
        }
        const PxVec3 v = p.pos - q.pos;
        const PxVec3 kept(v.x * (1.0f - damping.x), v.y * (1.0f - damping.y), v.z * (1.0f - damping.z));
        q.pos = p.pos;
        p.pos += kept + gravity * (h * h);
    }
}

void PxClothImpl::SolveDistances(const PxKitVector<DistanceConstraint>& constraints, float stiffness)
{
    if (stiffness <= 0.0f)
        return;
    for (const DistanceConstraint& c : constraints) {
        PxClothParticle& a = current[c.a];
        PxClothParticle& b = current[c.b];
        const float w = a.invWeight + b.invWeight;
        if (w <= 0.0f)
            continue;
        const PxVec3 d = b.pos - a.pos;
        const float length = d.magnitude();
        if (length <= 1e-9f)
            continue;
        const PxVec3 correction = d * (stiffness * (length - c.rest) / (length * w));
        a.pos += correction * a.invWeight;
        b.pos += correction * -b.invWeight;
    }
}

void PxClothImpl::SolveTethers()
{
    if (tether.stiffness <= 0.0f)
        return;
    for (const Tether& t : fabric->tethers) {
        PxClothParticle& p = current[t.particle];
        if (p.invWeight <= 0.0f)
            continue;
        const PxVec3 d = p.pos - current[t.anchor].pos;
        const float length = d.magnitude();
        const float limit = t.rest * tether.stretchLimit;
        if (length > limit && length > 1e-9f)
            p.pos += d * (-tether.stiffness * (length - limit) / length);
    }
}

void PxClothImpl::SolveMotionAndSeparation()
{
    for (size_t i = 0; i < current.size() && i < motion.size(); ++i) {
        PxClothParticle& p = current[i];
        if (p.invWeight <= 0.0f)
            continue;
        const PxVec3 d = p.pos - motion[i].pos;
        const float length = d.magnitude();
        if (motion[i].radius <= 0.0f)
            p.pos = motion[i].pos;
        else if (length > motion[i].radius)
            p.pos = motion[i].pos + d * (motion[i].radius / length);
    }
    for (size_t i = 0; i < current.size() && i < separation.size(); ++i) {
        PxVec3 normal;
        if (current[i].invWeight > 0.0f)
            PushOut(current[i].pos, separation[i].pos, separation[i].radius, normal);
    }
}

void PxClothImpl::Collide()
{
    if (spheres.empty())
        return;
    // The nearest surface point of every sphere and tapered capsule; friction takes the
    // sliding part of the particle's motion.
    auto collide = [this](PxVec3& p, const PxVec3& before) {
        bool hit = false;
        PxVec3 normal;
        for (const PxClothCollisionSphere& s : spheres)
            hit |= PushOut(p, s.pos, s.radius, normal);
        for (size_t c = 0; c + 1 < capsules.size(); c += 2) {
            const PxClothCollisionSphere& a = spheres[capsules[c]];
            const PxClothCollisionSphere& b = spheres[capsules[c + 1]];
            const PxVec3 axis = b.pos - a.pos;
            const float axisLength2 = axis.dot(axis);
            const float t = axisLength2 > 0.0f ? std::clamp((p - a.pos).dot(axis) / axisLength2, 0.0f, 1.0f) : 0.0f;
            hit |= PushOut(p, a.pos + axis * t, a.radius + (b.radius - a.radius) * t, normal);
        }
        if (hit && friction > 0.0f) {
            const PxVec3 moved = p - before;
            const PxVec3 sliding = moved - normal * moved.dot(normal);
            p += sliding * -std::min(friction, 1.0f);
        }
        return hit;
    };
    for (size_t i = 0; i < current.size(); ++i)
        if (current[i].invWeight > 0.0f)
            collide(current[i].pos, previous[i].pos);
    for (size_t v = 0; v + 3 < virtualIndices.size(); v += 4) {
        const PxVec3& w = virtualWeights[virtualIndices[v + 3]];
        PxClothParticle* corners[3] = {&current[virtualIndices[v]], &current[virtualIndices[v + 1]],
                                       &current[virtualIndices[v + 2]]};
        const PxVec3 point = corners[0]->pos * w.x + corners[1]->pos * w.y + corners[2]->pos * w.z;
        PxVec3 moved = point;
        if (!collide(moved, point))
            continue;
        const float sum = w.x * w.x + w.y * w.y + w.z * w.z;
        if (sum <= 0.0f)
            continue;
        const PxVec3 correction = (moved - point) * (1.0f / sum);
        const float weights[3] = {w.x, w.y, w.z};
        for (int k = 0; k < 3; ++k)
            if (corners[k]->invWeight > 0.0f)
                corners[k]->pos += correction * weights[k];
    }
}

void PxClothSimulate(PxCloth& cloth, float dt, const PxVec3& gravity)
{
    PxClothImpl& c = *cloth.impl();
    if (!(dt > 0.0f) || c.locked)
        return;
    c.FollowTarget();
    const int iterations = std::clamp(static_cast<int>(std::ceil(dt * c.solverFrequency)), 1, 200);
    const float h = dt / static_cast<float>(iterations);
    const PxVec3 localGravity = c.gravityDisabled ? PxVec3() : c.pose.q.rotateInv(gravity);
    for (int i = 0; i < iterations; ++i) {
        c.Integrate(localGravity, h);
        for (int phase = 0; phase < PxClothFabricPhaseType::eCOUNT; ++phase)
            c.SolveDistances(c.fabric->phases[phase], c.stretch[phase].stiffness);
        c.SolveTethers();
        c.SolveMotionAndSeparation();
        c.Collide();
    }
}

} // namespace physx
