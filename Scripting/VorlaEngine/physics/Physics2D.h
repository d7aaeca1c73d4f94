// VorlaEngine.Physics2D: the nearest 2D hit of a ray and every 2D collider a 3D ray
// crosses. Every member first runs the class's static constructor.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Ray.h"
#include "Scripting/VorlaEngine/physics/RaycastHit.h"

namespace VorlaEngine {

class Physics2D final : public System::Object
{
    TARNIC_CLASS(Physics2D, System::Object)
    struct Statics
    {
        // Made empty by the static constructor; nothing here reads it.
        Ref<System::Collections::Generic::List<Ref<Rigidbody2D>>> s_Bodies;
    };
    static void StaticConstructor();

    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    // All zero with a null collider when nothing is hit.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth);
    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& raycastHit);
    static int32_t INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance,
                                                  int32_t layerMask, float minDepth, float maxDepth,
                                                  RaycastHit2D& raycastHit);

    static Ref<Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask);
    static Ref<Array<RaycastHit2D>> INTERNAL_CALL_GetRayIntersectionAll(Ray& ray, float distance, int32_t layerMask);
};

} // namespace VorlaEngine
