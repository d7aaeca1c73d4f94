// The 3D physics world: the module-wide kit objects (foundation, physics, cooking, scene,
// controller manager, the module's two materials), their creation and release, the scene's
// collision filter, and the rebuild of the scene. When the kit physics object exists the
// kit is loaded; every physics operation tests that first.
#pragma once

#include <cstdint>

#include "Platform/physx/PxScene.h"

namespace physx {
class PxCooking;
class PxControllerManager;
class PxMaterial;
} // namespace physx

physx::PxFoundation* GetKitFoundation();
// Null while the kit is not loaded.
physx::PxPhysics* GetKitPhysics();
physx::PxScene* GetPhysicsScene();
physx::PxCooking* GetKitCooking();
physx::PxControllerManager* GetControllerManager();
// The cloth scene: made on first use like the physics scene (the kit's default filter
// shader, no flags, no event callback) with the manager's gravity; null without a kit.
physx::PxScene* GetOrCreateClothScene();
physx::PxScene* GetClothScene();
// Fetches the cloth scene's results and releases it (its cloths stay, unattached).
void ReleaseClothScene();
// Material A (1, 1, 0.01) and material B (0, 0, 1, friction disabled).
physx::PxMaterial* GetModuleMaterial(int index);
inline bool IsPhysicsKitLoaded()
{
    return GetKitPhysics() != nullptr;
}

// Kit start (foundation, physics, extensions, cooking, vehicles, scene, controller
// manager); each step that fails is logged. False when the kit could not be loaded.
bool CreatePhysicsKit();
void ReleasePhysicsKit();

void CreatePhysicsScene(bool adaptiveForce);
void ReleasePhysicsScene();
void CreateControllerManager();
void ReleaseControllerManager();
void RecreateControllerManager();
void ConnectVisualDebugger();
// Releases the kit material of every live physic material.
void ReleasePhysicMaterials();

// The scene's filter shader (see the filter data layout in Collider.h).
physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData data0,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData data1,
                                         physx::PxPairFlags& pairFlags, const void* constantBlock,
                                         uint32_t constantBlockSize);
