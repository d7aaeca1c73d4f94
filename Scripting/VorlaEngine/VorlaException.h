// VorlaEngine.VorlaException: the exception the engine's natives throw into scripts.
#pragma once

#include "Platform/tarnic/TarnicException.h"

namespace VorlaEngine {

class VorlaException : public System::Exception
{
    TARNIC_CLASS_WITH_CTORS(VorlaException, System::Exception)
    VorlaException() {}
    explicit VorlaException(Ref<System::String> message) : System::Exception(message) {}
    VorlaException(Ref<System::String> message, Ref<System::Exception> innerException) : System::Exception(message)
    {
        m_InnerException = innerException;
    }
    const char* GetDefaultMessage() const override { return "A Vorla Runtime exception occured!"; }
};

} // namespace VorlaEngine
