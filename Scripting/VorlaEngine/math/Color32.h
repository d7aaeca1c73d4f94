// VorlaEngine.Color32: four byte channels (the engine's 4-byte colour).
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {

struct Color32
{
    TARNIC_STRUCT(Color32)

    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    Color32() = default;
    Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // Each channel clamped to [0, 1], times 255, truncated (NaN gives 0).
    static Color32 op_Implicit(Color c) { return Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }
    static Color op_Implicit(Color32 c)
    {
        return Color(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                     static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f);
    }

    Ref<TarnicString> ToString() const;

private:
    static uint8_t ToByte(float channel)
    {
        return static_cast<uint8_t>(MathSupport::SaturateToInt(Mathf::Clamp01(channel) * 255.0f) & 0xFF);
    }
};

} // namespace VorlaEngine
