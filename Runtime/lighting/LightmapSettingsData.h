// What the render loops read of the lightmap settings: the lightmap mode and directional
// mode, the static and realtime lightmap entries and their decode values. This player has
// no baked lighting: the tables are empty and the decode values the defaults, so every
// node that names a lightmap index binds the empty entry.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

// Texture ids of one static lightmap: colour and directional.
struct StaticLightmapEntry
{
    TextureID color;
    TextureID directional;
};

// Texture ids of one realtime lightmap.
struct RealtimeLightmapEntry
{
    TextureID lightmap;
    TextureID directionality;
    TextureID normal;
};

// The lightmap data as node set-up reads it. The arrays are borrowed from the owner.
struct LightmapData
{
    uint32_t mode = 0;
    // 0 non-directional, 1 directional, 2 directional with specular.
    int32_t directionalMode = 0;
    const StaticLightmapEntry* staticEntries = nullptr;
    int32_t staticCount = 0;
    const RealtimeLightmapEntry* realtimeEntries = nullptr;
    int32_t realtimeCount = 0;
};

// The snapshot of the lightmap settings that render jobs read; jobs take a reference for
// their lifetime.
class SharedLightmapSettingsData : public ThreadSharedObject
{
public:
    LightmapData data;
    Vector4f decodeValues;
    Vector4f realtimeDecodeValues;
    float indirectOutputScale = 1.0f;
};

// The current snapshot, one reference added for the caller (release it when done).
SharedLightmapSettingsData* AcquireSharedLightmapSettingsData();
// The lightmap data of the current settings (valid until the settings change).
const LightmapData& GetLightmapData();
// Decode values of the static lightmaps and of the realtime ones (gamma-space RGBM
// defaults without lightmaps).
Vector4f GetLightmapDecodeValues();
Vector4f GetRealtimeLightmapDecodeValues();
