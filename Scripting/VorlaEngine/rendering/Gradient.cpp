#include "Scripting/VorlaEngine/rendering/Gradient.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

// The base finalizer runs whether or not the clean-up threw; the exception goes on after it.
void Gradient::Finalize()
{
    try {
        Cleanup();
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

void Gradient::SetKeys(Ref<Array<GradientColorKey>> colorKeys, Ref<Array<GradientAlphaKey>> alphaKeys)
{
    typedef void (*Native)(Gradient*, Array<GradientColorKey>*, Array<GradientAlphaKey>*);
    TARNIC_ICALL(Native, "VorlaEngine.Gradient::SetKeys(VorlaEngine.GradientColorKey[],VorlaEngine.GradientAlphaKey[])")
    (this, colorKeys.Get(), alphaKeys.Get());
}

void Gradient::Init()
{
    typedef void (*Native)(Gradient*);
    TARNIC_ICALL(Native, "VorlaEngine.Gradient::Init()")(this);
}

void Gradient::Cleanup()
{
    typedef void (*Native)(Gradient*);
    TARNIC_ICALL(Native, "VorlaEngine.Gradient::Cleanup()")(this);
}

void Gradient::INTERNAL_CALL_Evaluate(Ref<Gradient> self, float time, Color& value)
{
    typedef void (*Native)(Gradient*, float, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.Gradient::INTERNAL_CALL_Evaluate(VorlaEngine.Gradient,System.Single,"
                         "VorlaEngine.Color&)")
    (self.Get(), time, &value);
}

} // namespace VorlaEngine

using VorlaEngine::Gradient;
using VorlaEngine::GradientAlphaKey;
using VorlaEngine::GradientColorKey;

TARNIC_DEFINE_STRUCT(VorlaEngine::GradientColorKey, "VorlaEngine", "GradientColorKey", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, GradientColorKey, color);
    TARNIC_STRUCT_FIELD(b, GradientColorKey, time);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::GradientAlphaKey, "VorlaEngine", "GradientAlphaKey", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, GradientAlphaKey, alpha);
    TARNIC_STRUCT_FIELD(b, GradientAlphaKey, time);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Gradient, "VorlaEngine", "Gradient", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &Gradient::m_Ptr, kTarnicFieldNotSerialized);
    b.Finalizer();
    TARNIC_METHOD(b, Gradient, Evaluate);
    TARNIC_METHOD(b, Gradient, SetKeys);
})
