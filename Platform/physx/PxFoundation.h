// The 3D physics kit, a stand-in over Bullet: the foundation (allocator and error
// routing), the physics object that makes scenes, actors, shapes and materials, and the
// kit's start and end entry points. A failed creation gives null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/physx/PxMath.h"

namespace physx {

// The only version word the foundation and the physics object accept (3.3.1).
constexpr uint32_t kPxPhysicsVersion = 0x03030100;

class PxScene;
class PxSceneDesc;
class PxMaterial;
class PxRigidDynamic;
class PxRigidStatic;
class PxShape;
class PxGeometry;
class PxJoint;
class PxRigidActor;
class PxOutputStream;
class PxInputStream;
struct PxTriangleMeshDesc;
struct PxConvexMeshDesc;
struct PxHeightFieldDesc;
class PxTriangleMesh;
class PxConvexMesh;
class PxHeightField;

// Memory of the kit, 16-byte aligned; every allocation of the world under the kit goes here.
class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

struct PxErrorCode
{
    enum Enum : int32_t
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1
    };
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxFoundation
{
public:
    // Only codes in the mask reach the error callback.
    void setErrorLevel(uint32_t mask) { m_ErrorLevel = mask; }
    uint32_t getErrorLevel() const { return m_ErrorLevel; }
    // Reports through the error callback when the code is in the error level.
    void error(PxErrorCode::Enum code, const char* file, int line, const char* message);
    PxAllocatorCallback& getAllocatorCallback() { return *m_Allocator; }
    void release();

    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors) : m_Allocator(&allocator), m_Errors(&errors)
    {
    }

private:
    PxAllocatorCallback* m_Allocator;
    PxErrorCallback* m_Errors;
    uint32_t m_ErrorLevel = static_cast<uint32_t>(PxErrorCode::eMASK_ALL);
};

// Null for a version word other than kPxPhysicsVersion, while a foundation exists, or when
// the stand-in's failure switch says so.
PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errors);
// The foundation, or null.
PxFoundation* PxGetFoundation();

struct PxTolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale)
        : skinWidth(0.025f * scale.length), areaTestEpsilon(0.06f * scale.length * scale.length), scale(scale)
    {
    }
    int32_t targetPlatform = 0; // 0 PC, 2 ARM
    float skinWidth;
    float areaTestEpsilon;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    uint32_t meshPreprocessParams = 0;
    float meshWeldTolerance = 0.0f;
    float meshSizePerformanceTradeOff = 0.55f;
    PxTolerancesScale scale;
};

class PxCooking
{
public:
    explicit PxCooking(const PxCookingParams& params) : m_Params(params) {}
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }
    // Writes the cooked triangles (degenerate ones dropped, each keeping its source index);
    // false for bad indices, non-finite points or nothing left, reported as invalid parameter.
    bool cookTriangleMesh(const PxTriangleMeshDesc& description, PxOutputStream& stream) const;
    // Writes the hull of the points (at most the vertex limit); false when there is none.
    bool cookConvexMesh(const PxConvexMeshDesc& description, PxOutputStream& stream) const;
    void release();

private:
    PxCookingParams m_Params;
};

struct PxCookingPlatform
{
    enum Enum
    {
        ePC = 0,
        eXENON = 1,
        eARM = 2
    };
};

class PxPhysics
{
public:
    // Null when the description is invalid (no filter shader or dispatcher).
    PxScene* createScene(const PxSceneDesc& description);
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const;
    // Copies up to size materials from index start; the number copied.
    uint32_t getMaterials(PxMaterial** buffer, uint32_t size, uint32_t start = 0) const;
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    // A shape not yet attached to an actor, with one material; the trigger and simulation
    // flags follow with PxShape::setFlag.
    PxShape* createShape(const PxGeometry& geometry, PxMaterial& material);
    // Kit meshes from cooked bytes; null when the bytes are not a valid cooking of that kind.
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    // Null for an invalid description.
    PxHeightField* createHeightField(const PxHeightFieldDesc& description);
    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }
    // The stand-in has no visual-debugger connection manager: always null, nothing listens.
    void* getPvdConnectionManager() const { return nullptr; }
    void release();

    explicit PxPhysics(const PxTolerancesScale& scale) : m_Scale(scale) {}
    // Kit-internal: material bookkeeping.
    void removeMaterial(PxMaterial* material);

private:
    PxTolerancesScale m_Scale;
    PxMaterial** m_Materials = nullptr;
    uint32_t m_MaterialCount = 0;
    uint32_t m_MaterialCapacity = 0;
};

// Null without a foundation, for another version word, or when the failure switch says so.
// The physics object starts with one material of its own (index 0: 0.6, 0.6, 0), the
// default of the project settings.
PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations = false, void* profileZoneManager = nullptr);
PxPhysics* PxGetPhysics();
void PxRegisterArticulations(PxPhysics& physics);
void PxRegisterHeightFields(PxPhysics& physics);
void PxRegisterCloth(PxPhysics& physics);
void PxRegisterParticles(PxPhysics& physics);
bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();
PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params);
bool PxInitVehicleSDK(PxPhysics& physics, void* serializationRegistry = nullptr);
void PxCloseVehicleSDK();

// The kit's character-controller manager of a scene: it makes capsule controllers (see
// PxController.h) and releases those left when it is released.
class PxController;
struct PxCapsuleControllerDesc;
struct PxControllerManagerImpl;
class PxControllerManager
{
public:
    explicit PxControllerManager(PxScene& scene);
    PxScene& getScene() const { return *m_Scene; }
    // Null for an invalid description; the controller's actor joins the scene.
    PxController* createController(const PxCapsuleControllerDesc& description);
    uint32_t getNbControllers() const;
    PxController* getController(uint32_t index) const;
    // The controller of a kit actor, or null.
    PxController* findController(const PxRigidActor* actor) const;
    void release();

    PxControllerManagerImpl* impl() const { return m_Impl; }

private:
    PxScene* m_Scene;
    PxControllerManagerImpl* m_Impl;
};
PxControllerManager* PxCreateControllerManager(PxScene& scene);

// Stand-in test switch: makes the next creations of one kind fail until cleared.
enum class PxStandInFailure
{
    eNone,
    eFoundation,
    ePhysics,
    eExtensions,
};
void PxStandInSetFailure(PxStandInFailure failure);

// Kit-internal allocation through the foundation's allocator (malloc without one).
void* PxKitAllocate(size_t size);
void PxKitFree(void* pointer);

} // namespace physx
