// VorlaEngine.Animator: the component that plays an animator controller; scripts set and
// reset its triggers by name and read its controller. Trigger names are hashed as
// StringToHash does (CRC-32 of the UTF-8 text); a trigger the controller lacks is ignored
// silently. Also VorlaEngine.RuntimeAnimatorController, the controller asset's wrapper.
#pragma once

#include "Scripting/VorlaEngine/objects/Behaviour.h"

namespace VorlaEngine {

class RuntimeAnimatorController : public Object
{
    TARNIC_CLASS(RuntimeAnimatorController, Object)
};

class Animator : public Behaviour
{
    TARNIC_CLASS(Animator, Behaviour)

    void SetTrigger(Ref<System::String> name) { SetTriggerString(name); }
    void ResetTrigger(Ref<System::String> name) { ResetTriggerString(name); }
    // Null when the animator has none.
    Ref<RuntimeAnimatorController> get_runtimeAnimatorController();
    // 0 for null and for the empty string.
    static int32_t StringToHash(Ref<System::String> name);

    void SetTriggerString(Ref<System::String> name);
    void ResetTriggerString(Ref<System::String> name);
};

} // namespace VorlaEngine
