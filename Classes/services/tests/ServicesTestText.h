// The text of a managed string as the services tests compare it ("<null>" for none).
#pragma once

#include <string>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace services_test_text {

inline std::string Text(ScriptingStringPtr text)
{
    return text != nullptr ? ManagedStringToUtf8(text).c_str() : "<null>";
}

} // namespace services_test_text
