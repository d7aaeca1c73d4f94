#include "Scripting/VorlaEngine/rendering/Light.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

void Light::set_shadows(int32_t value)
{
    typedef void (*Native)(Light*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Light::set_shadows(VorlaEngine.LightShadows)")(this, value);
}

void Light::set_shadowStrength(float value)
{
    typedef void (*Native)(Light*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Light::set_shadowStrength(System.Single)")(this, value);
}

void Light::set_shadowCustomResolution(int32_t value)
{
    typedef void (*Native)(Light*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Light::set_shadowCustomResolution(System.Int32)")(this, value);
}

void LensFlare::INTERNAL_get_color(Color& value)
{
    typedef void (*Native)(LensFlare*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.LensFlare::INTERNAL_get_color(VorlaEngine.Color&)")(this, &value);
}

void LensFlare::INTERNAL_set_color(Color& value)
{
    typedef void (*Native)(LensFlare*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.LensFlare::INTERNAL_set_color(VorlaEngine.Color&)")(this, &value);
}

} // namespace VorlaEngine

using VorlaEngine::LensFlare;
using VorlaEngine::Light;

TARNIC_DEFINE_CLASS(VorlaEngine::Light, "VorlaEngine", "Light", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Light, set_shadows);
    TARNIC_METHOD(b, Light, set_shadowStrength);
    TARNIC_METHOD(b, Light, set_shadowCustomResolution);
})
TARNIC_DEFINE_CLASS(VorlaEngine::LensFlare, "VorlaEngine", "LensFlare", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, LensFlare, get_color);
    TARNIC_METHOD(b, LensFlare, set_color);
})
