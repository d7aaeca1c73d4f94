// Engine events: an ordered set of calls invoked with zero to four arguments. Persistent
// calls come from serialized records (target, method name, call mode, stored argument, state)
// and are bound lazily, at the first invocation after construction or deserialization;
// runtime listeners are delegates added by code and run after them. Listener exceptions are
// not caught: they reach the code that invoked the event. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/ISerializationCallbackReceiver.h"
#include "Scripting/VorlaEngine/events/EventCalls.h"

namespace VorlaEngine {

class EngineEventBase;

enum class PersistentCallMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

enum class EventCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

} // namespace VorlaEngine

TARNIC_ENUM(VorlaEngine::PersistentCallMode)
TARNIC_ENUM(VorlaEngine::EventCallState)

namespace VorlaEngine {

// The stored argument of a persistent call (one value per mode).
class EventArgumentCache final : public System::Object, public virtual ISerializationCallbackReceiver
{
    TARNIC_CLASS(EventArgumentCache, System::Object)

    Ref<VorlaEngine::Object> get_objectArgument() { return m_ObjectValue; }
    Ref<System::String> get_objectArgumentTypeName() { return m_ObjectValueTypeName; }
    int32_t get_intArgument() { return m_IntValue; }
    float get_floatArgument() { return m_FloatValue; }
    Ref<System::String> get_stringArgument() { return m_StringValue; }
    bool get_boolArgument() { return m_BoolValue; }

    // Cuts the type name before its version, culture and key-token parts.
    void TrimTypeName();
    void OnBeforeSerialize() override { TrimTypeName(); }
    void OnAfterDeserialize() override { TrimTypeName(); }

    Ref<VorlaEngine::Object> m_ObjectValue;
    Ref<System::String> m_ObjectValueTypeName;
    int32_t m_IntValue;
    float m_FloatValue;
    Ref<System::String> m_StringValue;
    bool m_BoolValue;
};

class PersistentEventCall final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(PersistentEventCall, System::Object)
    PersistentEventCall();

    Ref<VorlaEngine::Object> get_target() { return m_TargetObject; }
    Ref<System::String> get_methodName() { return m_FunctionName; }
    PersistentCallMode get_mode() { return m_CallMode; }
    Ref<EventArgumentCache> get_arguments() { return m_ArgumentCache; }

    // A live target and a method name.
    bool IsValid();
    // The call this record stands for, or null (off, no method, unknown mode).
    Ref<EventCallBase> BuildCall(Ref<EngineEventBase> owner);
    static Ref<EventCallBase> BuildObjectArgumentCall(Ref<VorlaEngine::Object> target, Ref<MethodInfo> method,
                                                      Ref<EventArgumentCache> arguments);

    Ref<VorlaEngine::Object> m_TargetObject;
    Ref<System::String> m_FunctionName;
    PersistentCallMode m_CallMode;
    Ref<EventArgumentCache> m_ArgumentCache;
    EventCallState m_State;
};

typedef System::Collections::Generic::List<Ref<EventCallBase>> EventCallBaseList;

class EventCallList final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(EventCallList, System::Object)
    EventCallList();

    void AddPersistentCall(Ref<EventCallBase> call);
    void AddListener(Ref<EventCallBase> call);
    // Every runtime entry matching (target, method); persistent entries stay.
    void RemoveListener(Ref<System::Object> target, Ref<MethodInfo> method);
    void ClearPersistentCalls();
    void Invoke(Ref<Array<Ref<System::Object>>> args);

    Ref<EventCallBaseList> m_PersistentEntries;
    Ref<EventCallBaseList> m_RuntimeEntries;
    Ref<EventCallBaseList> m_InvocationEntries;
    bool m_Dirty;
};

class PersistentEventCallGroup final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(PersistentEventCallGroup, System::Object)
    PersistentEventCallGroup();

    void BuildCalls(Ref<EventCallList> list, Ref<EngineEventBase> owner);

    Ref<System::Collections::Generic::List<Ref<PersistentEventCall>>> m_CallRecords;
};

class EngineEventBase : public System::Object, public virtual ISerializationCallbackReceiver
{
    TARNIC_CLASS_WITH_CTORS(EngineEventBase, System::Object)
    EngineEventBase();

    void AddRuntimeCall(Ref<EventCallBase> call) { m_CallList->AddListener(call); }
    void RemoveListener(Ref<System::Object> target, Ref<MethodInfo> method)
    {
        m_CallList->RemoveListener(target, method);
    }
    void Invoke(Ref<Array<Ref<System::Object>>> args);

    Ref<MethodInfo> ResolveMethod(Ref<PersistentEventCall> record);
    Ref<MethodInfo> ResolveMethod(Ref<System::String> name, Ref<System::Object> target, PersistentCallMode mode,
                                  Ref<System::Type> argumentType);
    // An instance method (public or not, inherited too) of the target's type with exactly
    // these parameter types, or null.
    static Ref<MethodInfo> FindValidMethod(Ref<System::Object> target, Ref<System::String> name,
                                           Ref<Array<Ref<System::Type>>> types);
    // The engine-object class a stored type name names (found as the engine API's when it has
    // no assembly part, else as given); VorlaEngine.Object for an empty name, one not found,
    // or a class that is no engine object.
    static Ref<System::Type> ResolveObjectArgumentType(Ref<System::String> typeName);

    void MarkPersistentCallsDirty();
    void RebuildPersistentCallsIfDirty();

    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;
    Ref<TarnicString> ToString() override;

    virtual Ref<MethodInfo> FindEventMethod(Ref<System::String> name, Ref<System::Object> target) = 0;
    virtual Ref<EventCallBase> CreateCall(Ref<System::Object> target, Ref<MethodInfo> method) = 0;

    Ref<EventCallList> m_CallList;
    Ref<PersistentEventCallGroup> m_PersistentCallGroup;
    Ref<System::String> m_EventTypeName;
    bool m_PersistentCallsDirty;
};

template <class... T> class EngineEventOf : public EngineEventBase
{
public:
    typedef EngineEventBase TarnicBaseType;
    typedef EventActionOf<T...> Action;
    static constexpr size_t kArity = sizeof...(T);
    static TarnicClass* StaticClass();

    EngineEventOf() { m_InvokeArguments = Array<Ref<System::Object>>::New(static_cast<int32_t>(kArity)); }
    explicit EngineEventOf(TarnicRawInit raw) : EngineEventBase(raw) {}

    void AddListener(Ref<Action> action) { AddRuntimeCall(CreateCall(action)); }
    void RemoveListener(Ref<Action> action)
    {
        EngineEventBase::RemoveListener(action->get_Target(), tarnic_delegate_get_method(action.Get()));
    }
    using EngineEventBase::RemoveListener;
    // The values (boxed for value types) go into the event's one argument array.
    void Invoke(T... values)
    {
        Store(std::index_sequence_for<T...>(), values...);
        EngineEventBase::Invoke(m_InvokeArguments);
    }

    Ref<MethodInfo> FindEventMethod(Ref<System::String> name, Ref<System::Object> target) override
    {
        Ref<Array<Ref<System::Type>>> types = Array<Ref<System::Type>>::New(static_cast<int32_t>(kArity));
        int32_t i = 0;
        ((types[i++] = TarnicTypeObject<T>()), ...);
        return FindValidMethod(target, name, types);
    }
    Ref<EventCallBase> CreateCall(Ref<System::Object> target, Ref<MethodInfo> method) override
    {
        return TarnicNew<EventCallOf<T...>>(target, method);
    }
    static Ref<EventCallBase> CreateCall(Ref<Action> action) { return TarnicNew<EventCallOf<T...>>(action); }

    Ref<Array<Ref<System::Object>>> m_InvokeArguments;

private:
    template <size_t... I> void Store(std::index_sequence<I...>, T... values)
    {
        ((m_InvokeArguments[static_cast<int32_t>(I)] = Boxed(values)), ...);
    }
    template <class U> static Ref<System::Object> Boxed(const U& value)
    {
        if constexpr (requires(U u) { u.Get(); })
            return TarnicUpcast(value.Get());
        else
            return TarnicBox(value);
    }
};

template <> class EngineEventOf<> : public EngineEventBase
{
    TARNIC_CLASS_WITH_CTORS(EngineEventOf, EngineEventBase)
    EngineEventOf();

    void AddListener(Ref<EventAction> action) { AddRuntimeCall(CreateCall(action)); }
    void RemoveListener(Ref<EventAction> action);
    using EngineEventBase::RemoveListener;
    void Invoke() { EngineEventBase::Invoke(m_InvokeArguments); }

    Ref<MethodInfo> FindEventMethod(Ref<System::String> name, Ref<System::Object> target) override;
    Ref<EventCallBase> CreateCall(Ref<System::Object> target, Ref<MethodInfo> method) override;
    static Ref<EventCallBase> CreateCall(Ref<EventAction> action);

    Ref<Array<Ref<System::Object>>> m_InvokeArguments;
};
typedef EngineEventOf<> EngineEvent;

template <class... T> void EngineEventMembers(TarnicClassBuilder& b)
{
    typedef EngineEventOf<T...> E;
    b.TypeAttributes(0x2000); // serializable
    b.Field("m_InvokeArguments", &E::m_InvokeArguments, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.VirtualMethod<&E::FindEventMethod>("FindEventMethod");
    b.VirtualMethod<static_cast<Ref<EventCallBase> (E::*)(Ref<System::Object>, Ref<MethodInfo>)>(&E::CreateCall)>(
        "CreateCall");
    b.Method<static_cast<void (E::*)(Ref<typename E::Action>)>(&E::AddListener)>("AddListener");
    b.Method<static_cast<void (E::*)(Ref<typename E::Action>)>(&E::RemoveListener)>("RemoveListener");
    b.Method<static_cast<void (E::*)(T...)>(&E::Invoke)>("Invoke");
}

template <class... T> TarnicClass* EngineEventOf<T...>::StaticClass()
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    TARNIC_GENERIC_CLASS_RECORD(EngineEventOf, "VorlaEngine", EventNames::kEvent[sizeof...(T)],
                                &EventDefinitions<sizeof...(T)>::Event, &EngineEventMembers<T...>,
                                &TarnicClassOf<T>::Get...)
}

} // namespace VorlaEngine
