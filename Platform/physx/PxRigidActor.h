// The kit's actors (static and dynamic rigid actors), their shapes with geometry, filter
// data and flags, materials with combine modes, and joints that break above an impulse.
#pragma once

#include <cstdint>

#include "Platform/physx/PxScene.h"

class btRigidBody;
class btTypedConstraint;

namespace physx {

struct PxActorImpl;
struct PxShapeImpl;

struct PxActorType
{
    enum Enum
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1
    };
};

struct PxCombineMode
{
    enum Enum
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3
    };
};

struct PxMaterialFlag
{
    enum Enum : uint16_t
    {
        eDISABLE_FRICTION = 1 << 0,
        eDISABLE_STRONG_FRICTION = 1 << 1
    };
};

class PxMaterial
{
public:
    void setDynamicFriction(float value) { m_DynamicFriction = value; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    void setStaticFriction(float value) { m_StaticFriction = value; }
    float getStaticFriction() const { return m_StaticFriction; }
    void setRestitution(float value) { m_Restitution = value; }
    float getRestitution() const { return m_Restitution; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) { m_FrictionCombine = mode; }
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) { m_RestitutionCombine = mode; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }
    void setFlag(PxMaterialFlag::Enum flag, bool value)
    {
        m_Flags = value ? static_cast<uint16_t>(m_Flags | flag) : static_cast<uint16_t>(m_Flags & ~flag);
    }
    uint16_t getFlags() const { return m_Flags; }
    void release();

    PxMaterial(PxPhysics& physics, float staticFriction, float dynamicFriction, float restitution)
        : m_Physics(&physics), m_DynamicFriction(dynamicFriction), m_StaticFriction(staticFriction),
          m_Restitution(restitution)
    {
    }
    void* userData = nullptr;

private:
    PxPhysics* m_Physics;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Restitution;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
    uint16_t m_Flags = 0;
};

// Combines two materials' values by the higher of their two modes.
float PxCombineMaterialValues(float a, PxCombineMode::Enum modeA, float b, PxCombineMode::Enum modeB);

struct PxGeometryType
{
    enum Enum
    {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eINVALID = -1
    };
};

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return m_Type; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : m_Type(type) {}
    PxGeometryType::Enum m_Type;
};

class PxBoxGeometry : public PxGeometry
{
public:
    PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX) {}
    explicit PxBoxGeometry(const PxVec3& half) : PxGeometry(PxGeometryType::eBOX), halfExtents(half) {}
    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    explicit PxSphereGeometry(float r = 0.0f) : PxGeometry(PxGeometryType::eSPHERE), radius(r) {}
    float radius;
};

// A capsule along the shape's local X axis.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry(float r = 0.0f, float half = 0.0f)
        : PxGeometry(PxGeometryType::eCAPSULE), radius(r), halfHeight(half)
    {
    }
    float radius;
    float halfHeight;
};

class PxTriangleMesh;

// Triangles (three indices each) over vertices, scaled; the kit keeps its own copy. With a
// cooked triangle mesh its triangles are used instead (and its source indices reported).
class PxTriangleMeshGeometry : public PxGeometry
{
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH) {}
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh, const PxVec3& s = PxVec3(1.0f, 1.0f, 1.0f))
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(s), triangleMesh(mesh)
    {
    }
    const PxVec3* vertices = nullptr;
    uint32_t vertexCount = 0;
    const uint32_t* indices = nullptr;
    uint32_t triangleCount = 0;
    PxVec3 scale = PxVec3(1.0f, 1.0f, 1.0f);
    PxTriangleMesh* triangleMesh = nullptr;
};

struct PxShapeFlag
{
    enum Enum : uint8_t
    {
        eSIMULATION_SHAPE = 1 << 0,
        eSCENE_QUERY_SHAPE = 1 << 1,
        eTRIGGER_SHAPE = 1 << 2
    };
};

class PxShape
{
public:
    PxRigidActor* getActor() const;
    void setSimulationFilterData(const PxFilterData& data);
    PxFilterData getSimulationFilterData() const;
    void setQueryFilterData(const PxFilterData& data);
    PxFilterData getQueryFilterData() const;
    PxGeometryType::Enum getGeometryType() const;
    bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const;
    bool getBoxGeometry(PxBoxGeometry& geometry) const;
    bool getSphereGeometry(PxSphereGeometry& geometry) const;
    // The cooked triangle mesh (null when the shape was made from raw triangles).
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const;
    // Same geometry type only.
    void setGeometry(const PxGeometry& geometry);
    void setFlag(PxShapeFlag::Enum flag, bool value);
    uint8_t getFlags() const;
    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const;
    void setContactOffset(float offset);
    float getContactOffset() const;
    PxMaterial* getMaterial() const;
    void setMaterial(PxMaterial& material);
    // Detaches from its actor (a touching pair is then reported lost as removed) and frees.
    void release();

    void* userData = nullptr;
    explicit PxShape(PxShapeImpl* impl) : m_Impl(impl) {}
    PxShapeImpl* impl() const { return m_Impl; }

private:
    PxShapeImpl* m_Impl;
};

class PxActor
{
public:
    PxActorType::Enum getType() const;
    PxScene* getScene() const;
    // Removes the actor from its scene (touching pairs are reported lost) and frees it
    // with its shapes.
    void release();
    bool is(PxActorType::Enum type) const { return getType() == type; }

    void* userData = nullptr;
    explicit PxActor(PxActorImpl* impl) : m_Impl(impl) {}
    virtual ~PxActor() = default;
    PxActorImpl* impl() const { return m_Impl; }

protected:
    PxActorImpl* m_Impl;
};

class PxRigidActor : public PxActor
{
public:
    using PxActor::PxActor;
    PxTransform getGlobalPose() const;
    void setGlobalPose(const PxTransform& pose, bool autowake = true);
    void attachShape(PxShape& shape);
    void detachShape(PxShape& shape);
    uint32_t getNbShapes() const;
    uint32_t getShapes(PxShape** buffer, uint32_t size, uint32_t start = 0) const;
    PxRigidActor* isRigidDynamicActor();
};

class PxRigidStatic : public PxRigidActor
{
public:
    using PxRigidActor::PxRigidActor;
};

struct PxRigidBodyFlag
{
    enum Enum : uint8_t
    {
        eKINEMATIC = 1 << 0
    };
};

class PxRigidDynamic : public PxRigidActor
{
public:
    using PxRigidActor::PxRigidActor;
    void setMass(float mass);
    float getMass() const;
    void setMassSpaceInertiaTensor(const PxVec3& tensor);
    PxVec3 getMassSpaceInertiaTensor() const;
    void setCMassLocalPose(const PxTransform& pose);
    PxTransform getCMassLocalPose() const;
    PxVec3 getLinearVelocity() const;
    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getAngularVelocity() const;
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    uint8_t getRigidBodyFlags() const;
    bool isSleeping() const;
    void wakeUp();
    void putToSleep();
    void setKinematicTarget(const PxTransform& target);
    bool getKinematicTarget(PxTransform& target) const;
    void setSleepThreshold(float threshold);
    float getSleepThreshold() const;
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1);
    // Stand-in: the body under the actor.
    btRigidBody* getBulletBody() const;
};

// Extension: mass, centre of mass and inertia from the actor's shapes (trigger shapes
// only when includeNonSimShapes); the centre fixed at massLocalPose when given.
struct PxRigidBodyExt
{
    static bool updateMassAndInertia(PxRigidDynamic& body, float mass, const PxVec3* massLocalPose = nullptr,
                                     bool includeNonSimShapes = false);
};

// The kit constraint under a joint.
class PxConstraint
{
public:
    explicit PxConstraint(PxJoint& joint) : m_Joint(&joint) {}
    PxJoint& getJoint() const { return *m_Joint; }
    // The linear and angular force of the last step.
    void getForce(PxVec3& linear, PxVec3& angular) const;

private:
    PxJoint* m_Joint;
};

// A fixed joint between two actors (the second may be null: the world), breaking when the
// impulse of a step exceeds the break force x the step length.
class PxJoint
{
public:
    PxJoint(PxRigidActor* actor0, PxRigidActor* actor1);
    ~PxJoint();
    void setBreakForce(float force, float torque);
    bool isBroken() const { return m_Broken; }
    PxConstraint* getConstraint() { return &m_Constraint; }
    PxRigidActor* getActor0() const { return m_Actors[0]; }
    PxRigidActor* getActor1() const { return m_Actors[1]; }
    void release();

    void* userData = nullptr;
    // Kit-internal.
    void DropConstraint();
    btTypedConstraint* m_Bullet = nullptr;
    btRigidBody* m_WorldAnchor = nullptr; // the second side when joined to the world
    PxScene* m_Scene = nullptr;
    bool m_Broken = false;
    float m_BreakForce = 3.4e38f;
    float m_LastStep = 0.02f;

private:
    PxRigidActor* m_Actors[2];
    PxConstraint m_Constraint;
};
PxJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, PxRigidActor* actor1);

} // namespace physx
