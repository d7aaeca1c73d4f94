// The animation binding of a script component's "m_Enabled" as a boolean curve value. The
// animation system registers it for class 114 when it exists.
#pragma once

class Behaviour;

// 1 when enabled, else 0.
float GetBehaviourEnabledBindingValue(const Behaviour& behaviour);
// Above 0.001 enables, below -0.001 enables, anything between disables.
void SetBehaviourEnabledBindingValue(Behaviour& behaviour, float value);
// Only value curves of the attribute "m_Enabled" bind.
bool IsBehaviourEnabledBindingAttribute(const char* attribute, bool objectReferenceCurve);
// The value type of the binding (Boolean).
int GetBehaviourEnabledBindingValueType();
