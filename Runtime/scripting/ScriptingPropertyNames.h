// Shader property ids of managed strings.
#pragma once

#include <cstdint>

#include "Runtime/scripting/managed/ManagedTypes.h"

// -1 for a null string, else the property-name index of its UTF-8 text (the same name
// always gives the same id).
int32_t ScriptingStringToPropertyID(ScriptingStringPtr name);
