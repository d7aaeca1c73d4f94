// Text helpers the Java interop sources share: managed strings from C++ text, and the tail of
// the message for a type the interop cannot pass.
#pragma once

#include <string>

#include "Platform/tarnic/TarnicString.h"

namespace VorlaEngine::java_interop_text {

inline constexpr const char* kUnsupportedTail = "' is not supported by the Java interop";

inline Ref<System::String> Text(const std::string& utf8)
{
    return tarnic_string_new(utf8.c_str());
}

} // namespace VorlaEngine::java_interop_text
