// The UTF-8 text of a managed string, as the reflection tests compare names.
#pragma once

#include <string>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"

namespace reflection_test_text {

inline std::string Utf8(const Ref<System::String>& s)
{
    return tarnic_string_to_utf8(s.Get());
}

} // namespace reflection_test_text
