// System.Reflection.MethodInfo and ConstructorInfo over the runtime's method records, the
// binding flags of method lookup, and the reflection side of delegates (binding a delegate
// type to a target and a method record, a delegate's method). Constructors are method
// records named ".ctor" whose invoker constructs the object in place (TarnicAddConstructor).
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/diagnostics/TarnicStackTrace.h"

namespace System::Reflection {

enum BindingFlags : int32_t
{
    kBindingDefault = 0,
    kBindingDeclaredOnly = 2,
    kBindingInstance = 4,
    kBindingStatic = 8,
    kBindingPublic = 16,
    kBindingNonPublic = 32,
};

class MethodInfo : public MethodBase
{
    TARNIC_CLASS_WITH_CTORS(MethodInfo, MethodBase)
    explicit MethodInfo(const TarnicMethodInfo* method) : MethodBase(method) {}

    Ref<Type> get_ReturnType();
    // Two method objects are equal when they stand for the same method record.
    bool Equals(Ref<Object> other) override;
    int32_t GetHashCode() override;
    // Reflection call: each argument a reference or a boxed value checked against its
    // parameter; exceptions of the method propagate.
    Ref<Object> Invoke(Ref<Object> target, Ref<Array<Ref<Object>>> parameters);

    // New instances of the method's attributes in declaration order; with `inherit`, those of
    // the base methods it overrides follow.
    Ref<Array<Ref<Object>>> GetCustomAttributes(bool inherit);

    static bool op_Equality(Ref<MethodInfo> a, Ref<MethodInfo> b);
    static bool op_Inequality(Ref<MethodInfo> a, Ref<MethodInfo> b) { return !op_Equality(a, b); }
};

class ConstructorInfo : public MethodBase
{
    TARNIC_CLASS_WITH_CTORS(ConstructorInfo, MethodBase)
    ConstructorInfo(const TarnicMethodInfo* method, TarnicClass* klass) : MethodBase(method), m_Made(klass) {}

    // A new object of the class this constructor was found on (for a run-time generic
    // instance, that instance), constructed with the arguments.
    Ref<Object> Invoke(Ref<Array<Ref<Object>>> parameters);

    TarnicClass* m_Made;
};

// The wrapper of an exception thrown by a method invoked through reflection; the thrown
// exception is the inner one.
class TargetInvocationException : public Exception
{
    TARNIC_CLASS_WITH_CTORS(TargetInvocationException, Exception)
    explicit TargetInvocationException(Ref<Exception> inner) { m_InnerException = inner; }
    TargetInvocationException(Ref<String> message, Ref<Exception> inner)
    {
        m_Message = message;
        m_InnerException = inner;
    }
    const char* GetDefaultMessage() const override
    {
        return "Exception has been thrown by the target of an invocation.";
    }
};

} // namespace System::Reflection

// Delegate.CreateDelegate (type, target, method): a delegate of the type bound to the target
// and the method's record (System.ArgumentException when they do not fit, see
// tarnic_delegate_create); null type or method raise System.ArgumentNullException.
System::Delegate* tarnic_delegate_create_from_method(System::Type* delegateType, TarnicObject* target,
                                                     System::Reflection::MethodInfo* method);
// Delegate.Method: a method object of the delegate's record (null record: a method object
// without record).
System::Reflection::MethodInfo* tarnic_delegate_get_method(System::Delegate* single);

// ---- constructors as method records ---------------------------------------------------------

template <class T, class... A, size_t... I>
void TarnicConstructInPlace(void* memory, void** args, std::index_sequence<I...>)
{
    ::new (memory) T(TarnicArgument<A>::From(args[I])...);
}

template <class T, class... A>
TarnicObject* TarnicConstructorInvoker(const TarnicMethodInfo*, void* memory, void** args)
{
    TarnicConstructInPlace<T, A...>(memory, args, std::index_sequence_for<A...>());
    return nullptr;
}

// Adds the constructor T(A...) as the instance method ".ctor" of the class being built.
template <class T, class... A> void TarnicAddConstructor(TarnicClassBuilder& builder)
{
    static constexpr TarnicTypeGetter kTypes[sizeof...(A) + 1] = {&TarnicTypeOf<A>::Get..., nullptr};
    TarnicInvoker invoker = &TarnicConstructorInvoker<T, A...>;
    builder.AddMethod(".ctor", reinterpret_cast<void*>(invoker), invoker, sizeof...(A), 0, nullptr, kTypes, nullptr);
}
