// Internal calls of VorlaEngine.Physics and VorlaEngine.Collider: the two ray casts, which
// normalise the direction and refuse one not longer than 1e-5, and the attached body. The
// native query writes the managed hit layout with the native collider in the collider slot;
// the slot is replaced by the collider's wrapper before the hit reaches the script.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/PhysicsScriptingClasses.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

const char kEngineAssembly[] = "VorlaEngine.dll";
const char kEngineNamespace[] = "VorlaEngine";

PhysicsScriptingClasses* gPhysicsClasses = nullptr;

void FillPhysicsClasses()
{
    if (gPhysicsClasses == nullptr)
        return;
    PhysicsScriptingClasses& table = *gPhysicsClasses;
    table.clothSphereColliderPair =
        FindManagedClassByName(kEngineAssembly, kEngineNamespace, "ClothSphereColliderPair");
    table.collision = RequireManagedClassByName(kEngineAssembly, kEngineNamespace, "Collision");
    table.contactPoint = FindManagedClassByName(kEngineAssembly, kEngineNamespace, "ContactPoint");
    table.controllerColliderHit = RequireManagedClassByName(kEngineAssembly, kEngineNamespace, "ControllerColliderHit");
    table.raycastHit = FindManagedClassByName(kEngineAssembly, kEngineNamespace, "RaycastHit");
}

void ReleasePhysicsClasses()
{
    VORLA_FREE(kMemLabelScriptManager, gPhysicsClasses);
    gPhysicsClasses = nullptr;
}

// The ray along the normalised direction; false when the direction is not longer than 1e-5
// (a NaN component fails the test too).
bool NormalisedRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 1e-5f))
        return false;
    ray = Ray(origin, Vector3f(direction.x / length, direction.y / length, direction.z / length));
    return true;
}

// The managed slot of a hit's collider holds the native pointer until this replaces it.
void WrapHitCollider(RaycastHit& hit)
{
    Collider* collider = hit.m_Collider;
    ScriptingObjectPtr wrapper = GetManagedWrapper(collider);
    std::memcpy(&hit.m_Collider, &wrapper, sizeof(wrapper));
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction,
                                                          float maxDistance, int32_t layerMask,
                                                          int32_t queryTriggerInteraction)
{
    ScriptingClassPtr hitClass = GetPhysicsModuleScriptingClasses().raycastHit;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!NormalisedRay(*origin, *direction, ray) || manager == nullptr)
        return ManagedArrayNew(hitClass, 0);
    return RaycastHitsToScriptingArray(manager->RaycastAll(ray, layerMask, queryTriggerInteraction, maxDistance));
}

int32_t Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                      RaycastHit* hitInfo, float maxDistance, int32_t layerMask,
                                                      int32_t queryTriggerInteraction)
{
    hitInfo->m_Collider = nullptr;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!NormalisedRay(*origin, *direction, ray) || manager == nullptr)
        return 0;
    if (!manager->Raycast(ray, *hitInfo, layerMask, queryTriggerInteraction, maxDistance))
        return 0;
    WrapHitCollider(*hitInfo);
    return 1;
}

ScriptingObjectPtr Collider_CUSTOM_get_attachedRigidbody(ScriptingObjectPtr self)
{
    Collider& collider = ManagedToNativeOrThrow<Collider>(self);
    return GetManagedWrapper(collider.GetRigidbody());
}

} // namespace

const PhysicsScriptingClasses& GetPhysicsModuleScriptingClasses()
{
    if (gPhysicsClasses == nullptr) {
        void* memory = VORLA_MALLOC(kMemLabelScriptManager, sizeof(PhysicsScriptingClasses));
        gPhysicsClasses = new (memory) PhysicsScriptingClasses();
        FillPhysicsClasses();
        RegisterScriptingClassTableCallbacks(&FillPhysicsClasses, &ReleasePhysicsClasses);
    }
    return *gPhysicsClasses;
}

int32_t FindManagedInstanceFieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ManagedClassFindField(klass, name);
    return field != nullptr ? ManagedFieldGetOffset(field) : -1;
}

ScriptingArrayPtr RaycastHitsToScriptingArray(const dynamic_array<RaycastHit>& hits)
{
    const int32_t count = static_cast<int32_t>(hits.size());
    ScriptingArrayPtr array = ManagedArrayNew(GetPhysicsModuleScriptingClasses().raycastHit, count);
    if (array == nullptr || count == 0)
        return array;
    RaycastHit* elements = static_cast<RaycastHit*>(ManagedArrayElementAddress(array, 0, sizeof(RaycastHit)));
    std::memcpy(elements, hits.data(), sizeof(RaycastHit) * hits.size());
    for (int32_t i = 0; i < count; ++i)
        WrapHitCollider(elements[i]);
    return array;
}

void RegisterPhysicsBindings()
{
    RegisterBinding("VorlaEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_CUSTOM_INTERNAL_CALL_RaycastAll);
    RegisterBinding("VorlaEngine.Physics::INTERNAL_CALL_Internal_Raycast",
                    &Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast);
    RegisterBinding("VorlaEngine.Collider::get_attachedRigidbody", &Collider_CUSTOM_get_attachedRigidbody);
}
