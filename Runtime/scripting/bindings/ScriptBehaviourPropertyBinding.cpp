#include "Runtime/scripting/bindings/ScriptBehaviourPropertyBinding.h"

#include <cstring>

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/animation/GenericPropertyBinding.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/scripting/ScriptingManager.h"

float GetBehaviourEnabledBindingValue(const Behaviour& behaviour)
{
    return behaviour.GetEnabled() ? 1.0f : 0.0f;
}

void SetBehaviourEnabledBindingValue(Behaviour& behaviour, float value)
{
    const bool enabled = value > 0.001f || value < -0.001f;
    behaviour.SetEnabled(enabled);
}

bool IsBehaviourEnabledBindingAttribute(const char* attribute, bool objectReferenceCurve)
{
    return !objectReferenceCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

int GetBehaviourEnabledBindingValueType()
{
    return kPseudoClassBoolean;
}

namespace {

constexpr int32_t kScriptBehaviourClassID = 114;

float GetEnabled(Object& target)
{
    return GetBehaviourEnabledBindingValue(static_cast<Behaviour&>(target));
}

void SetEnabled(Object& target, float value)
{
    SetBehaviourEnabledBindingValue(static_cast<Behaviour&>(target), value);
}

GenericPropertyBinding* gBinding = nullptr;
IAnimation* gRegisteredWith = nullptr;

// After the animation interface and its binding cache exist (order 0).
void RegisterBinding(void*)
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || gRegisteredWith != nullptr)
        return;
    gBinding = VorlaNew<GenericPropertyBinding>(kMemLabelAnimation);
    gBinding->Register("m_Enabled", GetBehaviourEnabledBindingValueType(), &GetEnabled, &SetEnabled);
    animation->RegisterBinding(kScriptBehaviourClassID, kScriptBehaviourBindingKind, gBinding);
    gRegisteredWith = animation;
}

void UnregisterBinding(void*)
{
    if (gRegisteredWith == nullptr)
        return;
    gRegisteredWith->UnregisterBinding(kScriptBehaviourClassID, kScriptBehaviourBindingKind);
    gRegisteredWith = nullptr;
    VorlaDelete(gBinding, kMemLabelAnimation);
    gBinding = nullptr;
}

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(0, &RegisterBinding, &UnregisterBinding, 1, nullptr);

} // namespace
