// Internal calls of VorlaEngine.Physics2D and VorlaEngine.Collider2D: the nearest 2D hit of a
// ray, every 2D collider a 3D ray crosses, and the attached 2D body. The native queries write
// the managed 40-byte hit layout; collider slots get the colliders' wrappers.
#include <cstring>
#include <new>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/Physics2DInterface.h"
#include "Runtime/physics/2d/Collider2D.h"
#include "Runtime/physics/2d/Physics2DQueries.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/physics/2d/Rigidbody2D.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/PhysicsScriptingClasses.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

const char kEngineAssembly[] = "VorlaEngine.dll";
const char kEngineNamespace[] = "VorlaEngine";

Physics2DScriptingClasses* gPhysics2DClasses = nullptr;

void FillPhysics2DClasses()
{
    if (gPhysics2DClasses == nullptr)
        return;
    Physics2DScriptingClasses& table = *gPhysics2DClasses;
    table.collision2D = RequireManagedClassByName(kEngineAssembly, kEngineNamespace, "Collision2D");
    table.contactPoint2D = FindManagedClassByName(kEngineAssembly, kEngineNamespace, "ContactPoint2D");
    table.raycastHit2D = FindManagedClassByName(kEngineAssembly, kEngineNamespace, "RaycastHit2D");
}

void ReleasePhysics2DClasses()
{
    VORLA_FREE(kMemLabelScriptManager, gPhysics2DClasses);
    gPhysics2DClasses = nullptr;
}

// The managed slot of a hit's collider holds the native pointer until this replaces it.
void WrapHitCollider(RaycastHit2D& hit)
{
    Collider2D* collider = hit.collider;
    ScriptingObjectPtr wrapper = GetManagedWrapper(collider);
    std::memcpy(&hit.collider, &wrapper, sizeof(wrapper));
}

int32_t Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction,
                                                        float distance, int32_t layerMask, float minDepth,
                                                        float maxDepth, RaycastHit2D* raycastHit)
{
    if (GetCurrentPhysics2DManager() == nullptr)
        return 0;
    const Vector2f from = *origin;
    const Vector2f along = *direction;
    const int count = Raycast2D(from, along, static_cast<uint32_t>(layerMask), nullptr, 0, raycastHit, 1, distance,
                                minDepth, maxDepth);
    if (count == 1)
        WrapHitCollider(*raycastHit);
    return count;
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance,
                                                                       int32_t layerMask)
{
    ScriptingClassPtr hitClass = GetPhysics2DModuleScriptingClasses().raycastHit2D;
    // Released on every way out, an exception included.
    dynamic_array<RaycastHit2D> hits(kMemLabelTempAlloc);
    if (GetCurrentPhysics2DManager() == nullptr ||
        GetRayIntersection2D(*ray, static_cast<uint32_t>(layerMask), nullptr, hits, distance) == 0)
        return ManagedArrayNew(hitClass, 0);
    const int32_t count = static_cast<int32_t>(hits.size());
    ScriptingArrayPtr array = ManagedArrayNew(hitClass, count);
    if (array == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        RaycastHit2D* element = static_cast<RaycastHit2D*>(ManagedArrayElementAddress(array, i, sizeof(RaycastHit2D)));
        *element = hits[i];
        WrapHitCollider(*element);
    }
    return array;
}

ScriptingObjectPtr Collider2D_CUSTOM_get_attachedRigidbody(ScriptingObjectPtr self)
{
    Collider2D& collider = ManagedToNativeOrThrow<Collider2D>(self);
    return GetManagedWrapper(collider.GetAttachedRigidbody(true));
}

} // namespace

const Physics2DScriptingClasses& GetPhysics2DModuleScriptingClasses()
{
    if (gPhysics2DClasses == nullptr) {
        void* memory = VORLA_MALLOC(kMemLabelScriptManager, sizeof(Physics2DScriptingClasses));
        gPhysics2DClasses = new (memory) Physics2DScriptingClasses();
        FillPhysics2DClasses();
        RegisterScriptingClassTableCallbacks(&FillPhysics2DClasses, &ReleasePhysics2DClasses);
    }
    return *gPhysics2DClasses;
}

void RegisterPhysics2DBindings()
{
    RegisterBinding("VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast",
                    &Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast);
    RegisterBinding("VorlaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll",
                    &Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll);
    RegisterBinding("VorlaEngine.Collider2D::get_attachedRigidbody", &Collider2D_CUSTOM_get_attachedRigidbody);
}
