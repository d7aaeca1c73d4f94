#include "Scripting/VorlaEngine/physics/Physics.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/modules/RaycastInterface.h"

// The engine writes its hits straight into the managed records.
static_assert(sizeof(::RaycastHit) == sizeof(VorlaEngine::RaycastHit), "the native and managed hits share a layout");

namespace VorlaEngine {

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(ray, hitInfo, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask,
                            queryTriggerInteraction);
}

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                               int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                             float maxDistance, int32_t layerMask,
                                             QueryTriggerInteraction queryTriggerInteraction)
{
    typedef int32_t (*Native)(Vector3*, Vector3*, RaycastHit*, float, int32_t, int32_t);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.Physics::INTERNAL_CALL_Internal_Raycast(VorlaEngine.Vector3&,"
                        "VorlaEngine.Vector3&,VorlaEngine.RaycastHit&,System.Single,System.Int32,"
                        "VorlaEngine.QueryTriggerInteraction)")(&origin, &direction, &hitInfo, maxDistance, layerMask,
                                                                static_cast<int32_t>(queryTriggerInteraction)) != 0;
}

Ref<Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
}

Ref<Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                           QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

Ref<Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                           QueryTriggerInteraction queryTriggerInteraction)
{
    return INTERNAL_CALL_RaycastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

Ref<Array<RaycastHit>> Physics::INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction, float maxDistance,
                                                         int32_t layerMask,
                                                         QueryTriggerInteraction queryTriggerInteraction)
{
    typedef Array<RaycastHit>* (*Native)(Vector3*, Vector3*, float, int32_t, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Physics::INTERNAL_CALL_RaycastAll(VorlaEngine.Vector3&,"
                                "VorlaEngine.Vector3&,System.Single,System.Int32,VorlaEngine.QueryTriggerInteraction)")(
        &origin, &direction, maxDistance, layerMask, static_cast<int32_t>(queryTriggerInteraction));
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::Physics, "VorlaEngine", "Physics", [](TarnicClassBuilder& b) {
    using VorlaEngine::Physics;
    using VorlaEngine::Ray;
    using VorlaEngine::RaycastHit;
    using VorlaEngine::Vector3;
    typedef VorlaEngine::QueryTriggerInteraction Q;
    b.Method<static_cast<bool (*)(Vector3, Vector3, RaycastHit&, float, int32_t, Q)>(&Physics::Raycast)>("Raycast");
    b.Method<static_cast<bool (*)(Ray, RaycastHit&, float, int32_t)>(&Physics::Raycast)>("Raycast");
    b.Method<static_cast<bool (*)(Ray, RaycastHit&, float, int32_t, Q)>(&Physics::Raycast)>("Raycast");
    TARNIC_METHOD(b, Physics, Internal_Raycast);
    TARNIC_METHOD(b, Physics, INTERNAL_CALL_Internal_Raycast);
    b.Method<static_cast<Ref<Array<RaycastHit>> (*)(Ray, float, int32_t)>(&Physics::RaycastAll)>("RaycastAll");
    b.Method<static_cast<Ref<Array<RaycastHit>> (*)(Ray, float, int32_t, Q)>(&Physics::RaycastAll)>("RaycastAll");
    b.Method<static_cast<Ref<Array<RaycastHit>> (*)(Vector3, Vector3, float, int32_t, Q)>(&Physics::RaycastAll)>(
        "RaycastAll");
    TARNIC_METHOD(b, Physics, INTERNAL_CALL_RaycastAll);
})
