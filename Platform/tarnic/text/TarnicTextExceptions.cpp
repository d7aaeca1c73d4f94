#include "Platform/tarnic/text/TarnicTextExceptions.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(System::ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::FormatException, "System", "FormatException", &TarnicNoMembers)

namespace {
// The exception text with its "Parameter name" line; without a name, the message alone.
std::string WithParameterName(const char* message, const char* parameterName)
{
    std::string text = message != nullptr ? message : "";
    if (parameterName != nullptr && *parameterName != '\0')
        text += std::string("\nParameter name: ") + parameterName;
    return text;
}
} // namespace

void tarnic_raise_argument_out_of_range(const char* parameterName, const char* message)
{
    std::string text = WithParameterName(message, parameterName);
    tarnic_raise_new_exception(System::ArgumentOutOfRangeException::StaticClass(), text.c_str());
}

void tarnic_raise_argument_null(const char* parameterName)
{
    std::string text = WithParameterName("Value cannot be null.", parameterName);
    tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), text.c_str());
}

void tarnic_raise_format_exception(const char* message)
{
    tarnic_raise_new_exception(System::FormatException::StaticClass(), message);
}
