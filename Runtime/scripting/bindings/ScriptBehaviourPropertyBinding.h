// The animation binding of a script component's "m_Enabled" as a boolean curve value,
// registered with the animation interface (class 114, custom binding 24) at start-up when
// the interface exists.
#pragma once

#include <cstdint>

constexpr int32_t kScriptBehaviourBindingKind = 24;

class Behaviour;

// 1 when enabled, else 0.
float GetBehaviourEnabledBindingValue(const Behaviour& behaviour);
// Above 0.001 enables, below -0.001 enables, anything between disables.
void SetBehaviourEnabledBindingValue(Behaviour& behaviour, float value);
// Only value curves of the attribute "m_Enabled" bind.
bool IsBehaviourEnabledBindingAttribute(const char* attribute, bool objectReferenceCurve);
// The value type of the binding (Boolean).
int GetBehaviourEnabledBindingValueType();
