// Helpers shared by the text tests.
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"

namespace TextTests {

inline Ref<System::String> S(const char* text)
{
    return tarnic_string_new(text);
}

// The managed exception the body raised, or null.
template <class F> System::Exception* Raised(F body)
{
    try {
        body();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return wrapper.GetException();
    }
    return nullptr;
}

} // namespace TextTests
