#include "Scripting/VorlaEngine/animation/AnimationCurve.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

// The base finalizer runs whether or not the clean-up threw; the exception goes on after it.
void AnimationCurve::Finalize()
{
    try {
        Cleanup();
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

float AnimationCurve::Evaluate(float time)
{
    typedef float (*Native)(AnimationCurve*, float);
    return TARNIC_ICALL(Native, "VorlaEngine.AnimationCurve::Evaluate(System.Single)")(this, time);
}

void AnimationCurve::Init(Ref<Array<Keyframe>> keys)
{
    typedef void (*Native)(AnimationCurve*, Array<Keyframe>*);
    TARNIC_ICALL(Native, "VorlaEngine.AnimationCurve::Init(VorlaEngine.Keyframe[])")(this, keys.Get());
}

void AnimationCurve::Cleanup()
{
    typedef void (*Native)(AnimationCurve*);
    TARNIC_ICALL(Native, "VorlaEngine.AnimationCurve::Cleanup()")(this);
}

} // namespace VorlaEngine

using VorlaEngine::AnimationCurve;

TARNIC_DEFINE_CLASS(AnimationCurve, "VorlaEngine", "AnimationCurve", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &AnimationCurve::m_Ptr, kTarnicFieldNotSerialized);
    b.Finalizer();
    TARNIC_METHOD(b, AnimationCurve, Evaluate);
})
