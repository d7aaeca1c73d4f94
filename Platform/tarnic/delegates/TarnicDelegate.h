// Delegates: System.Delegate and System.MulticastDelegate, and DelegateOf<R(A...)>, the base
// of every delegate type. A delegate holds its target, the record of its method and, when it
// was bound from compiled code, a thunk that calls the method directly; a combined delegate
// also holds its invocation list. Invoke walks the list in order and returns the last result.
//
//   class Callback : public System::DelegateOf<void(Ref<Camera>)>
//   {
//       TARNIC_DELEGATE(Callback, void(Ref<Camera>))
//   };
//   TARNIC_DEFINE_DELEGATE(Callback, "Game", "Callback")     // in its source file
//   Ref<Callback> d = TarnicNewDelegate<Callback, &Listener::OnCamera>(listener);
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInvoker.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace System {
class Delegate;
}
// Calls a single delegate's method through its method record (delegates bound by record).
TarnicObject* tarnic_delegate_invoke_record(System::Delegate* single, void** arguments);

namespace System {

class Delegate : public Object
{
    TARNIC_CLASS(Delegate, Object)

    Ref<Object> get_Target() const { return m_Target; }
    // The method record bound (null when the bound function was not registered).
    const TarnicMethodInfo* GetMethodRecord() const { return m_Method; }
    // The single delegates this one invokes, in order (a new array).
    Ref<Array<Ref<Delegate>>> GetInvocationList();
    int32_t GetInvocationCount() const;
    // Same class, and the same targets (by identity) and methods in the same order.
    bool Equals(Ref<Object> other) override;
    int32_t GetHashCode() override;
    // Invokes with boxed arguments (values unboxed to the parameter types); returns the
    // boxed result of the last call, or null.
    Ref<Object> DynamicInvoke(Ref<Array<Ref<Object>>> arguments);

    // The invocation list of `a` followed by that of `b`; either may be null. Delegates of
    // different classes raise System.InvalidCastException.
    static Ref<Delegate> Combine(Ref<Delegate> a, Ref<Delegate> b);
    // `source` without the last occurrence of `value`'s invocation list; null when nothing
    // remains, `source` itself when the list does not occur. Different classes raise
    // System.InvalidCastException.
    static Ref<Delegate> Remove(Ref<Delegate> source, Ref<Delegate> value);
    // `source` without every occurrence of `value`'s invocation list.
    static Ref<Delegate> RemoveAll(Ref<Delegate> source, Ref<Delegate> value);

    // Typed entry of DynamicInvoke for one delegate type (arguments in invoker form).
    virtual TarnicObject* InvokeWithArguments(void** arguments);
    virtual int32_t GetParameterCount() const { return -1; }
    virtual const TarnicType* GetParameterType(int32_t) const { return nullptr; }

    void* m_MethodPtr; // thunk (target, arguments...) when bound from compiled code, else null
    Ref<Object> m_Target;
    const TarnicMethodInfo* m_Method;
    Ref<Array<Ref<Delegate>>> m_Invocations; // null for a single delegate
};

class MulticastDelegate : public Delegate
{
    TARNIC_CLASS(MulticastDelegate, Delegate)
};

template <class Sig> class DelegateOf;

// The thunk a delegate stores for a compiled function M.
template <auto M, class R, class... A> R TarnicDelegateThunk(TarnicObject* target, A... args)
{
    typedef TarnicSignature<decltype(M)> S;
    if constexpr (S::kStatic) {
        (void)target;
        return static_cast<R>(M(std::forward<A>(args)...));
    } else {
        typename S::Class* self = TarnicDowncast<typename S::Class>(target);
        if (self == nullptr)
            tarnic_codegen_raise_null_reference_exception();
        return static_cast<R>((self->*M)(std::forward<A>(args)...));
    }
}

// An argument in invoker form: the object for a reference, the address of the value.
template <class T> void* TarnicPackArgument(T& value)
{
    typedef std::remove_cv_t<std::remove_reference_t<T>> V;
    if constexpr (std::is_pointer_v<V>)
        return TarnicUpcast(value);
    else if constexpr (requires { value.Get(); })
        return TarnicUpcast(value.Get());
    else
        return const_cast<V*>(&value);
}

template <class R> R TarnicUnpackResult(TarnicObject* result)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return TarnicDowncast<std::remove_pointer_t<R>>(result);
    else if constexpr (requires(R r) { r.Get(); })
        return R(TarnicDowncast<std::remove_pointer_t<decltype(std::declval<R>().Get())>>(result));
    else
        return result == nullptr ? R() : TarnicUnbox<R>(result);
}

template <class R, class... A> class DelegateOf<R(A...)> : public MulticastDelegate
{
public:
    typedef R (*Thunk)(TarnicObject* target, A... args);
    typedef R Return;

    DelegateOf() = default;
    explicit DelegateOf(TarnicRawInit raw) : MulticastDelegate(raw) {}

    R Invoke(A... args)
    {
        if (!m_Invocations)
            return InvokeSingle(args...);
        Array<Ref<Delegate>>* list = m_Invocations.Get();
        int32_t count = list->GetLength();
        for (int32_t i = 0; i + 1 < count; ++i)
            static_cast<DelegateOf*>(list->Data()[i].Get())->InvokeSingle(args...);
        return static_cast<DelegateOf*>(list->Data()[count - 1].Get())->InvokeSingle(args...);
    }

    TarnicObject* InvokeWithArguments(void** arguments) override
    {
        return Call(arguments, std::index_sequence_for<A...>());
    }
    template <auto M> static Thunk ThunkOf() { return &TarnicDelegateThunk<M, R, A...>; }

    int32_t GetParameterCount() const override { return static_cast<int32_t>(sizeof...(A)); }
    const TarnicType* GetParameterType(int32_t index) const override
    {
        static TarnicTypeGetter const kTypes[sizeof...(A) + 1] = {&TarnicTypeOf<A>::Get..., nullptr};
        return index >= 0 && index < static_cast<int32_t>(sizeof...(A)) ? kTypes[index]() : nullptr;
    }

private:
    R InvokeSingle(A... args)
    {
        if (m_MethodPtr != nullptr)
            return reinterpret_cast<Thunk>(m_MethodPtr)(m_Target.Get(), args...);
        void* packed[sizeof...(A) + 1] = {TarnicPackArgument(args)..., nullptr};
        return TarnicUnpackResult<R>(tarnic_delegate_invoke_record(this, packed));
    }
    template <size_t... I> TarnicObject* Call(void** arguments, std::index_sequence<I...>)
    {
        (void)arguments;
        if constexpr (std::is_void_v<R>) {
            Invoke(TarnicArgument<A>::From(arguments[I])...);
            return nullptr;
        } else {
            return TarnicResult<std::remove_cv_t<std::remove_reference_t<R>>>::To(
                Invoke(TarnicArgument<A>::From(arguments[I])...));
        }
    }
};

} // namespace System

// The registered method record whose code is `code` in the class or its bases (null if none).
const TarnicMethodInfo* tarnic_delegate_find_method_by_code(TarnicClass* klass, void* code);
// A delegate of the class bound to (target, method record), as reflection binds one. Raises
// System.ArgumentException when the class is no delegate type, when the method does not fit
// its Invoke (parameter count and types, return type), when an instance method has no target
// or a static one has one, or when the target is not of the method's class.
System::Delegate* tarnic_delegate_create(TarnicClass* delegateClass, TarnicObject* target,
                                         const TarnicMethodInfo* method);
// The same, the method's parameters checked against the given classes (one per parameter)
// in place of the delegate's Invoke parameters when `parameterClasses` is not null.
System::Delegate* tarnic_delegate_create_checked(TarnicClass* delegateClass, TarnicObject* target,
                                                 const TarnicMethodInfo* method, TarnicClass* const* parameterClasses);
// Internal: a new delegate of the class bound by thunk.
System::Delegate* tarnic_delegate_new_bound(TarnicClass* delegateClass, TarnicObject* target, void* thunk,
                                            const TarnicMethodInfo* method);

// A delegate of type D bound to the compiled member function (or static function) M.
template <class D, auto M> D* TarnicNewDelegate(Ref<System::Object> target = nullptr)
{
    typedef TarnicSignature<decltype(M)> S;
    void* code = reinterpret_cast<void*>(&TarnicInvokeThunk<M>);
    const TarnicMethodInfo* method = nullptr;
    if constexpr (!S::kStatic) {
        if constexpr (requires { S::Class::StaticClass(); })
            method = tarnic_delegate_find_method_by_code(S::Class::StaticClass(), code);
        if (!target)
            tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                       "Delegate to an instance method cannot have null 'this'.");
    }
    return static_cast<D*>(tarnic_delegate_new_bound(D::StaticClass(), target.Get(),
                                                     reinterpret_cast<void*>(D::template ThunkOf<M>()), method));
}

// A delegate of type D bound to a static function M declared by `declaring` (for its record).
template <class D, auto M> D* TarnicNewStaticDelegate(TarnicClass* declaring = nullptr)
{
    const TarnicMethodInfo* method =
        declaring != nullptr
            ? tarnic_delegate_find_method_by_code(declaring, reinterpret_cast<void*>(&TarnicInvokeThunk<M>))
            : nullptr;
    return static_cast<D*>(tarnic_delegate_new_bound(D::StaticClass(), nullptr,
                                                     reinterpret_cast<void*>(D::template ThunkOf<M>()), method));
}

// Event add and remove: the combined delegate, which must be of type D (else
// System.InvalidCastException).
template <class D> Ref<D> TarnicDelegateCombine(Ref<D> field, Ref<System::Delegate> handler)
{
    return TarnicCast<D>(System::Delegate::Combine(field, handler).Get());
}
template <class D> Ref<D> TarnicDelegateRemove(Ref<D> field, Ref<System::Delegate> handler)
{
    return TarnicCast<D>(System::Delegate::Remove(field, handler).Get());
}

// Inside a delegate type's body (after the type, its Invoke signature).
#define TARNIC_DELEGATE(Type, ...) TARNIC_CLASS(Type, System::DelegateOf<__VA_ARGS__>)

template <class D> void TarnicDelegateMembers(TarnicClassBuilder& builder)
{
    builder.Method<&D::Invoke>("Invoke");
}

// Registers a delegate type with its Invoke method.
#define TARNIC_DEFINE_DELEGATE(Type, NameSpace, Name)                                                                  \
    TARNIC_DEFINE_CLASS(Type, NameSpace, Name, &TarnicDelegateMembers<Type>)
