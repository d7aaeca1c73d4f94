// Sending an engine light to the GI solver: its kind, position, direction, colour (in
// linear space, scaled by intensity and bounce intensity), range, cone and the falloff
// table, as the kit's light record.
#pragma once

#include <cstdint>

#include "Platform/enlighten/EnlightenUpdate.h"

class HLRTManager;
class Light;
struct Hash128;

// The light's forward axis (w 0); zero for a point light.
void GetGILightDirection(const Light& light, float out[4]);
// Per channel GammaToLinearSpace(colour x intensity x bounce intensity); alpha unconverted.
void GetGILightColor(const Light& light, float out[4]);

// The kit's falloff table with the engine's point-light attenuation in entries 2 to 14,
// built once on first use.
const Enlighten::LightFalloffTable& GetLightFalloffTable();
void BuildLightFalloffTable(Enlighten::LightFalloffTable& table);

// The record of one light; kind -1 when the light sends nothing (area lights, unknown
// types, bounce intensity 0).
struct GILightRecord
{
    int32_t kind = -1;
    union {
        Enlighten::Spotlight spot;
        Enlighten::PointLight point;
        Enlighten::DirectionalLight directional;
    };
    GILightRecord() : spot() {}
};
bool MakeGILightRecord(const Hash128& hash, const Light& light, GILightRecord& record);

// Sends the light's current state; false for a missing manager or light, an area or
// unknown type and a zero bounce intensity.
bool UpdateGILight(const Hash128& hash, const Light* light, HLRTManager* manager);
