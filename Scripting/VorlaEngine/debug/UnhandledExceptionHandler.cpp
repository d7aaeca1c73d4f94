#include "Scripting/VorlaEngine/debug/UnhandledExceptionHandler.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine {

void UnhandledExceptionHandler::RegisterUECatcher()
{
    Ref<System::AppDomain> domain = System::AppDomain::get_CurrentDomain();
    if (domain)
        domain->add_UnhandledException(
            TarnicNewStaticDelegate<DomainExceptionHandler, &UnhandledExceptionHandler::HandleDomainException>(
                StaticClass()));
}

void UnhandledExceptionHandler::HandleDomainException(Ref<System::Object>,
                                                      Ref<System::UnhandledExceptionEventArgs> args)
{
    if (args) {
        if (Ref<System::Exception> exception = TarnicIsInst<System::Exception>(args->get_ExceptionObject().Get()))
            LogExceptionChain(nullptr, exception);
    }
    NativeUnhandledExceptionHandler();
}

void UnhandledExceptionHandler::LogExceptionChain(Ref<System::String>, Ref<System::Exception> exception)
{
    for (Ref<System::Exception> current = exception; current; current = current->get_InnerException())
        Debug::LogException(current);
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler()
{
    typedef void (*Native)();
    TARNIC_ICALL(Native, "VorlaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()")();
}

} // namespace VorlaEngine

using VorlaEngine::UnhandledExceptionHandler;

TARNIC_DEFINE_CLASS(VorlaEngine::UnhandledExceptionHandler::DomainExceptionHandler, "VorlaEngine",
                    "DomainExceptionHandler", [](TarnicClassBuilder& b) {
                        TarnicDelegateMembers<UnhandledExceptionHandler::DomainExceptionHandler>(b);
                        b.DeclaringClass(&UnhandledExceptionHandler::StaticClass);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::UnhandledExceptionHandler, "VorlaEngine", "UnhandledExceptionHandler",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, UnhandledExceptionHandler, RegisterUECatcher);
                        TARNIC_METHOD(b, UnhandledExceptionHandler, HandleDomainException);
                        TARNIC_METHOD(b, UnhandledExceptionHandler, LogExceptionChain);
                        TARNIC_METHOD(b, UnhandledExceptionHandler, NativeUnhandledExceptionHandler);
                    })
