#include "Runtime/lighting/LightmapSettingsData.h"

namespace {

struct DefaultLightmapSettings : SharedLightmapSettingsData
{
    DefaultLightmapSettings()
    {
        decodeValues = GetLightmapDecodeValues();
        realtimeDecodeValues = GetRealtimeLightmapDecodeValues();
    }
};

// The one snapshot: no lightmaps, default decode values. It keeps its own reference for
// the process, so callers' releases never free it.
SharedLightmapSettingsData* Current()
{
    static DefaultLightmapSettings s_Data;
    return &s_Data;
}

} // namespace

SharedLightmapSettingsData* AcquireSharedLightmapSettingsData()
{
    SharedLightmapSettingsData* data = Current();
    data->AddRef();
    return data;
}

const LightmapData& GetLightmapData()
{
    return Current()->data;
}

Vector4f GetLightmapDecodeValues()
{
    // Lightmaps are stored RGBM in gamma space: range 5, exponent 1.
    return Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
}

Vector4f GetRealtimeLightmapDecodeValues()
{
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}
