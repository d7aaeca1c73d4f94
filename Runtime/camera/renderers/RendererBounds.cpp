#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/objects/gameobject/GameObject.h"

bool GetGameObjectRendererBounds(const GameObject& gameObject, AABB& out)
{
    Component* component = gameObject.FindComponentOfType(Renderer::kClassID);
    if (component != nullptr) {
        AABB bounds;
        static_cast<Renderer*>(component)->GetWorldAABB(bounds);
        const Vector3f& extent = bounds.m_Extent;
        if (extent.x != 0.0f || extent.y != 0.0f || extent.z != 0.0f) {
            out = bounds;
            return true;
        }
    }
    out = AABB::zero;
    return false;
}
