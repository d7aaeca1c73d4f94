// The kit's cloth: a position-based solver of particles with inverse weights in the cloth's
// own frame (its global pose), held together by the stretch phases of a fabric (vertical,
// horizontal and bending distance constraints, and tethers to the fixed particles), kept
// near an animated target by motion constraints (a sphere per particle), out of
// separation spheres, and out of collision spheres and tapered capsules. A cloth steps in
// the scene it was added to, after the scene's rigid bodies.
#pragma once

#include <cstdint>

#include "Platform/physx/PxMath.h"

namespace physx {

class PxPhysics;
class PxScene;
struct PxClothImpl;
struct PxClothFabricImpl;

struct PxClothParticle
{
    PxVec3 pos;
    float invWeight = 0.0f;
    PxClothParticle() = default;
    PxClothParticle(const PxVec3& position, float inverseWeight) : pos(position), invWeight(inverseWeight) {}
};

// A sphere a particle must stay within (motion) or outside of (separation).
struct PxClothParticleMotionConstraint
{
    PxVec3 pos;
    float radius = 0.0f;
};
typedef PxClothParticleMotionConstraint PxClothParticleSeparationConstraint;

struct PxClothCollisionSphere
{
    PxVec3 pos;
    float radius = 0.0f;
};

// Strided arrays of the cloth mesh: points, inverse masses and triangles (16-bit indices
// with PxMeshFlag::e16_BIT_INDICES).
struct PxClothMeshDesc
{
    struct Data
    {
        const void* data = nullptr;
        uint32_t stride = 0;
        uint32_t count = 0;
    };
    Data points;
    Data invMasses;
    Data triangles;
    uint16_t flags = 0;
    enum : uint16_t
    {
        e16_BIT_INDICES = 1 << 1
    };
    bool isValid() const;
};

struct PxClothFabricPhaseType
{
    enum Enum
    {
        eVERTICAL = 0,
        eHORIZONTAL = 1,
        eBENDING = 2,
        eSHEARING = 3,
        eCOUNT = 4
    };
};

struct PxClothStretchConfig
{
    float stiffness = 1.0f;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};

struct PxClothTetherConfig
{
    float stiffness = 1.0f;
    float stretchLimit = 1.0f;
};

struct PxClothFlag
{
    enum Enum : uint16_t
    {
        eSWEPT_CONTACT = 1 << 2
    };
};

struct PxBounds3
{
    PxVec3 minimum;
    PxVec3 maximum;
};

// The constraints of a cloth mesh: distance constraints along the edges (vertical or
// horizontal by their angle to gravity), bending constraints across shared edges, and a
// tether from each free particle to its nearest fixed particle (geodesic: along the edges).
class PxClothFabric
{
public:
    uint32_t getNbParticles() const;
    uint32_t getNbConstraints(PxClothFabricPhaseType::Enum phase) const;
    uint32_t getNbTethers() const;
    void release();

    explicit PxClothFabric(PxClothFabricImpl* impl) : m_Impl(impl) {}
    PxClothFabricImpl* impl() const { return m_Impl; }

private:
    PxClothFabricImpl* m_Impl;
};

// Null for an invalid description (no points, bad indices).
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& description, const PxVec3& gravityDir,
                                   bool useGeodesicTether = true);

// The particle data of a locked cloth: current and previous positions.
class PxClothParticleData
{
public:
    PxClothParticle* particles = nullptr;
    PxClothParticle* previousParticles = nullptr;
    void unlock();
    PxClothImpl* owner = nullptr;
};

class PxCloth
{
public:
    uint32_t getNbParticles() const;
    // Null while the cloth is locked already.
    PxClothParticleData* lockParticleData();
    // Both arrays hold getNbParticles entries; previous may be null (then = current).
    void setParticles(const PxClothParticle* current, const PxClothParticle* previous);
    void setGlobalPose(const PxTransform& pose);
    PxTransform getGlobalPose() const;
    // The pose the cloth moves to over the next step (inertia scale decides how much the
    // particles follow).
    void setTargetPose(const PxTransform& pose);
    // The next step starts without motion carried over from a pose change.
    void clearInterpolation();

    // One per particle, or null to clear.
    void setMotionConstraints(const PxClothParticleMotionConstraint* constraints);
    uint32_t getNbMotionConstraints() const;
    bool getMotionConstraints(PxClothParticleMotionConstraint* out) const;
    void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints);
    uint32_t getNbSeparationConstraints() const;

    // Replaces the spheres; capsules whose spheres are gone are dropped.
    void setCollisionSpheres(const PxClothCollisionSphere* spheres, uint32_t count);
    uint32_t getNbCollisionSpheres() const;
    void getCollisionSpheres(PxClothCollisionSphere* out) const;
    // A tapered capsule between two spheres.
    void addCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t getNbCollisionCapsules() const;

    void setStretchConfig(PxClothFabricPhaseType::Enum phase, const PxClothStretchConfig& config);
    PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum phase) const;
    void setTetherConfig(const PxClothTetherConfig& config);
    PxClothTetherConfig getTetherConfig() const;
    void setGravityDisabled(bool disabled);
    bool isGravityDisabled() const;
    void setDampingCoefficient(const PxVec3& damping);
    PxVec3 getDampingCoefficient() const;
    void setLinearInertiaScale(const PxVec3& scale);
    void setAngularInertiaScale(const PxVec3& scale);
    PxVec3 getLinearInertiaScale() const;
    void setFrictionCoefficient(float friction);
    float getFrictionCoefficient() const;
    void setCollisionMassScale(float scale);
    float getCollisionMassScale() const;
    void setClothFlag(PxClothFlag::Enum flag, bool value);
    uint16_t getClothFlags() const;
    void setSolverFrequency(float frequency);
    float getSolverFrequency() const;
    void setSleepLinearVelocity(float threshold);
    float getSleepLinearVelocity() const;
    // Virtual particles: four indices each (three particles and a weight-table entry).
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const PxVec3* weights);
    uint32_t getNbVirtualParticles() const;

    // The world bounds of the particles, grown by the inflation factor about the centre.
    PxBounds3 getWorldBounds(float inflation = 1.01f) const;
    PxScene* getScene() const;
    // Leaves its scene and frees the cloth (the fabric stays).
    void release();

    void* userData = nullptr;
    explicit PxCloth(PxClothImpl* impl) : m_Impl(impl) {}
    PxClothImpl* impl() const { return m_Impl; }

private:
    PxClothImpl* m_Impl;
};

// Null without a fabric or with a particle count other than the fabric's.
PxCloth* PxCreateCloth(PxPhysics& physics, const PxTransform& globalPose, PxClothFabric& fabric,
                       const PxClothParticle* particles, uint16_t flags);

// Kit-internal: one step of the cloth in its scene.
void PxClothSimulate(PxCloth& cloth, float dt, const PxVec3& gravity);
void PxClothDetachFromScene(PxCloth& cloth);
void PxClothAttachToScene(PxCloth& cloth, PxScene* scene);

} // namespace physx
