#include "Runtime/lighting/LightmapSettingsData.h"

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/settings/ActiveColorSpace.h"

SharedLightmapSettingsData::SharedLightmapSettingsData()
    : lightmapTextureIDs(kMemLabelRenderer), realtimeLightmapTextureIDs(kMemLabelRenderer),
      decodeValues(GetTextureDecodeValues(0, 0)), realtimeDecodeValues(GetRealtimeLightmapDecodeValues())
{
    RefreshView();
}

SharedLightmapSettingsData::SharedLightmapSettingsData(const SharedLightmapSettingsData& other)
    : ThreadSharedObject(), lightmapsMode(other.lightmapsMode), lightmapTextureIDs(other.lightmapTextureIDs),
      realtimeLightmapTextureIDs(other.realtimeLightmapTextureIDs), decodeValues(other.decodeValues),
      realtimeDecodeValues(other.realtimeDecodeValues), indirectOutputScale(other.indirectOutputScale)
{
    RefreshView();
}

void SharedLightmapSettingsData::RefreshView()
{
    data.mode = 0;
    data.directionalMode = lightmapsMode;
    data.staticEntries = lightmapTextureIDs.data();
    data.staticCount = static_cast<int32_t>(lightmapTextureIDs.size());
    data.realtimeEntries = realtimeLightmapTextureIDs.data();
    data.realtimeCount = static_cast<int32_t>(realtimeLightmapTextureIDs.size());
}

namespace {

// Without settings: no lightmaps, default decode values. It keeps its own reference for the
// process, so callers' releases never free it.
SharedLightmapSettingsData* DefaultSnapshot()
{
    static SharedLightmapSettingsData* s_Data = new SharedLightmapSettingsData();
    return s_Data;
}

} // namespace

SharedLightmapSettingsData* AcquireSharedLightmapSettingsData()
{
    if (LightmapSettings* settings = GetLightmapSettings())
        return settings->AcquireSharedData();
    SharedLightmapSettingsData* data = DefaultSnapshot();
    data->AddRef();
    return data;
}

const LightmapData& GetLightmapData()
{
    if (LightmapSettings* settings = GetLightmapSettings())
        return settings->GetSharedData().data;
    return DefaultSnapshot()->data;
}

Vector4f GetLightmapDecodeValues()
{
    if (const LightmapSettings* settings = GetLightmapSettings())
        return GetLightmapDecodeValues(*settings);
    return GetTextureDecodeValues(0, 0);
}

Vector4f GetRealtimeLightmapDecodeValues()
{
    // Range 5; exponent 1/2.2 (the float nearest 0.45454547) in gamma colour space.
    return Vector4f(5.0f, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}
