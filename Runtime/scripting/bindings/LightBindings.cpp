// Internal calls of VorlaEngine.Light (shadow type, strength and custom resolution, stored
// copy on write so a cull job holding the light's data keeps its copy) and
// VorlaEngine.LensFlare (its colour). A null or destroyed receiver throws
// System.NullReferenceException with an empty message.
#include <cmath>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/lighting/LensFlare.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

// None, hard, soft: compared unsigned, so negative values are refused too.
constexpr uint32_t kLastShadowType = 2;

void Light_set_shadows(ScriptingObjectPtr self, int32_t value)
{
    Light& light = ManagedToNativeOrThrow<Light>(self);
    if (static_cast<uint32_t>(value) > kLastShadowType)
        ThrowManagedArgumentException("Invalid value for shadows");
    light.SetShadows(value);
}

// Clamped into 0..1 (NaN becomes 1) with a warning naming the value given.
void Light_set_shadowStrength(ScriptingObjectPtr self, float value)
{
    float clamped = value;
    if (std::isnan(value) || value > 1.0f)
        clamped = 1.0f;
    else if (value < 0.0f)
        clamped = 0.0f;
    if (clamped != value) { // always for NaN
        const Light* native = static_cast<const Light*>(ManagedObjectGetNativePtr(self));
        ReportLogMessageFormat(kLogModeWarning, native != nullptr ? native->GetInstanceID() : 0, __LINE__,
                               "Shadow strength %f was clamped to 0..1 range.", value);
    }
    Light& light = ManagedToNativeOrThrow<Light>(self);
    light.UnshareLightData();
    light.GetWritableLightData().m_Shadows.m_Strength = clamped;
}

void Light_set_shadowCustomResolution(ScriptingObjectPtr self, int32_t value)
{
    Light& light = ManagedToNativeOrThrow<Light>(self);
    light.UnshareLightData();
    light.GetWritableLightData().m_Shadows.m_CustomResolution = value;
}

void LensFlare_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBA* value)
{
    *value = ManagedToNativeOrThrow<LensFlare>(self).GetColor();
}

void LensFlare_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBA* value)
{
    ManagedToNativeOrThrow<LensFlare>(self).SetColor(*value);
}

} // namespace

void RegisterLightBindings()
{
    RegisterBinding("VorlaEngine.Light::set_shadows", &Light_set_shadows);
    RegisterBinding("VorlaEngine.Light::set_shadowStrength", &Light_set_shadowStrength);
    RegisterBinding("VorlaEngine.Light::set_shadowCustomResolution", &Light_set_shadowCustomResolution);
    RegisterBinding("VorlaEngine.LensFlare::INTERNAL_get_color", &LensFlare_INTERNAL_get_color);
    RegisterBinding("VorlaEngine.LensFlare::INTERNAL_set_color", &LensFlare_INTERNAL_set_color);
}
