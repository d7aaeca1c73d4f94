// Feeds arbitrary bytes to the kit's reading of cooked collision meshes the way a stored
// mesh's baked bytes reach it: the physics module's slot for cooked bytes, as a triangle
// mesh and as a convex mesh. Whatever it accepts must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/PhysicsWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    FinishMessageRegistration();
    PhysicsModule::Create();
    if (!IsPhysicsKitLoaded() || GetPhysicsInterface() == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    IPhysics& physics = *GetPhysicsInterface();
    const int length = static_cast<int>(size);
    if (auto* mesh = static_cast<physx::PxTriangleMesh*>(physics.CreateKitMeshFromCookedBytes(false, data, length))) {
        for (uint32_t i = 0; i < mesh->getNbTriangles() * 3; ++i)
            if (mesh->getTriangles()[i] >= mesh->getNbVertices())
                std::abort();
        physics.ReleaseTriangleMesh(mesh);
    }
    if (auto* hull = static_cast<physx::PxConvexMesh*>(physics.CreateKitMeshFromCookedBytes(true, data, length))) {
        if (hull->getNbVertices() == 0)
            std::abort();
        physics.ReleaseConvexMesh(hull);
    }
    return 0;
}
