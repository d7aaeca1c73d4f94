#include "Platform/tarnic/text/TarnicTextExceptions.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(System::ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::FormatException, "System", "FormatException", &TarnicNoMembers)

void tarnic_raise_argument_out_of_range(const char* parameterName, const char* message)
{
    std::string text = std::string(message) + "\nParameter name: " + parameterName;
    tarnic_raise_new_exception(System::ArgumentOutOfRangeException::StaticClass(), text.c_str());
}

void tarnic_raise_argument_null(const char* parameterName)
{
    std::string text = std::string("Value cannot be null.\nParameter name: ") + parameterName;
    tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), text.c_str());
}

void tarnic_raise_format_exception(const char* message)
{
    tarnic_raise_new_exception(System::FormatException::StaticClass(), message);
}
