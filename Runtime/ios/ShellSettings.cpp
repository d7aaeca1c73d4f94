#include "Runtime/ios/ShellSettings.h"

#include "Runtime/camera/QualitySettings.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/FrameRate.h"
#include "Runtime/settings/PlayerSettings.h"

namespace {

template <class T> T FromSettings(T PlayerSettings::*field, T fallback)
{
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    return settings != nullptr ? settings->*field : fallback;
}

} // namespace

bool ShellGetDisableDepthAndStencil()
{
    return FromSettings(&PlayerSettings::disableDepthAndStencilBuffers, false);
}

bool ShellGetUseOSAutorotation()
{
    return FromSettings(&PlayerSettings::useOSAutorotation, true);
}

int32_t ShellGetAccelerometerFrequency()
{
    return FromSettings(&PlayerSettings::accelerometerFrequency, 60);
}

int32_t ShellGetAppInBackgroundBehavior()
{
    return FromSettings(&PlayerSettings::iosAppInBackgroundBehavior, 0);
}

int ClampMSAASampleCount(int antiAliasing)
{
    return antiAliasing < 0 ? 0 : (antiAliasing > 4 ? 4 : antiAliasing);
}

int ShellGetMSAASampleCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetLevels().empty())
        return 0;
    return ClampMSAASampleCount(quality->GetCurrent().antiAliasing);
}

bool ShellUseSRGB()
{
    return GetActiveColorSpace() == 1;
}

int ClampTargetFrameRate(int frameRate)
{
    return frameRate < 1 ? 30 : (frameRate > 60 ? 60 : frameRate);
}

int ShellGetTargetFrameRate()
{
    return ClampTargetFrameRate(GetTargetFrameRate());
}
