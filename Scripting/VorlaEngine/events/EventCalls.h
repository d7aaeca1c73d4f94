// The calls an engine event holds: the EventAction delegates of zero to four arguments, the
// call objects over them (EventCall, EventCall<T1..T4>) and CachedArgumentCall<T>, which
// passes a stored argument. Calls built from a target and a method record bind the delegate
// through reflection; calls built from a delegate take it as it is.
//
// Reference-type arguments run on shared code: an instance over System.Object stands for
// every reference type, and its object's class (a run-time instance, see MakeGenericType)
// names the argument class the method is bound and checked against.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

using System::Reflection::MethodInfo;

// The generic definitions by arity (1 to 4).
template <size_t N> struct EventDefinitions;
#define VORLA_EVENT_DEFINITIONS(N)                                                                                     \
    template <> struct EventDefinitions<N>                                                                             \
    {                                                                                                                  \
        static TarnicClass* Action();                                                                                  \
        static TarnicClass* Call();                                                                                    \
        static TarnicClass* Event();                                                                                   \
    };
VORLA_EVENT_DEFINITIONS(1)
VORLA_EVENT_DEFINITIONS(2)
VORLA_EVENT_DEFINITIONS(3)
VORLA_EVENT_DEFINITIONS(4)
#undef VORLA_EVENT_DEFINITIONS

struct EventNames
{
    static constexpr const char* kAction[] = {"EventAction", "EventAction`1", "EventAction`2", "EventAction`3",
                                              "EventAction`4"};
    static constexpr const char* kCall[] = {"EventCall", "EventCall`1", "EventCall`2", "EventCall`3", "EventCall`4"};
    static constexpr const char* kEvent[] = {"EngineEvent", "EngineEvent`1", "EngineEvent`2", "EngineEvent`3",
                                             "EngineEvent`4"};
};

// ---- delegates ------------------------------------------------------------------------------

template <class... T> class EventActionOf final : public System::DelegateOf<void(T...)>
{
public:
    typedef System::DelegateOf<void(T...)> TarnicBaseType;
    static TarnicClass* StaticClass()
    {
        static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
        TARNIC_GENERIC_CLASS_RECORD(EventActionOf, "VorlaEngine", EventNames::kAction[sizeof...(T)],
                                    &EventDefinitions<sizeof...(T)>::Action, &TarnicDelegateMembers<EventActionOf>,
                                    &TarnicClassOf<T>::Get...)
    }
    EventActionOf() = default;
    explicit EventActionOf(TarnicRawInit raw) : TarnicBaseType(raw) {}
};

template <> class EventActionOf<> final : public System::DelegateOf<void()>
{
    TARNIC_DELEGATE(EventActionOf, void())
};
typedef EventActionOf<> EventAction;

// ---- calls ----------------------------------------------------------------------------------

class EventCallBase : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(EventCallBase, System::Object)
    EventCallBase() {}
    // Only validates: a null target, then a null method, raise System.ArgumentNullException.
    EventCallBase(Ref<System::Object> target, Ref<MethodInfo> method);

    virtual void Invoke(Ref<Array<Ref<System::Object>>> args) = 0;
    // The call's delegate is bound to this very target (identity) and this method.
    virtual bool Matches(Ref<System::Object> target, Ref<MethodInfo> method) = 0;

    // Null, an instance of the class (a boxed value only of exactly it) pass; anything else
    // raises System.ArgumentException naming both types.
    static void CheckArgumentOfClass(Ref<System::Object> arg, TarnicClass* expected);
    template <class T> static void CheckArgument(Ref<System::Object> arg)
    {
        CheckArgumentOfClass(arg, TarnicClassOf<T>::Get());
    }
    // A static method, a target that is no engine object, or a live engine object.
    static bool CanInvoke(Ref<System::Delegate> action);

protected:
    static bool DelegateMatches(System::Delegate* action, System::Object* target, MethodInfo* method);
    // A delegate of the class bound to target and method, checked against the argument classes.
    static System::Delegate* Bind(TarnicClass* delegateClass, Ref<System::Object> target, Ref<MethodInfo> method,
                                  TarnicClass* const* argumentClasses);
    [[noreturn]] static void RaiseArgumentCount(int32_t expected);
};

template <class... T> class EventCallOf : public EventCallBase
{
public:
    typedef EventCallBase TarnicBaseType;
    typedef EventActionOf<T...> Action;
    static constexpr size_t kArity = sizeof...(T);
    static TarnicClass* StaticClass();

    EventCallOf() {}
    explicit EventCallOf(TarnicRawInit raw) : EventCallBase(raw) {}
    explicit EventCallOf(Ref<Action> action) { m_Action = TarnicDelegateCombine<Action>(m_Action, action); }
    EventCallOf(Ref<System::Object> target, Ref<MethodInfo> method) : EventCallBase(target, method)
    {
        TarnicClass* classes[kArity] = {};
        ArgumentClasses(classes, std::index_sequence_for<T...>());
        m_Action = TarnicDelegateCombine<Action>(m_Action, Bind(Action::StaticClass(), target, method, classes));
    }

    void Invoke(Ref<Array<Ref<System::Object>>> args) override
    {
        if (!args || args->GetLength() != static_cast<int32_t>(kArity))
            RaiseArgumentCount(static_cast<int32_t>(kArity));
        TarnicClass* classes[kArity] = {};
        ArgumentClasses(classes, std::index_sequence_for<T...>());
        for (size_t i = 0; i < kArity; ++i)
            CheckArgumentOfClass(args[static_cast<int32_t>(i)], classes[i]);
        if (CanInvoke(m_Action))
            Call(args, std::index_sequence_for<T...>());
    }
    bool Matches(Ref<System::Object> target, Ref<MethodInfo> method) override
    {
        return DelegateMatches(m_Action.Get(), target.Get(), method.Get());
    }

    Ref<Action> m_Action;

private:
    // The class each argument is checked and bound against: the type argument itself, or for
    // the shared reference form the argument of this object's class.
    template <size_t... I> void ArgumentClasses(TarnicClass** classes, std::index_sequence<I...>)
    {
        ((classes[I] = ArgumentClass<T, I>()), ...);
    }
    template <class U, size_t I> TarnicClass* ArgumentClass()
    {
        if constexpr (std::is_same_v<U, Ref<System::Object>>) {
            if (TarnicClass* own = tarnic_generic_class_get_argument(GetClass(), static_cast<int>(I)))
                return own;
        }
        return TarnicClassOf<U>::Get();
    }
    template <class U> static U Convert(const Ref<System::Object>& value)
    {
        if constexpr (requires(U u) { u.Get(); }) {
            typedef std::remove_pointer_t<decltype(std::declval<U>().Get())> Target;
            return U(TarnicDowncast<Target>(value.Get()));
        } else {
            if (!value) // a null argument for a value parameter
                tarnic_codegen_raise_null_reference_exception();
            return TarnicUnbox<U>(value.Get());
        }
    }
    template <size_t... I> void Call(const Ref<Array<Ref<System::Object>>>& args, std::index_sequence<I...>)
    {
        m_Action->Invoke(Convert<T>(args[static_cast<int32_t>(I)])...);
    }
};

template <> class EventCallOf<> : public EventCallBase
{
    TARNIC_CLASS_WITH_CTORS(EventCallOf, EventCallBase)
    EventCallOf() {}
    explicit EventCallOf(Ref<EventAction> action);
    EventCallOf(Ref<System::Object> target, Ref<MethodInfo> method);

    // The arguments are ignored.
    void Invoke(Ref<Array<Ref<System::Object>>> args) override;
    bool Matches(Ref<System::Object> target, Ref<MethodInfo> method) override;

    Ref<EventAction> m_Action;
};
typedef EventCallOf<> EventCall;

template <class... T> void EventCallMembers(TarnicClassBuilder& b)
{
    typedef EventCallOf<T...> C;
    b.Field("m_Action", &C::m_Action, kTarnicFieldPrivate);
    b.VirtualMethod<&C::Invoke>("Invoke");
    b.VirtualMethod<&C::Matches>("Matches");
    TarnicAddConstructor<C, Ref<System::Object>, Ref<MethodInfo>>(b);
}

template <class... T> TarnicClass* EventCallOf<T...>::StaticClass()
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    TARNIC_GENERIC_CLASS_RECORD(EventCallOf, "VorlaEngine", EventNames::kCall[sizeof...(T)],
                                &EventDefinitions<sizeof...(T)>::Call, &EventCallMembers<T...>,
                                &TarnicClassOf<T>::Get...)
}

struct CachedArgumentCallDefinition
{
    static TarnicClass* StaticClass();
};

// A one-argument call that passes its stored argument whatever the event's arguments.
template <class T> class CachedArgumentCall final : public EventCallOf<T>
{
public:
    typedef EventCallOf<T> TarnicBaseType;
    static TarnicClass* StaticClass();

    CachedArgumentCall() {}
    explicit CachedArgumentCall(TarnicRawInit raw) : EventCallOf<T>(raw) {}
    CachedArgumentCall(Ref<VorlaEngine::Object> target, Ref<MethodInfo> method, T argument)
        : EventCallOf<T>(target, method)
    {
        m_CachedArguments = Array<Ref<System::Object>>::New(1);
        if constexpr (requires(T t) { t.Get(); })
            m_CachedArguments[0] = TarnicUpcast(argument.Get());
        else
            m_CachedArguments[0] = TarnicBox(argument);
    }

    void Invoke(Ref<Array<Ref<System::Object>>>) override { EventCallOf<T>::Invoke(m_CachedArguments); }

    Ref<Array<Ref<System::Object>>> m_CachedArguments;
};

template <class T> void CachedArgumentCallMembers(TarnicClassBuilder& b)
{
    typedef CachedArgumentCall<T> C;
    b.Field("m_CachedArguments", &C::m_CachedArguments, kTarnicFieldPrivate);
    b.VirtualMethod<&C::Invoke>("Invoke");
    TarnicAddConstructor<C, Ref<VorlaEngine::Object>, Ref<MethodInfo>, T>(b);
}

template <class T> TarnicClass* CachedArgumentCall<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(CachedArgumentCall, "VorlaEngine", "CachedArgumentCall`1",
                                &CachedArgumentCallDefinition::StaticClass, &CachedArgumentCallMembers<T>,
                                &TarnicClassOf<T>::Get)
}

} // namespace VorlaEngine
