// The stand-in's own records behind the kit's objects, over Bullet. Included only by the
// kit's sources.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <map>
#include <new>
#include <vector>

#include "Platform/physx/PxRigidActor.h"
#include "Platform/physx/PxScene.h"

namespace physx {

// Standard containers of the kit allocate through the foundation's allocator.
template <class T> struct PxKitAllocator
{
    typedef T value_type;
    PxKitAllocator() = default;
    template <class U> PxKitAllocator(const PxKitAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(PxKitAllocate(count * sizeof(T))); }
    void deallocate(T* pointer, size_t) { PxKitFree(pointer); }
    template <class U> bool operator==(const PxKitAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const PxKitAllocator<U>&) const { return false; }
};
template <class T> using PxKitVector = std::vector<T, PxKitAllocator<T>>;

struct PxKitObject
{
    static void* operator new(size_t size) { return PxKitAllocate(size); }
    static void operator delete(void* pointer) { PxKitFree(pointer); }
};

template <class T, class... Args> T* PxKitNew(Args&&... args)
{
    return new (PxKitAllocate(sizeof(T))) T(static_cast<Args&&>(args)...);
}
template <class T> void PxKitDelete(T* object)
{
    if (object != nullptr) {
        object->~T();
        PxKitFree(object);
    }
}

inline btVector3 ToBullet(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBullet(const PxQuat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform ToBullet(const PxTransform& t)
{
    return btTransform(ToBullet(t.q), ToBullet(t.p));
}
inline PxVec3 FromBullet(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}
inline PxQuat FromBullet(const btQuaternion& q)
{
    return PxQuat(q.x(), q.y(), q.z(), q.w());
}
inline PxTransform FromBullet(const btTransform& t)
{
    return PxTransform(FromBullet(t.getOrigin()), FromBullet(t.getRotation()));
}

struct PxActorImpl;
struct PxSceneImpl;

struct PxShapeImpl : PxKitObject
{
    PxShape handle{this};
    PxActorImpl* actor = nullptr;
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxVec3 halfExtents;
    float radius = 0.0f;
    float halfHeight = 0.0f;
    btCollisionShape* bullet = nullptr;
    btTriangleMesh* mesh = nullptr;
    // Cooked data the shape holds a reference on, and the frame of the Bullet shape in the
    // shape's frame (a height field's Bullet shape is centred on its bounds).
    PxTriangleMesh* triangleMesh = nullptr;
    PxConvexMesh* convexMesh = nullptr;
    PxHeightField* heightField = nullptr;
    PxVec3 meshScale = PxVec3(1.0f, 1.0f, 1.0f);
    float heightScale = 1.0f;
    btTransform bulletOffset = btTransform::getIdentity();
    PxFilterData simulation;
    PxFilterData query;
    uint8_t flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE;
    PxTransform localPose;
    float contactOffset = 0.02f;
    PxMaterial* material = nullptr;

    bool IsTrigger() const { return (flags & PxShapeFlag::eTRIGGER_SHAPE) != 0; }
    void BuildBulletShape();
    ~PxShapeImpl();
};

struct PxActorImpl : PxKitObject
{
    explicit PxActorImpl(PxActorType::Enum actorType);
    ~PxActorImpl();

    PxActorType::Enum type;
    PxRigidActor* handle = nullptr;
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    PxKitVector<PxShapeImpl*> shapes;
    PxSceneImpl* scene = nullptr;
    bool inWorld = false;
    PxTransform pose;
    PxTransform centreOfMass;
    float mass = 1.0f;
    PxVec3 inertia = PxVec3(1.0f, 1.0f, 1.0f);
    bool kinematic = false;
    bool hasTarget = false;
    PxTransform target;
    float sleepThreshold = 0.005f;
    int serial = 0;

    // Rebuilds the compound and the body's mass and places the body; re-adds it to the
    // world so that its pairs are filtered again.
    void Rebuild();
    void AddToWorld();
    void RemoveFromWorld();
    void ApplyMass();
    PxTransform BodyPose() const;
};

// One touching shape pair of a step.
struct PxTouch
{
    PxShapeImpl* shape0;
    PxShapeImpl* shape1;
    bool trigger;
    PxPairFlags pairFlags;
};

struct PxShapePairKey
{
    const void* a;
    const void* b;
    bool operator<(const PxShapePairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

struct PxReportedContact
{
    PxContactPairHeader header;
    PxContactPair pair;
    size_t firstPoint;
};

// The step of a scene, one task on the dispatcher.
struct PxStepTask final : PxLightCpuTask
{
    void run() override;
    const char* getName() const override { return "Simulation Step"; }
    void release() override;
    PxSceneImpl* scene = nullptr;
};

struct PxSceneImpl : PxKitObject
{
    PxScene handle{this};
    PxPhysics* physics = nullptr;
    PxSceneDesc desc;
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btBroadphaseInterface* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    btOverlapFilterCallback* overlapFilter = nullptr;
    PxSimulationEventCallback* callback = nullptr;
    PxTaskManager* taskManager = nullptr;
    PxStepTask* stepTask = nullptr;
    PxKitVector<PxActorImpl*> actors;
    PxKitVector<PxJoint*> joints;
    PxKitVector<PxCloth*> cloths;
    float bounceThreshold = 2.0f;

    // The step in flight.
    std::atomic<bool> simulating{false};
    std::atomic<bool> stepDone{true};
    float stepLength = 0.0f;
    uint32_t stepCount = 0;

    // Touching pairs after the last step, by shape pair (lower address first).
    std::map<PxShapePairKey, PxTouch, std::less<PxShapePairKey>,
             PxKitAllocator<std::pair<const PxShapePairKey, PxTouch>>>
        touching;
    // Events of the last step (and of removals since), handed out by fetchResults.
    PxKitVector<PxTriggerPair> triggerEvents;
    PxKitVector<PxReportedContact> contactEvents;
    PxKitVector<PxContactPairPoint> contactPoints;
    PxKitVector<PxConstraintInfo> brokenJoints;

    explicit PxSceneImpl(const PxSceneDesc& description) : desc(description) {}
    ~PxSceneImpl();
    void Step();
    void CollectTouches();
    // A shape (or every shape of an actor) leaves: its touching pairs are reported lost.
    void ShapeRemoved(PxShapeImpl* shape, bool actorDeleted);
};

} // namespace physx
