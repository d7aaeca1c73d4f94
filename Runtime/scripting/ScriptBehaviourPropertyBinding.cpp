#include "Runtime/scripting/ScriptBehaviourPropertyBinding.h"

#include <cstring>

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
