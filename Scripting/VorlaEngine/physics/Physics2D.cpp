#include "Scripting/VorlaEngine/physics/Physics2D.h"

#include <limits>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/modules/Physics2DInterface.h"

// The engine writes its 2D hits straight into the managed records.
static_assert(sizeof(::RaycastHit2D) == sizeof(VorlaEngine::RaycastHit2D),
              "the native and managed 2D hits share a layout");

namespace VorlaEngine {

namespace {

void EnsureStatics()
{
    TarnicEnsureStatics(Physics2D::StaticClass());
}

} // namespace

void Physics2D::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->s_Bodies =
        TarnicNew<System::Collections::Generic::List<Ref<Rigidbody2D>>>();
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    EnsureStatics();
    const float infinity = std::numeric_limits<float>::infinity();
    return Raycast(origin, direction, distance, layerMask, -infinity, infinity);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth)
{
    EnsureStatics();
    RaycastHit2D hit{};
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}

void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& raycastHit)
{
    EnsureStatics();
    INTERNAL_CALL_Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, raycastHit);
}

int32_t Physics2D::INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance,
                                                  int32_t layerMask, float minDepth, float maxDepth,
                                                  RaycastHit2D& raycastHit)
{
    EnsureStatics();
    typedef int32_t (*Native)(Vector2*, Vector2*, float, int32_t, float, float, RaycastHit2D*);
    return TARNIC_ICALL(Native, "VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(VorlaEngine.Vector2&,"
                                "VorlaEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,"
                                "VorlaEngine.RaycastHit2D&)")(&origin, &direction, distance, layerMask, minDepth,
                                                              maxDepth, &raycastHit);
}

Ref<Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    EnsureStatics();
    return INTERNAL_CALL_GetRayIntersectionAll(ray, distance, layerMask);
}

Ref<Array<RaycastHit2D>> Physics2D::INTERNAL_CALL_GetRayIntersectionAll(Ray& ray, float distance, int32_t layerMask)
{
    EnsureStatics();
    typedef Array<RaycastHit2D>* (*Native)(Ray*, float, int32_t);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(VorlaEngine.Ray&,System.Single,"
                        "System.Int32)")(&ray, distance, layerMask);
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::Physics2D, "VorlaEngine", "Physics2D", [](TarnicClassBuilder& b) {
    using VorlaEngine::Physics2D;
    using VorlaEngine::RaycastHit2D;
    using VorlaEngine::Vector2;
    b.Statics<Physics2D::Statics>();
    b.StaticField("s_Bodies", &Physics2D::Statics::s_Bodies, kTarnicFieldPrivate);
    b.StaticConstructor(&Physics2D::StaticConstructor);
    b.Method<static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t)>(&Physics2D::Raycast)>("Raycast");
    b.Method<static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t, float, float)>(&Physics2D::Raycast)>(
        "Raycast");
    TARNIC_METHOD(b, Physics2D, Internal_Raycast);
    TARNIC_METHOD(b, Physics2D, INTERNAL_CALL_Internal_Raycast);
    TARNIC_METHOD(b, Physics2D, GetRayIntersectionAll);
    TARNIC_METHOD(b, Physics2D, INTERNAL_CALL_GetRayIntersectionAll);
})
