// Invokers: the generic thunks that call a compiled method with an argument array (the
// object itself for a reference argument, the address of the value otherwise) and give
// back the returned reference, a boxed value, or null.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicRef.h"

template <class T> struct TarnicArgument
{
    typedef std::remove_cv_t<std::remove_reference_t<T>> Value;
    static decltype(auto) From(void* argument)
    {
        if constexpr (std::is_lvalue_reference_v<T>)
            return *static_cast<Value*>(argument); // value by address, ref and out parameters
        else
            return Value(*static_cast<Value*>(argument));
    }
};

template <class U> U* TarnicDowncast(TarnicObject* object)
{
    if constexpr (std::is_base_of_v<TarnicObject, U>)
        return static_cast<U*>(object);
    else
        return object != nullptr ? dynamic_cast<U*>(object) : nullptr;
}
template <class U> TarnicObject* TarnicUpcast(U* pointer)
{
    if constexpr (std::is_base_of_v<TarnicObject, U>)
        return pointer;
    else
        return pointer != nullptr ? dynamic_cast<TarnicObject*>(pointer) : nullptr;
}

template <class U> struct TarnicArgument<Ref<U>>
{
    static Ref<U> From(void* argument) { return Ref<U>(TarnicDowncast<U>(static_cast<TarnicObject*>(argument))); }
};
template <class U> struct TarnicArgument<U*>
{
    static U* From(void* argument) { return TarnicDowncast<U>(static_cast<TarnicObject*>(argument)); }
};
// IntPtr is a native-sized value, passed by address like the other scalars.
template <> struct TarnicArgument<void*>
{
    static void* From(void* argument) { return *static_cast<void**>(argument); }
};

template <class R> struct TarnicResult
{
    static TarnicObject* To(const R& value) { return TarnicBox(value); }
};
template <class U> struct TarnicResult<Ref<U>>
{
    static TarnicObject* To(Ref<U> value) { return TarnicUpcast(value.Get()); }
};
template <class U> struct TarnicResult<U*>
{
    static TarnicObject* To(U* value) { return TarnicUpcast(value); }
};
template <> struct TarnicResult<void*>
{
    static TarnicObject* To(void* value) { return TarnicBox(value); }
};

template <class Sig> struct TarnicSignature;

// Calls a member function on the receiver; Self is C or const C.
template <class Self, class R, class... A> struct TarnicMemberCall
{
    typedef std::remove_const_t<Self> Class;
    typedef R Return;
    static constexpr bool kStatic = false;
    static constexpr int kParameterCount = sizeof...(A);
    template <auto M, size_t... I> static TarnicObject* Call(void* object, void** args, std::index_sequence<I...>)
    {
        Self* self;
        if constexpr (std::is_polymorphic_v<Class>)
            self = TarnicDowncast<Class>(static_cast<TarnicObject*>(object));
        else // a value type's method on a boxed receiver: the value after the header
            self = object != nullptr ? static_cast<Self*>(tarnic_object_unbox(static_cast<TarnicObject*>(object)))
                                     : nullptr;
        if (self == nullptr)
            tarnic_codegen_raise_null_reference_exception();
        if constexpr (std::is_void_v<R>) {
            (self->*M)(TarnicArgument<A>::From(args[I])...);
            return nullptr;
        } else {
            return TarnicResult<std::remove_cv_t<std::remove_reference_t<R>>>::To(
                (self->*M)(TarnicArgument<A>::From(args[I])...));
        }
    }
};

template <class C, class R, class... A> struct TarnicSignature<R (C::*)(A...)> : TarnicMemberCall<C, R, A...>
{
};
template <class C, class R, class... A>
struct TarnicSignature<R (C::*)(A...) const> : TarnicMemberCall<const C, R, A...>
{
};
template <class R, class... A> struct TarnicSignature<R (*)(A...)>
{
    typedef void Class;
    typedef R Return;
    static constexpr bool kStatic = true;
    static constexpr int kParameterCount = sizeof...(A);
    template <auto M, size_t... I> static TarnicObject* Call(void*, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            M(TarnicArgument<A>::From(args[I])...);
            return nullptr;
        } else {
            return TarnicResult<std::remove_cv_t<std::remove_reference_t<R>>>::To(
                M(TarnicArgument<A>::From(args[I])...));
        }
    }
};

template <auto M> TarnicObject* TarnicInvokeThunk(const TarnicMethodInfo*, void* object, void** args)
{
    typedef TarnicSignature<decltype(M)> S;
    return S::template Call<M>(object, args, std::make_index_sequence<S::kParameterCount>());
}
