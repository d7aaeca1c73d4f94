// Exceptions of the core library raised by the string, formatting and number classes.
#pragma once

#include "Platform/tarnic/TarnicException.h"

namespace System {

class ArgumentOutOfRangeException : public ArgumentException
{
    TARNIC_CLASS(ArgumentOutOfRangeException, ArgumentException)
    explicit ArgumentOutOfRangeException(Ref<String> message) : ArgumentException(message) {}
    const char* GetDefaultMessage() const override
    {
        return "Specified argument was out of the range of valid values.";
    }
};

class FormatException : public SystemException
{
    TARNIC_CLASS(FormatException, SystemException)
    explicit FormatException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "Invalid format."; }
};

} // namespace System

// Raise helpers (UTF-8 messages).
[[noreturn]] void tarnic_raise_argument_out_of_range(const char* parameterName, const char* message);
[[noreturn]] void tarnic_raise_argument_null(const char* parameterName);
[[noreturn]] void tarnic_raise_format_exception(const char* message);
