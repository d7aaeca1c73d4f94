// Internal calls of VorlaEngine.RenderSettings (the scene's fog and skybox),
// VorlaEngine.Graphics (blits) and VorlaEngine.GeometryUtility (frustum planes of a matrix,
// a box against planes). Without installed scene settings the render-settings calls change
// nothing and read null; without the graphics start-up's pass state a blit draws nothing.
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/render/RenderTexture.h"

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

// A copy through "Hidden/BlitCopy" (a null destination: the screen); a null source with a
// destination grabs the current camera's pixels into it.
void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr dest)
{
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (state == nullptr)
        return;
    ImageFilters::BlitCopy(*state, static_cast<Texture*>(ManagedObjectGetNativePtr(source)),
                           static_cast<RenderTexture*>(ManagedObjectGetNativePtr(dest)));
}

// The material's pass (-1: every pass) as a full-screen quad; the material is tested first.
void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr dest, ScriptingObjectPtr material,
                                    int32_t pass, int32_t setRT)
{
    Material* native = static_cast<Material*>(ManagedObjectGetNativePtr(material));
    if (native == nullptr)
        ThrowManagedArgumentException("material is null");
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (state == nullptr)
        return;
    ImageFilters::Blit(*state, static_cast<Texture*>(ManagedObjectGetNativePtr(source)),
                       static_cast<RenderTexture*>(ManagedObjectGetNativePtr(dest)), native, pass,
                       ManagedBoolean(setRT), -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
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

void RegisterGraphicsBindings()
{
    RegisterBinding("VorlaEngine.Graphics::Blit", &Graphics_Blit);
    RegisterBinding("VorlaEngine.Graphics::Internal_BlitMaterial", &Graphics_Internal_BlitMaterial);
}

void RegisterGeometryUtilityBindings()
{
    RegisterBinding("VorlaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
                    &GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes);
    RegisterBinding("VorlaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
                    &GeometryUtility_INTERNAL_CALL_TestPlanesAABB);
}
