// VorlaEngine.Light and VorlaEngine.LensFlare: a light's shadow settings and a flare's
// colour, as scripts change them.
#pragma once

#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"

namespace VorlaEngine {

class Light : public Behaviour
{
    TARNIC_CLASS(Light, Behaviour)
    // 0 none, 1 hard, 2 soft; any other value throws System.ArgumentException.
    void set_shadows(int32_t value);
    // Clamped into 0..1 (NaN: 1) with a warning.
    void set_shadowStrength(float value);
    void set_shadowCustomResolution(int32_t value);
};

class LensFlare : public Behaviour
{
    TARNIC_CLASS(LensFlare, Behaviour)
    Color get_color()
    {
        Color value = Color();
        INTERNAL_get_color(value);
        return value;
    }
    void set_color(Color value) { INTERNAL_set_color(value); }
    void INTERNAL_get_color(Color& value);
    void INTERNAL_set_color(Color& value);
};

} // namespace VorlaEngine
