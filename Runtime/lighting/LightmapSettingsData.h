// What the render loops read of the lightmap settings: the lightmaps mode, the texture ids of
// the static and realtime lightmaps and their decode values, as one reference-counted
// snapshot. The active scene's LightmapSettings owns the snapshot and copies it before any
// change while render jobs hold it (copy on write); without settings a default snapshot
// without lightmaps stands in.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"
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

// The lightmap data as node set-up reads it. The arrays are borrowed from the snapshot.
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

// The snapshot render jobs read; jobs take a reference for their lifetime.
class SharedLightmapSettingsData : public ThreadSharedObject
{
public:
    SharedLightmapSettingsData();
    // A deep copy of the mode, the id arrays and the derived values.
    explicit SharedLightmapSettingsData(const SharedLightmapSettingsData& other);

    // 0 "Non-Directional", 1 "Directional", 2 "Directional Specular".
    int32_t lightmapsMode = 1;
    dynamic_array<StaticLightmapEntry> lightmapTextureIDs;
    dynamic_array<RealtimeLightmapEntry> realtimeLightmapTextureIDs;

    // Derived for the render loops; RefreshView after any change of the fields above.
    LightmapData data;
    Vector4f decodeValues;
    Vector4f realtimeDecodeValues;
    float indirectOutputScale = 1.0f;

    void RefreshView();
};

// The current snapshot, one reference added for the caller (release it when done).
SharedLightmapSettingsData* AcquireSharedLightmapSettingsData();
// The lightmap data of the current settings (valid until the settings change).
const LightmapData& GetLightmapData();
// Decode values of the active settings' static lightmaps (those of format 0 without any)
// and of the realtime ones (range 5, exponent 1/2.2 in gamma colour space, 1 otherwise).
Vector4f GetLightmapDecodeValues();
Vector4f GetRealtimeLightmapDecodeValues();
