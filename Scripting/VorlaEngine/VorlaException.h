// VorlaEngine.VorlaException: the exception the engine's natives throw into scripts.
#pragma once

#include "Platform/tarnic/TarnicException.h"

namespace VorlaEngine {

class VorlaException : public System::Exception
{
    TARNIC_CLASS(VorlaException, System::Exception)
    const char* GetDefaultMessage() const override { return "A Vorla Runtime exception occured!"; }
};

} // namespace VorlaEngine
