// Internal calls of VorlaEngine.QualitySettings: the setters of the current level.
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/settings/ActiveColorSpace.h"

namespace {

void QualitySettings_set_shadowDistance(float distance)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetShadowDistance(distance);
}

// The managed ShadowResolution enumeration by its value.
void QualitySettings_set_shadowResolution(int32_t resolution)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetShadowResolution(resolution);
}

void QualitySettings_set_asyncUploadTimeSlice(int32_t milliseconds)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetAsyncUploadTimeSlice(milliseconds);
}

// The player settings' colour space when the device can work in it, else 0 (gamma; also
// while no player settings exist).
int32_t QualitySettings_get_activeColorSpace()
{
    return GetActiveColorSpace() == 1 ? 1 : 0;
}

} // namespace

void RegisterQualitySettingsBindings()
{
    RegisterInternalCall("VorlaEngine.QualitySettings::set_shadowDistance",
                         reinterpret_cast<const void*>(&QualitySettings_set_shadowDistance));
    RegisterInternalCall("VorlaEngine.QualitySettings::set_shadowResolution",
                         reinterpret_cast<const void*>(&QualitySettings_set_shadowResolution));
    RegisterInternalCall("VorlaEngine.QualitySettings::set_asyncUploadTimeSlice",
                         reinterpret_cast<const void*>(&QualitySettings_set_asyncUploadTimeSlice));
    RegisterInternalCall("VorlaEngine.QualitySettings::get_activeColorSpace",
                         reinterpret_cast<const void*>(&QualitySettings_get_activeColorSpace));
}
