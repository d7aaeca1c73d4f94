// VorlaEngine.VorlaException: the exception the engine's natives throw into scripts.
#pragma once

#include "Platform/tarnic/TarnicException.h"

namespace VorlaEngine {

class VorlaException : public System::Exception
{
    TARNIC_CLASS_WITH_CTORS(VorlaException, System::Exception)
    // Every constructor sets the result code E_POINTER.
    static constexpr int32_t kHResult = static_cast<int32_t>(0x80004003u);
    VorlaException() { m_HResult = kHResult; }
    explicit VorlaException(Ref<System::String> message) : System::Exception(message) { m_HResult = kHResult; }
    VorlaException(Ref<System::String> message, Ref<System::Exception> innerException) : System::Exception(message)
    {
        m_InnerException = innerException;
        m_HResult = kHResult;
    }
    const char* GetDefaultMessage() const override { return "A Vorla Runtime exception occured!"; }
};

} // namespace VorlaEngine
