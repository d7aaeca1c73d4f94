// Invocation with argument pointers and the exception out-slot, virtual resolution,
// invocation by name with boxed arguments, and the domain's unhandled-exception event.
#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>
#include <string>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/invoke/TarnicAppDomain.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"

namespace InvokeTests {

class IGreeter
{
    TARNIC_INTERFACE(IGreeter)
    virtual int32_t Greet() = 0;
};

class Base : public System::Object, public virtual IGreeter
{
    TARNIC_CLASS(Base, System::Object)
    virtual int32_t Speak() { return 1; }
    int32_t Greet() override { return 10; }
    int32_t Add(int32_t a, int32_t b) { return a + b + m_Bias; }
    double Half(double value) { return value / 2; }
    Ref<System::String> Echo(Ref<System::String> text) { return text; }
    Ref<System::String> Echo(int32_t value) { return tarnic_string_new(std::to_string(value * 2).c_str()); }
    void Bump(int32_t& counter) { counter += 5; }
    void Fail(Ref<System::String> message)
    {
        tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(),
                                   tarnic_string_to_utf8(message.Get()).c_str());
    }
    void FailNatively() { throw std::runtime_error("disk on fire"); }
    void EndThread() { pthread_exit(nullptr); }
    static int32_t Twice(int32_t value) { return 2 * value; }

    int32_t m_Bias;
};

class Derived final : public Base
{
    TARNIC_CLASS(Derived, Base)
    int32_t Speak() override { return 2; }
    int32_t Greet() override { return 20; }
};

// Shaped like an UnhandledExceptionEventHandler delegate: Invoke(sender, e).
class Handler : public System::Object
{
    TARNIC_CLASS(Handler, System::Object)
    void Invoke(Ref<System::Object> sender, Ref<System::UnhandledExceptionEventArgs> e)
    {
        ++m_Calls;
        m_Sender = sender;
        m_Seen = e->get_ExceptionObject();
        m_Terminating = e->get_IsTerminating();
        if (m_Throws)
            tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "handler failed");
    }

    int32_t m_Calls;
    bool m_Throws;
    bool m_Terminating;
    Ref<System::Object> m_Sender;
    Ref<System::Object> m_Seen;
};

} // namespace InvokeTests

using namespace InvokeTests;

TARNIC_DEFINE_INTERFACE(InvokeTests::IGreeter, "InvokeTests", "IGreeter",
                        [](TarnicClassBuilder& b) { b.Method<&IGreeter::Greet>("Greet"); })
TARNIC_DEFINE_CLASS(InvokeTests::Base, "InvokeTests", "Base", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, InvokeTests::Base, InvokeTests::IGreeter);
    b.Field("m_Bias", &Base::m_Bias);
    b.VirtualMethod<&Base::Speak>("Speak");
    b.VirtualMethod<&Base::Greet>("Greet");
    b.Method<&Base::Add>("Add");
    b.Method<&Base::Half>("Half");
    b.Method<static_cast<Ref<System::String> (Base::*)(Ref<System::String>)>(&Base::Echo)>("Echo");
    b.Method<static_cast<Ref<System::String> (Base::*)(int32_t)>(&Base::Echo)>("Echo");
    b.Method<&Base::Bump>("Bump");
    b.Method<&Base::Fail>("Fail");
    b.Method<&Base::FailNatively>("FailNatively");
    b.Method<&Base::EndThread>("EndThread");
    b.Method<&Base::Twice>("Twice");
    b.MethodWithoutCode("Stripped", 0, 0);
})
TARNIC_DEFINE_CLASS(InvokeTests::Derived, "InvokeTests", "Derived", [](TarnicClassBuilder& b) {
    b.VirtualMethod<&Derived::Speak>("Speak");
    b.VirtualMethod<&Derived::Greet>("Greet");
})
TARNIC_DEFINE_CLASS(InvokeTests::Handler, "InvokeTests", "Handler",
                    [](TarnicClassBuilder& b) { b.Method<&Handler::Invoke>("Invoke"); })

namespace {

std::string g_LastLog;
int g_LogCount = 0;
void CaptureLog(int, const char* message)
{
    g_LastLog = message;
    ++g_LogCount;
}

const TarnicMethodInfo* MethodOf(TarnicClass* klass, const char* name, int count)
{
    const TarnicMethodInfo* method = tarnic_class_get_method_from_name(klass, name, count);
    EXPECT_NE(method, nullptr) << name;
    return method;
}

std::string Utf8(TarnicObject* string)
{
    return tarnic_string_to_utf8(static_cast<TarnicString*>(string));
}

std::string MessageOf(System::Exception* exception)
{
    return exception != nullptr ? Utf8(exception->get_Message().Get()) : "<none>";
}

template <class F> System::Exception* Raised(F body)
{
    try {
        body();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return wrapper.GetException();
    }
    return nullptr;
}

Array<Ref<TarnicObject>>* Args(std::initializer_list<TarnicObject*> items)
{
    Array<Ref<TarnicObject>>* array = Array<Ref<TarnicObject>>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (TarnicObject* item : items)
        array->Data()[i++] = item;
    return array;
}

TEST(TarnicInvoke, ValueResultComesBackBoxedAndTheSlotStaysNull)
{
    Base* target = TarnicNew<Base>();
    target->m_Bias = 100;
    int32_t a = 2, b = 3;
    void* args[] = {&a, &b};
    // A stale exception in the slot is cleared by a call that succeeds.
    System::Exception* exception = TarnicNewException<System::Exception>("stale");
    TarnicObject* result = tarnic_runtime_invoke(MethodOf(Base::StaticClass(), "Add", 2), target, args, 2, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(TarnicUnbox<int32_t>(result), 105);

    // A reference result is the reference; a static method ignores the object.
    TarnicString* text = tarnic_string_new("hi");
    void* echoArgs[] = {text};
    EXPECT_EQ(tarnic_runtime_invoke(MethodOf(Base::StaticClass(), "Echo", 1), target, echoArgs, 1, &exception), text);
    int32_t seven = 7;
    void* twiceArgs[] = {&seven};
    EXPECT_EQ(TarnicUnbox<int32_t>(
                  tarnic_runtime_invoke(MethodOf(Base::StaticClass(), "Twice", 1), nullptr, twiceArgs, 1, &exception)),
              14);
    // A void method gives null; a ref parameter writes through its address.
    int32_t counter = 1;
    void* bumpArgs[] = {&counter};
    EXPECT_EQ(tarnic_runtime_invoke(MethodOf(Base::StaticClass(), "Bump", 1), target, bumpArgs, 1, &exception),
              nullptr);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(exception, nullptr);
}

TEST(TarnicInvoke, FailuresComeBackThroughTheSlotAndNothingEscapes)
{
    Base* target = TarnicNew<Base>();
    TarnicString* message = tarnic_string_new("boom");
    void* failArgs[] = {message};
    int32_t one = 1;
    void* oneArg[] = {&one};
    struct Case
    {
        const char* method;
        int parameterCount;
        void* object;
        void** args;
        int argCount;
        TarnicClass* expectedClass;
        const char* messagePart;
    } cases[] = {
        {"Fail", 1, target, failArgs, 1, System::InvalidOperationException::StaticClass(), "boom"},
        {"Fail", 1, nullptr, failArgs, 1, System::NullReferenceException::StaticClass(), "Object reference"},
        {"Add", 2, target, oneArg, 1, System::ArgumentException::StaticClass(), "Parameter count mismatch."},
        {"Stripped", 0, target, nullptr, 0, System::ExecutionEngineException::StaticClass(),
         "InvokeTests.Base::Stripped' for which no ahead of time (AOT) code was generated."},
        {"FailNatively", 0, target, nullptr, 0, System::ExecutionEngineException::StaticClass(), "disk on fire"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        System::Exception* exception = nullptr;
        TarnicObject* result = tarnic_runtime_invoke(MethodOf(Base::StaticClass(), c.method, c.parameterCount),
                                                     c.object, c.args, c.argCount, &exception);
        EXPECT_EQ(result, nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->GetClass(), c.expectedClass);
        EXPECT_NE(MessageOf(exception).find(c.messagePart), std::string::npos) << MessageOf(exception);
    }

    // A thrown exception carries its managed stack trace text.
    System::Exception* exception = nullptr;
    tarnic_runtime_invoke(MethodOf(Base::StaticClass(), "Fail", 1), target, failArgs, 1, &exception);
    ASSERT_NE(exception, nullptr);
    std::string trace = Utf8(exception->get_StackTrace().Get());
    EXPECT_EQ(trace.rfind("  at ", 0), 0u) << trace;
    std::string full = Utf8(exception->ToString().Get());
    EXPECT_EQ(full.rfind("System.InvalidOperationException: boom\n  at ", 0), 0u) << full;

    // A null method is refused through the slot too; a null slot just drops the exception.
    EXPECT_EQ(tarnic_runtime_invoke(nullptr, target, nullptr, 0, &exception), nullptr);
    EXPECT_EQ(exception->GetClass(), System::ArgumentNullException::StaticClass());
    EXPECT_EQ(tarnic_runtime_invoke(MethodOf(Base::StaticClass(), "Fail", 1), target, failArgs, 1, nullptr), nullptr);
}

// A thread that ends inside a call unwinds through the invocation (a caught unwind would
// abort the process or come back as an exception).
TEST(TarnicInvoke, AThreadEndingInsideACallKeepsUnwinding)
{
    struct Run
    {
        Base* target;
        bool returned;
    } run = {TarnicNew<Base>(), false};
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(
                     &thread, nullptr,
                     [](void* data) -> void* {
                         Run& r = *static_cast<Run*>(data);
                         System::Exception* exception = nullptr;
                         tarnic_runtime_invoke(MethodOf(Base::StaticClass(), "EndThread", 0), r.target, nullptr, 0,
                                               &exception);
                         r.returned = true;
                         return nullptr;
                     },
                     &run));
    ASSERT_EQ(0, pthread_join(thread, nullptr));
    EXPECT_FALSE(run.returned);
}

TEST(TarnicInvoke, VirtualMethodResolvesToTheObjectsImplementation)
{
    Derived* derived = TarnicNew<Derived>();
    Base* base = TarnicNew<Base>();
    const TarnicMethodInfo* speak = MethodOf(Base::StaticClass(), "Speak", 0);
    const TarnicMethodInfo* derivedSpeak =
        tarnic_class_get_method_from_name(Derived::StaticClass(), "Speak", 0); // found on Derived first
    const TarnicMethodInfo* greet = MethodOf(IGreeter::StaticClass(), "Greet", 0);
    const TarnicMethodInfo* add = MethodOf(Base::StaticClass(), "Add", 2);

    EXPECT_EQ(derivedSpeak->m_DeclaringClass, Derived::StaticClass());
    EXPECT_EQ(tarnic_object_get_virtual_method(derived, speak), derivedSpeak);
    EXPECT_EQ(tarnic_object_get_virtual_method(base, speak), speak);
    EXPECT_EQ(tarnic_object_get_virtual_method(derived, greet)->m_DeclaringClass, Derived::StaticClass());
    EXPECT_EQ(tarnic_object_get_virtual_method(base, greet)->m_DeclaringClass, Base::StaticClass());
    EXPECT_EQ(tarnic_object_get_virtual_method(derived, add), add);
    EXPECT_EQ(tarnic_object_get_virtual_method(nullptr, add), nullptr);

    // Invoking the base record or the interface record on the derived object runs the override.
    System::Exception* exception = nullptr;
    EXPECT_EQ(TarnicUnbox<int32_t>(tarnic_runtime_invoke(speak, derived, nullptr, 0, &exception)), 2);
    EXPECT_EQ(TarnicUnbox<int32_t>(tarnic_runtime_invoke(greet, derived, nullptr, 0, &exception)), 20);
    EXPECT_EQ(exception, nullptr);
}

TEST(TarnicInvoke, InvokeMemberPicksTheOverloadThatFitsTheBoxedArguments)
{
    Base* target = TarnicNew<Base>();
    target->m_Bias = 1;
    TarnicString* text = tarnic_string_new("same");

    EXPECT_EQ(tarnic_runtime_invoke_member(target, "Echo", Args({text})), text);
    EXPECT_EQ(Utf8(tarnic_runtime_invoke_member(target, "Echo", Args({TarnicBox<int32_t>(21)}))), "42");
    EXPECT_EQ(TarnicUnbox<int32_t>(
                  tarnic_runtime_invoke_member(target, "Add", Args({TarnicBox<int32_t>(4), TarnicBox<int32_t>(5)}))),
              10);
    // Null for a value-type parameter passes zero.
    EXPECT_EQ(TarnicUnbox<int32_t>(tarnic_runtime_invoke_member(target, "Add", Args({nullptr, TarnicBox<int32_t>(5)}))),
              6);
    EXPECT_EQ(TarnicUnbox<double>(tarnic_runtime_invoke_member(target, "Half", Args({TarnicBox(3.0)}))), 1.5);
    // A ref parameter writes into the argument's box.
    TarnicObject* counter = TarnicBox<int32_t>(1);
    EXPECT_EQ(tarnic_runtime_invoke_member(target, "Bump", Args({counter})), nullptr);
    EXPECT_EQ(TarnicUnbox<int32_t>(counter), 6);

    struct Case
    {
        const char* name;
        Array<Ref<TarnicObject>>* args;
        const char* message;
    } misses[] = {
        {"Missing", nullptr, "Method 'InvokeTests.Base.Missing' not found."},
        {"Add", Args({TarnicBox<int32_t>(1)}), "Method 'InvokeTests.Base.Add' not found."},
        // An int is no double: boxed values match their class exactly.
        {"Half", Args({TarnicBox<int32_t>(3)}), "Method 'InvokeTests.Base.Half' not found."},
        // Static methods are not instance members.
        {"Twice", Args({TarnicBox<int32_t>(3)}), "Method 'InvokeTests.Base.Twice' not found."},
    };
    for (const Case& c : misses) {
        System::Exception* exception = Raised([&] { tarnic_runtime_invoke_member(target, c.name, c.args); });
        ASSERT_NE(exception, nullptr) << c.name;
        EXPECT_EQ(exception->GetClass(), System::MissingMethodException::StaticClass());
        EXPECT_EQ(MessageOf(exception), c.message);
    }
    // The method's own exception propagates unchanged.
    System::Exception* exception =
        Raised([&] { tarnic_runtime_invoke_member(target, "Fail", Args({tarnic_string_new("inner")})); });
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(MessageOf(exception), "inner");
    // A boxed argument of the wrong class for a chosen method is refused with its types.
    exception = Raised([&] {
        tarnic_runtime_invoke_boxed(MethodOf(Base::StaticClass(), "Half", 1), target, Args({TarnicBox<int32_t>(3)}));
    });
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(MessageOf(exception), "Object of type 'System.Int32' cannot be converted to type 'System.Double'.");
}

TEST(TarnicInvoke, UnhandledExceptionsReachEveryRegisteredHandlerInOrder)
{
    Ref<System::AppDomain> domain = System::AppDomain::get_CurrentDomain();
    ASSERT_TRUE(domain);
    EXPECT_EQ(System::AppDomain::get_CurrentDomain(), domain);
    Handler* first = TarnicNew<Handler>();
    Handler* throwing = TarnicNew<Handler>();
    Handler* last = TarnicNew<Handler>();
    throwing->m_Throws = true;
    domain->add_UnhandledException(first);
    domain->add_UnhandledException(throwing);
    domain->add_UnhandledException(last);
    tarnic_gc_collect(); // the handler list must keep them

    System::Exception* exception = TarnicNewException<System::InvalidCastException>("escaped");
    tarnic_set_log_callback(&CaptureLog);
    g_LogCount = 0;
    tarnic_unhandled_exception(exception);
    tarnic_set_log_callback(nullptr);
    // The throwing handler is logged and the next one still runs.
    EXPECT_EQ(g_LogCount, 1);
    EXPECT_EQ(g_LastLog.rfind("An unhandled-exception handler threw: System.ArgumentException: handler failed", 0), 0u)
        << g_LastLog;
    for (Handler* handler : {first, throwing, last}) {
        EXPECT_EQ(handler->m_Calls, 1);
        EXPECT_EQ(handler->m_Seen.Get(), exception);
        EXPECT_EQ(handler->m_Sender.Get(), domain.Get());
        EXPECT_FALSE(handler->m_Terminating);
    }

    // Removing a handler (and one never added) leaves the others.
    domain->remove_UnhandledException(throwing);
    domain->remove_UnhandledException(TarnicNew<Handler>());
    tarnic_unhandled_exception(exception);
    EXPECT_EQ(first->m_Calls, 2);
    EXPECT_EQ(throwing->m_Calls, 1);
    EXPECT_EQ(last->m_Calls, 2);
    domain->remove_UnhandledException(first);
    domain->remove_UnhandledException(last);
    tarnic_unhandled_exception(exception);
    EXPECT_EQ(first->m_Calls, 2);
}

} // namespace
