#include "Platform/tarnic/invoke/TarnicAppDomain.h"

#include <mutex>
#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntimeInternal.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"

namespace {

struct AppDomainStatics
{
    Ref<System::AppDomain> s_CurrentDomain;
};

void AppDomainStaticConstructor()
{
    TarnicClass* klass = System::AppDomain::StaticClass();
    static_cast<AppDomainStatics*>(klass->m_StaticFields)->s_CurrentDomain = TarnicNew<System::AppDomain>();
}

bool SameHandler(TarnicObject* existing, TarnicObject* handler)
{
    if (existing == handler)
        return true;
    if (existing == nullptr || handler == nullptr)
        return false;
    const TarnicMethodInfo* equals = tarnic_class_get_method_from_name(existing->m_Class, "Equals", 1);
    if (equals == nullptr || (equals->m_Flags & kTarnicMethodStatic) != 0)
        return false;
    void* args[1] = {handler};
    System::Exception* exception = nullptr;
    TarnicObject* result = tarnic_runtime_invoke(equals, existing, args, 1, &exception);
    return exception == nullptr && result != nullptr && result->m_Class == TarnicClassOf<bool>::Get() &&
           *static_cast<bool*>(tarnic_object_unbox(result));
}

} // namespace

TARNIC_DEFINE_CLASS(System::UnhandledExceptionEventArgs, "System", "UnhandledExceptionEventArgs",
                    [](TarnicClassBuilder& b) {
                        b.Field("_exception", &System::UnhandledExceptionEventArgs::m_Exception, kTarnicFieldPrivate);
                        b.Field("_isTerminating", &System::UnhandledExceptionEventArgs::m_IsTerminating,
                                kTarnicFieldPrivate);
                        b.Method<&System::UnhandledExceptionEventArgs::get_ExceptionObject>("get_ExceptionObject");
                        b.Method<&System::UnhandledExceptionEventArgs::get_IsTerminating>("get_IsTerminating");
                    })
TARNIC_DEFINE_CLASS(System::AppDomain, "System", "AppDomain", [](TarnicClassBuilder& b) {
    b.Statics<AppDomainStatics>();
    b.StaticField("s_CurrentDomain", &AppDomainStatics::s_CurrentDomain, kTarnicFieldPrivate);
    b.StaticConstructor(&AppDomainStaticConstructor);
    b.Field("_unhandledException", &System::AppDomain::m_UnhandledExceptionHandlers, kTarnicFieldPrivate);
    b.Method<&System::AppDomain::get_CurrentDomain>("get_CurrentDomain");
    b.Method<&System::AppDomain::add_UnhandledException>("add_UnhandledException");
    b.Method<&System::AppDomain::remove_UnhandledException>("remove_UnhandledException");
})

namespace {
// Guards the handler list of the domain.
std::mutex& HandlerListMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

namespace System {

Ref<AppDomain> AppDomain::get_CurrentDomain()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return static_cast<AppDomainStatics*>(klass->m_StaticFields)->s_CurrentDomain;
}

void AppDomain::add_UnhandledException(Ref<Object> handler)
{
    if (!handler)
        return;
    std::lock_guard<std::mutex> lock(HandlerListMutex());
    Array<Ref<Object>>* old = m_UnhandledExceptionHandlers.Get();
    int32_t count = old != nullptr ? old->GetLength() : 0;
    Array<Ref<Object>>* handlers = Array<Ref<Object>>::New(count + 1);
    for (int32_t i = 0; i < count; ++i)
        handlers->Data()[i] = old->Data()[i];
    handlers->Data()[count] = handler;
    m_UnhandledExceptionHandlers = handlers;
}

void AppDomain::remove_UnhandledException(Ref<Object> handler)
{
    if (!handler)
        return;
    std::lock_guard<std::mutex> lock(HandlerListMutex());
    Array<Ref<Object>>* old = m_UnhandledExceptionHandlers.Get();
    int32_t count = old != nullptr ? old->GetLength() : 0;
    int32_t found = -1;
    for (int32_t i = count - 1; i >= 0 && found < 0; --i)
        if (SameHandler(old->Data()[i].Get(), handler.Get()))
            found = i;
    if (found < 0)
        return;
    Array<Ref<Object>>* handlers = count > 1 ? Array<Ref<Object>>::New(count - 1) : nullptr;
    for (int32_t i = 0, j = 0; i < count; ++i)
        if (i != found)
            handlers->Data()[j++] = old->Data()[i];
    m_UnhandledExceptionHandlers = handlers;
}

} // namespace System

void tarnic_unhandled_exception(System::Exception* exception)
{
    Ref<System::AppDomain> domain;
    Ref<System::UnhandledExceptionEventArgs> eventArgs;
    try {
        domain = System::AppDomain::get_CurrentDomain();
        eventArgs = TarnicNew<System::UnhandledExceptionEventArgs>(Ref<TarnicObject>(exception), false);
    } catch (const TarnicExceptionWrapper&) {
        tarnic_log(0, "Could not report an unhandled exception: the domain is not usable");
        return;
    }
    Ref<Array<Ref<TarnicObject>>> handlers;
    {
        std::lock_guard<std::mutex> lock(HandlerListMutex());
        handlers = domain->m_UnhandledExceptionHandlers;
    }
    int32_t count = handlers ? handlers->GetLength() : 0;
    for (int32_t i = 0; i < count; ++i) {
        TarnicObject* handler = handlers->Data()[i].Get();
        const TarnicMethodInfo* invoke = tarnic_class_get_method_from_name(handler->m_Class, "Invoke", 2);
        if (invoke == nullptr) {
            tarnic_log(0, "Unhandled-exception handler of class '%s' has no Invoke(sender, e) method",
                       tarnic_class_get_full_name(handler->m_Class).c_str());
            continue;
        }
        void* args[2] = {domain.Get(), eventArgs.Get()};
        System::Exception* thrown = nullptr;
        tarnic_runtime_invoke(invoke, handler, args, 2, &thrown);
        if (thrown != nullptr) {
            std::string text = "?";
            try {
                text = tarnic_string_to_utf8(thrown->ToString().Get());
            } catch (const TarnicExceptionWrapper&) {
            }
            tarnic_log(0, "An unhandled-exception handler threw: %s", text.c_str());
        }
    }
}
