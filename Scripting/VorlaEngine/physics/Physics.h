// VorlaEngine.Physics: the nearest and all hits of a ray through the 3D scene. The casts
// never throw for a bad direction: one not longer than 1e-5 gives false or an empty array.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Ray.h"
#include "Scripting/VorlaEngine/physics/RaycastHit.h"

namespace VorlaEngine {

class Physics final : public System::Object
{
    TARNIC_CLASS(Physics, System::Object)

    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                               float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction queryTriggerInteraction);

    static Ref<Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
    static Ref<Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                             QueryTriggerInteraction queryTriggerInteraction);
    static Ref<Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                             QueryTriggerInteraction queryTriggerInteraction);
    static Ref<Array<RaycastHit>> INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction, float maxDistance,
                                                           int32_t layerMask,
                                                           QueryTriggerInteraction queryTriggerInteraction);
};

} // namespace VorlaEngine
