// VorlaEngine.UnhandledExceptionHandler: reports the exceptions the managed domain raises
// as unhandled through Debug.LogException, then calls the shell's hook. The engine calls
// RegisterUECatcher by name when the script assemblies are loaded.
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/invoke/TarnicAppDomain.h"

namespace VorlaEngine {

class UnhandledExceptionHandler final : public System::Object
{
    TARNIC_CLASS(UnhandledExceptionHandler, System::Object)

    // The domain event's handler shape (sender, event arguments).
    class DomainExceptionHandler final
        : public System::DelegateOf<void(Ref<System::Object>, Ref<System::UnhandledExceptionEventArgs>)>
    {
        TARNIC_DELEGATE(DomainExceptionHandler, void(Ref<System::Object>, Ref<System::UnhandledExceptionEventArgs>))
    };

    static void RegisterUECatcher();
    static void HandleDomainException(Ref<System::Object> sender, Ref<System::UnhandledExceptionEventArgs> args);
    // The exception, then each inner exception, outermost first; the title is not used.
    static void LogExceptionChain(Ref<System::String> title, Ref<System::Exception> exception);
    static void NativeUnhandledExceptionHandler();
};

} // namespace VorlaEngine
