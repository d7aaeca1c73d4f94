#include "Scripting/VorlaEngine/animation/Animator.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController()
{
    typedef RuntimeAnimatorController* (*Native)(Animator*);
    return TARNIC_ICALL(Native, "VorlaEngine.Animator::get_runtimeAnimatorController()")(this);
}

int32_t Animator::StringToHash(Ref<System::String> name)
{
    typedef int32_t (*Native)(System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.Animator::StringToHash(System.String)")(name.Get());
}

void Animator::SetTriggerString(Ref<System::String> name)
{
    typedef void (*Native)(Animator*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.Animator::SetTriggerString(System.String)")(this, name.Get());
}

void Animator::ResetTriggerString(Ref<System::String> name)
{
    typedef void (*Native)(Animator*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.Animator::ResetTriggerString(System.String)")(this, name.Get());
}

} // namespace VorlaEngine

using VorlaEngine::Animator;

TARNIC_DEFINE_CLASS(VorlaEngine::RuntimeAnimatorController, "VorlaEngine", "RuntimeAnimatorController", TarnicNoMembers)
TARNIC_DEFINE_CLASS(Animator, "VorlaEngine", "Animator", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Animator, SetTrigger);
    TARNIC_METHOD(b, Animator, ResetTrigger);
    TARNIC_METHOD(b, Animator, get_runtimeAnimatorController);
    TARNIC_METHOD(b, Animator, StringToHash);
})
