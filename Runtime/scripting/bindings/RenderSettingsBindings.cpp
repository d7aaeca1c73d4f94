// Internal calls of VorlaEngine.RenderSettings (the scene's fog and skybox) and
// VorlaEngine.GeometryUtility (frustum planes of a matrix, a box against planes). Without
// installed scene settings the render-settings calls change nothing and read null.
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/shaders/materials/Material.h"

namespace {

void RenderSettings_set_fog(int32_t value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFog(ManagedBoolean(value));
}

void RenderSettings_INTERNAL_set_fogColor(const ColorRGBA* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogColor(*value);
}

void RenderSettings_set_fogStartDistance(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogStartDistance(value);
}

void RenderSettings_set_fogEndDistance(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogEndDistance(value);
}

ScriptingObjectPtr RenderSettings_get_skybox()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? GetManagedWrapper(settings->GetSkyboxMaterial()) : nullptr;
}

void RenderSettings_set_skybox(ScriptingObjectPtr material)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkybox(static_cast<Material*>(ManagedObjectGetNativePtr(material)));
}

constexpr int kFrustumPlaneCount = 6;

// Six planes (left, right, bottom, top, near, far) into the array's first six elements; an
// array without room for them is refused rather than written past its end.
void GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(ScriptingArrayPtr planes, const Matrix4x4f* matrix)
{
    if (ManagedArrayLength(planes) < kFrustumPlaneCount)
        ThrowManagedArgumentException("The plane array must hold %d planes.", kFrustumPlaneCount);
    float extracted[kFrustumPlaneCount][4];
    ExtractProjectionPlanes(*matrix, extracted);
    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        Plane* plane = static_cast<Plane*>(ManagedArrayElementAddress(planes, i, sizeof(Plane)));
        *plane = Plane(extracted[i][0], extracted[i][1], extracted[i][2], extracted[i][3]);
    }
}

// Each plane of the array is tested, however many there are; a null array tests none.
int32_t GeometryUtility_INTERNAL_CALL_TestPlanesAABB(ScriptingArrayPtr planes, const AABB* bounds)
{
    const int32_t count = ManagedArrayLength(planes);
    if (count == 0)
        return 1;
    const Plane* first = static_cast<const Plane*>(ManagedArrayElementAddress(planes, 0, sizeof(Plane)));
    return TestPlanesAABB(first, count, *bounds) ? 1 : 0;
}

} // namespace

void RegisterRenderSettingsBindings()
{
    RegisterBinding("VorlaEngine.RenderSettings::set_fog", &RenderSettings_set_fog);
    RegisterBinding("VorlaEngine.RenderSettings::INTERNAL_set_fogColor", &RenderSettings_INTERNAL_set_fogColor);
    RegisterBinding("VorlaEngine.RenderSettings::set_fogStartDistance", &RenderSettings_set_fogStartDistance);
    RegisterBinding("VorlaEngine.RenderSettings::set_fogEndDistance", &RenderSettings_set_fogEndDistance);
    RegisterBinding("VorlaEngine.RenderSettings::get_skybox", &RenderSettings_get_skybox);
    RegisterBinding("VorlaEngine.RenderSettings::set_skybox", &RenderSettings_set_skybox);
}

void RegisterGeometryUtilityBindings()
{
    RegisterBinding("VorlaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
                    &GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes);
    RegisterBinding("VorlaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
                    &GeometryUtility_INTERNAL_CALL_TestPlanesAABB);
}
