// Small helpers the stage test files share (one unity build): the managed exception a call
// raises.
#pragma once

#include <functional>
#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"

namespace StageTests {

// The full name of the managed exception the call raises; "" when it raises none.
inline std::string ExceptionOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    return std::string();
}

} // namespace StageTests
