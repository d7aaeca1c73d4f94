#include "Runtime/physics/PhysicsWorld.h"

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/physics/PhysicsKitCallbacks.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsVehicle.h"

using namespace physx;

namespace {

PxFoundation* s_Foundation = nullptr;
PxPhysics* s_Physics = nullptr;
PxCooking* s_Cooking = nullptr;
PxScene* s_Scene = nullptr;
PxScene* s_ClothScene = nullptr;
PxControllerManager* s_ControllerManager = nullptr;
void* s_VisualDebugger = nullptr;
PxMaterial* s_Materials[2] = {nullptr, nullptr};

const int32_t kSetupErrorMode = kLogModeError | kLogModeFatal | kLogModeSerious;

void SetMaterial(PxMaterial*& material, float staticFriction, float dynamicFriction, float restitution)
{
    if (material == nullptr) {
        material = s_Physics->createMaterial(staticFriction, dynamicFriction, restitution);
        return;
    }
    material->setStaticFriction(staticFriction);
    material->setDynamicFriction(dynamicFriction);
    material->setRestitution(restitution);
}

} // namespace

PxFoundation* GetKitFoundation()
{
    return s_Foundation;
}

PxPhysics* GetKitPhysics()
{
    return s_Physics;
}

PxScene* GetPhysicsScene()
{
    return s_Scene;
}

PxCooking* GetKitCooking()
{
    return s_Cooking;
}

PxControllerManager* GetControllerManager()
{
    return s_ControllerManager;
}

PxScene* GetClothScene()
{
    return s_ClothScene;
}

PxScene* GetOrCreateClothScene()
{
    if (s_ClothScene != nullptr || s_Physics == nullptr)
        return s_ClothScene;
    PxSceneDesc description(s_Physics->getTolerancesScale());
    description.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    description.filterShader = &PxDefaultSimulationFilterShader;
    description.cpuDispatcher = &GetPhysxJobDispatcher();
    description.flags = 0;
    description.nbContactDataBlocks = 1;
    s_ClothScene = s_Physics->createScene(description);
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (s_ClothScene != nullptr && manager != nullptr) {
        const Vector3f& gravity = manager->GetGravity();
        s_ClothScene->setGravity(PxVec3(gravity.x, gravity.y, gravity.z));
    }
    return s_ClothScene;
}

void ReleaseClothScene()
{
    if (s_ClothScene == nullptr)
        return;
    s_ClothScene->fetchResults(true);
    s_ClothScene->release();
    s_ClothScene = nullptr;
}

PxMaterial* GetModuleMaterial(int index)
{
    return index == 0 || index == 1 ? s_Materials[index] : nullptr;
}

bool CreatePhysicsKit()
{
    s_Foundation = PxCreateFoundation(kPxPhysicsVersion, GetNovodexAllocator(), GetPhysicsErrorStream());
    if (s_Foundation == nullptr) {
        ReportLogMessage("Couldn't load physics", 0, "", __LINE__, kSetupErrorMode, 0, 0, 0);
        return false;
    }
    s_Foundation->setErrorLevel(static_cast<uint32_t>(PxErrorCode::eMASK_ALL) &
                                ~static_cast<uint32_t>(PxErrorCode::eDEBUG_WARNING | PxErrorCode::ePERF_WARNING));
    const PxTolerancesScale scale;
    s_Physics = PxCreatePhysics(kPxPhysicsVersion, *s_Foundation, scale, false, nullptr);
    if (s_Physics == nullptr) {
        ReportLogMessage("Couldn't load physics", 0, "", __LINE__, kSetupErrorMode, 0, 0, 0);
        return false;
    }
    PxRegisterArticulations(*s_Physics);
    PxRegisterHeightFields(*s_Physics);
    PxRegisterCloth(*s_Physics);
    PxRegisterParticles(*s_Physics);
    if (!PxInitExtensions(*s_Physics))
        ReportLogMessage("PxInitExtensions failed!", 0, "", __LINE__, kSetupErrorMode, 0, 0, 0);
    PxCookingParams params(scale);
    params.targetPlatform = PxCookingPlatform::eARM;
    s_Cooking = PxCreateCooking(kPxPhysicsVersion, *s_Foundation, params);
    PxInitVehicleSDK(*s_Physics, nullptr);
    CreatePhysicsScene(false);
    CreateControllerManager();
    return true;
}

void ReleasePhysicsKit()
{
    if (s_Physics != nullptr) {
        ReleaseControllerManager();
        ReleasePhysicMaterials();
        if (s_Scene != nullptr)
            s_Scene->setSimulationEventCallback(nullptr, 0);
        ReleasePhysicsScene();
        FreeVehicleListStorage();
        if (s_Cooking != nullptr)
            s_Cooking->release();
        s_Cooking = nullptr;
        PxCloseExtensions();
        PxCloseVehicleSDK();
        // The module materials go with the physics object.
        s_Materials[0] = s_Materials[1] = nullptr;
        s_Physics->release();
        s_Physics = nullptr;
    }
    if (s_Foundation != nullptr) {
        s_Foundation->release();
        s_Foundation = nullptr;
    }
}

void CreatePhysicsScene(bool adaptiveForce)
{
    if (s_Physics == nullptr)
        return;
    PxSceneDesc description(s_Physics->getTolerancesScale());
    description.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    description.filterShader = &PhysicsFilterShader;
    description.cpuDispatcher = &GetPhysxJobDispatcher();
    description.flags = PxSceneFlag::eENABLE_CCD | (adaptiveForce ? PxSceneFlag::eADAPTIVE_FORCE : 0u);
    description.nbContactDataBlocks = 1;
    s_Scene = s_Physics->createScene(description);
    RecreateControllerManager();
    ConnectVisualDebugger();
    if (s_Scene != nullptr)
        s_Scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    s_ClothScene = nullptr;
    SetMaterial(s_Materials[0], 1.0f, 1.0f, 0.01f);
    SetMaterial(s_Materials[1], 0.0f, 0.0f, 1.0f);
    s_Materials[1]->setFlag(PxMaterialFlag::eDISABLE_FRICTION, true);
    if (s_Scene != nullptr)
        CreateVehicleObjects(*s_Scene);
}

void ReleasePhysicsScene()
{
    // No visual-debugger connection is ever made (see ConnectVisualDebugger).
    s_VisualDebugger = nullptr;
    ReleaseVehicleObjects();
    ReleaseClothScene();
    if (s_Scene != nullptr) {
        s_Scene->release();
        s_Scene = nullptr;
    }
}

void CreateControllerManager()
{
    if (s_Scene != nullptr && s_ControllerManager == nullptr)
        s_ControllerManager = PxCreateControllerManager(*s_Scene);
}

void ReleaseControllerManager()
{
    if (s_ControllerManager != nullptr)
        s_ControllerManager->release();
    s_ControllerManager = nullptr;
}

void RecreateControllerManager()
{
    if (s_ControllerManager == nullptr)
        return;
    ReleaseControllerManager();
    CreateControllerManager();
}

void ConnectVisualDebugger()
{
    // The kit's visual debugger would listen on the local host; the stand-in offers no
    // connection manager, so no connection (and no port) is ever opened.
    if (s_VisualDebugger != nullptr || s_Physics == nullptr || !IsInteractiveSession())
        return;
    s_VisualDebugger = s_Physics->getPvdConnectionManager();
}

void ReleasePhysicMaterials()
{
    dynamic_array<Object*> materials(kMemLabelTempAlloc);
    Object::FindObjectsOfType(PhysicMaterial::kClassID, materials, false);
    for (Object* object : materials)
        static_cast<PhysicMaterial*>(object)->ReleaseKitMaterial();
}

PxFilterFlags PhysicsFilterShader(PxFilterObjectAttributes attributes0, PxFilterData data0,
                                  PxFilterObjectAttributes attributes1, PxFilterData data1, PxPairFlags& pairFlags,
                                  const void*, uint32_t)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool ignored = manager != nullptr && manager->GetIgnoreCollision(static_cast<int>(data0.word0 & 0xFF),
                                                                           static_cast<int>(data1.word0 & 0xFF));
    const bool ignoredPair = PhysicsManager::IsIgnoredColliderPair(data0, data1);
    if ((data0.word2 & 0x10) != 0 || ignored || ignoredPair || (data1.word2 & 0x10) != 0)
        return PxFilterFlag::eSUPPRESS;
    pairFlags = (data0.word0 | data1.word0) >> 8;
    if (PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1)) {
        pairFlags |= PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    } else {
        pairFlags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    }
    if (((data0.word2 & (data1.word2 >> 2)) | (data1.word2 & (data0.word2 >> 2))) & 0x3FF3)
        pairFlags |= PxPairFlag::eDETECT_CCD_CONTACT | PxPairFlag::eSOLVE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}
