#include "Scripting/VorlaEngine/events/EngineEvent.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/VorlaString.h"

namespace VorlaEngine {

using System::Type;

namespace {

const int32_t kFindMethodFlags = 52; // instance, public and non-public

Ref<Type> EngineObjectType()
{
    return TarnicTypeObject<VorlaEngine::Object>();
}

Ref<Array<Ref<Type>>> Types(std::initializer_list<Type*> types)
{
    Ref<Array<Ref<Type>>> array = Array<Ref<Type>>::New(static_cast<int32_t>(types.size()));
    int32_t i = 0;
    for (Type* type : types)
        array[i++] = type;
    return array;
}

bool IsLiveEngineObject(TarnicObject* object)
{
    VorlaEngine::Object* engineObject = TarnicIsInst<VorlaEngine::Object>(object);
    return engineObject != nullptr && Object::op_Inequality(engineObject, nullptr);
}

std::string Utf8(const Ref<System::String>& text)
{
    return tarnic_string_to_utf8(text.Get());
}

} // namespace

// ---- calls ----------------------------------------------------------------------------------

EventCallBase::EventCallBase(Ref<System::Object> target, Ref<MethodInfo> method)
{
    if (!target)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "target");
    if (!method)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "method");
}

void EventCallBase::CheckArgumentOfClass(Ref<System::Object> arg, TarnicClass* expected)
{
    if (!arg || tarnic_codegen_is_inst(arg.Get(), expected) != nullptr)
        return;
    Ref<Array<Ref<TarnicObject>>> values = Array<Ref<TarnicObject>>::New(2);
    values[0] = tarnic_object_get_type(arg.Get());
    values[1] = tarnic_type_get_object(expected);
    Ref<TarnicString> message =
        VorlaString::Format(tarnic_string_new("Passed argument is of the wrong type. Type:{0} Expected:{1}"), values);
    tarnic_raise_new_exception(System::ArgumentException::StaticClass(), Utf8(message).c_str());
}

bool EventCallBase::CanInvoke(Ref<System::Delegate> action)
{
    TarnicObject* target = action->get_Target().Get();
    if (target == nullptr || TarnicIsInst<VorlaEngine::Object>(target) == nullptr)
        return true;
    return IsLiveEngineObject(target);
}

bool EventCallBase::DelegateMatches(System::Delegate* action, System::Object* target, MethodInfo* method)
{
    return action != nullptr && method != nullptr && action->get_Target().Get() == target &&
           action->GetMethodRecord() == method->GetRecord();
}

System::Delegate* EventCallBase::Bind(TarnicClass* delegateClass, Ref<System::Object> target, Ref<MethodInfo> method,
                                      TarnicClass* const* argumentClasses)
{
    return tarnic_delegate_create_checked(delegateClass, target.Get(), method->GetRecord(), argumentClasses);
}

void EventCallBase::RaiseArgumentCount(int32_t expected)
{
    const std::string text = "Passed argument 'args' is invalid size. Expected size is " + std::to_string(expected);
    tarnic_raise_new_exception(System::ArgumentException::StaticClass(), text.c_str());
}

EventCallOf<>::EventCallOf(Ref<EventAction> action)
{
    m_Action = TarnicDelegateCombine<EventAction>(m_Action, action);
}

EventCallOf<>::EventCallOf(Ref<System::Object> target, Ref<MethodInfo> method) : EventCallBase(target, method)
{
    m_Action = TarnicDelegateCombine<EventAction>(m_Action, Bind(EventAction::StaticClass(), target, method, nullptr));
}

void EventCallOf<>::Invoke(Ref<Array<Ref<System::Object>>>)
{
    if (CanInvoke(m_Action))
        m_Action->Invoke();
}

bool EventCallOf<>::Matches(Ref<System::Object> target, Ref<MethodInfo> method)
{
    return DelegateMatches(m_Action.Get(), target.Get(), method.Get());
}

// ---- records --------------------------------------------------------------------------------

void EventArgumentCache::TrimTypeName()
{
    if (!m_ObjectValueTypeName || m_ObjectValueTypeName->get_Length() == 0)
        return;
    const std::string name = Utf8(m_ObjectValueTypeName);
    size_t cut = std::string::npos;
    for (const char* marker : {", Version=", ", Culture=", ", PublicKeyToken="})
        cut = std::min(cut, name.find(marker));
    if (cut != std::string::npos)
        m_ObjectValueTypeName = tarnic_string_new(name.substr(0, cut).c_str());
}

PersistentEventCall::PersistentEventCall()
    : m_CallMode(PersistentCallMode::EventDefined), m_ArgumentCache(TarnicNew<EventArgumentCache>()),
      m_State(EventCallState::RuntimeOnly)
{
}

bool PersistentEventCall::IsValid()
{
    return Object::op_Inequality(m_TargetObject, nullptr) && m_FunctionName && m_FunctionName->get_Length() != 0;
}

Ref<EventCallBase> PersistentEventCall::BuildCall(Ref<EngineEventBase> owner)
{
    if (!owner || m_State == EventCallState::Off)
        return nullptr;
    Ref<MethodInfo> method = owner->ResolveMethod(this);
    if (!method)
        return nullptr;
    Ref<VorlaEngine::Object> target = m_TargetObject;
    switch (m_CallMode) {
    case PersistentCallMode::EventDefined:
        return owner->CreateCall(target, method);
    case PersistentCallMode::Void:
        return TarnicNew<EventCall>(target, method);
    case PersistentCallMode::Object:
        return BuildObjectArgumentCall(target, method, m_ArgumentCache);
    case PersistentCallMode::Int:
        return TarnicNew<CachedArgumentCall<int32_t>>(target, method, m_ArgumentCache->m_IntValue);
    case PersistentCallMode::Float:
        return TarnicNew<CachedArgumentCall<float>>(target, method, m_ArgumentCache->m_FloatValue);
    case PersistentCallMode::String:
        return TarnicNew<CachedArgumentCall<Ref<System::String>>>(target, method, m_ArgumentCache->m_StringValue);
    case PersistentCallMode::Bool:
        return TarnicNew<CachedArgumentCall<bool>>(target, method, m_ArgumentCache->m_BoolValue);
    }
    return nullptr;
}

Ref<EventCallBase> PersistentEventCall::BuildObjectArgumentCall(Ref<VorlaEngine::Object> target, Ref<MethodInfo> method,
                                                                Ref<EventArgumentCache> arguments)
{
    // The code every reference-type argument shares.
    CachedArgumentCall<Ref<System::Object>>::StaticClass();
    Ref<Type> argumentType = EngineEventBase::ResolveObjectArgumentType(arguments->m_ObjectValueTypeName);
    Ref<Type> definition = tarnic_type_get_object(CachedArgumentCallDefinition::StaticClass());
    Ref<Type> callType = definition->MakeGenericType(Types({argumentType.Get()}));
    Ref<System::Reflection::ConstructorInfo> constructor =
        callType->GetConstructor(Types({EngineObjectType().Get(), TarnicTypeObject<MethodInfo>(), argumentType.Get()}));
    Ref<VorlaEngine::Object> value = arguments->m_ObjectValue;
    if (IsLiveEngineObject(value.Get()) && !argumentType->IsAssignableFrom(tarnic_object_get_type(value.Get())))
        value = nullptr;
    Ref<Array<Ref<System::Object>>> values = Array<Ref<System::Object>>::New(3);
    values[0] = target.Get();
    values[1] = method.Get();
    values[2] = value.Get();
    return TarnicCast<EventCallBase>(constructor->Invoke(values).Get());
}

PersistentEventCallGroup::PersistentEventCallGroup()
    : m_CallRecords(TarnicNew<System::Collections::Generic::List<Ref<PersistentEventCall>>>())
{
}

void PersistentEventCallGroup::BuildCalls(Ref<EventCallList> list, Ref<EngineEventBase> owner)
{
    for (int32_t i = 0; i < m_CallRecords->get_Count(); ++i) {
        Ref<PersistentEventCall> record = m_CallRecords->get_Item(i);
        if (!record->IsValid())
            continue;
        if (Ref<EventCallBase> call = record->BuildCall(owner))
            list->AddPersistentCall(call);
    }
}

// ---- the call list --------------------------------------------------------------------------

EventCallList::EventCallList()
    : m_PersistentEntries(TarnicNew<EventCallBaseList>()), m_RuntimeEntries(TarnicNew<EventCallBaseList>()),
      m_InvocationEntries(TarnicNew<EventCallBaseList>()), m_Dirty(true)
{
}

void EventCallList::AddPersistentCall(Ref<EventCallBase> call)
{
    m_PersistentEntries->Add(call);
    m_Dirty = true;
}

void EventCallList::AddListener(Ref<EventCallBase> call)
{
    m_RuntimeEntries->Add(call);
    m_Dirty = true;
}

void EventCallList::RemoveListener(Ref<System::Object> target, Ref<MethodInfo> method)
{
    Ref<EventCallBaseList> matching = TarnicNew<EventCallBaseList>();
    for (int32_t i = 0; i < m_RuntimeEntries->get_Count(); ++i) {
        Ref<EventCallBase> entry = m_RuntimeEntries->get_Item(i);
        if (entry->Matches(target, method))
            matching->Add(entry);
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < m_RuntimeEntries->get_Count(); ++i) {
        Ref<EventCallBase> entry = m_RuntimeEntries->get_Item(i);
        if (!matching->Contains(entry))
            m_RuntimeEntries->set_Item(kept++, entry);
    }
    m_RuntimeEntries->RemoveRange(kept, m_RuntimeEntries->get_Count() - kept);
    m_Dirty = true;
}

void EventCallList::ClearPersistentCalls()
{
    m_PersistentEntries->Clear();
    m_Dirty = true;
}

void EventCallList::Invoke(Ref<Array<Ref<System::Object>>> args)
{
    if (m_Dirty) {
        m_InvocationEntries->Clear();
        for (Ref<EventCallBaseList> source : {m_PersistentEntries, m_RuntimeEntries})
            for (int32_t i = 0; i < source->get_Count(); ++i)
                m_InvocationEntries->Add(source->get_Item(i));
        m_Dirty = false;
    }
    // The count is read again before every step: a nested invocation may rebuild the entries.
    for (int32_t i = 0; i < m_InvocationEntries->get_Count(); ++i)
        m_InvocationEntries->get_Item(i)->Invoke(args);
}

// ---- events ---------------------------------------------------------------------------------

EngineEventBase::EngineEventBase()
    : m_CallList(TarnicNew<EventCallList>()), m_PersistentCallGroup(TarnicNew<PersistentEventCallGroup>()),
      m_PersistentCallsDirty(true)
{
    m_EventTypeName = tarnic_object_get_type(this)->get_AssemblyQualifiedName();
}

void EngineEventBase::Invoke(Ref<Array<Ref<System::Object>>> args)
{
    RebuildPersistentCallsIfDirty();
    m_CallList->Invoke(args);
}

Ref<Type> EngineEventBase::ResolveObjectArgumentType(Ref<System::String> typeName)
{
    Ref<Type> engineObject = EngineObjectType();
    if (!typeName || typeName->get_Length() == 0)
        return engineObject;
    const std::string name = Utf8(typeName);
    Ref<Type> type;
    if (name.find(',') == std::string::npos)
        type = Type::GetType(
            tarnic_string_new((name + ", VorlaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null").c_str()));
    if (!type)
        type = Type::GetType(typeName);
    // Only an engine-object class: data names the parameter type, never code to run.
    if (!type || !engineObject->IsAssignableFrom(type))
        return engineObject;
    return type;
}

Ref<MethodInfo> EngineEventBase::ResolveMethod(Ref<PersistentEventCall> record)
{
    Ref<Type> argumentType = ResolveObjectArgumentType(record->m_ArgumentCache->m_ObjectValueTypeName);
    return ResolveMethod(record->m_FunctionName, record->m_TargetObject.Get(), record->m_CallMode, argumentType);
}

Ref<MethodInfo> EngineEventBase::ResolveMethod(Ref<System::String> name, Ref<System::Object> target,
                                               PersistentCallMode mode, Ref<Type> argumentType)
{
    switch (mode) {
    case PersistentCallMode::EventDefined:
        return FindEventMethod(name, target);
    case PersistentCallMode::Void:
        return FindValidMethod(target, name, Types({}));
    case PersistentCallMode::Object:
        return FindValidMethod(target, name, Types({argumentType ? argumentType.Get() : EngineObjectType().Get()}));
    case PersistentCallMode::Int:
        return FindValidMethod(target, name, Types({TarnicTypeObject<int32_t>()}));
    case PersistentCallMode::Float:
        return FindValidMethod(target, name, Types({TarnicTypeObject<float>()}));
    case PersistentCallMode::String:
        return FindValidMethod(target, name, Types({TarnicTypeObject<System::String>()}));
    case PersistentCallMode::Bool:
        return FindValidMethod(target, name, Types({TarnicTypeObject<bool>()}));
    }
    return nullptr;
}

Ref<MethodInfo> EngineEventBase::FindValidMethod(Ref<System::Object> target, Ref<System::String> name,
                                                 Ref<Array<Ref<Type>>> types)
{
    Ref<Type> objectType = TarnicTypeObject<System::Object>();
    for (Ref<Type> type = tarnic_object_get_type(target.Get()); type && !(type == objectType);
         type = type->get_BaseType()) {
        Ref<MethodInfo> method = type->GetMethod(name, kFindMethodFlags, nullptr, types, nullptr);
        if (!method)
            continue;
        Ref<Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
        bool agree = true;
        for (int32_t i = 0; i < parameters->GetLength() && agree; ++i)
            agree = types[i]->get_IsPrimitive() == parameters[i]->get_ParameterType()->get_IsPrimitive();
        if (agree)
            return method;
    }
    return nullptr;
}

void EngineEventBase::MarkPersistentCallsDirty()
{
    m_CallList->ClearPersistentCalls();
    m_PersistentCallsDirty = true;
}

void EngineEventBase::RebuildPersistentCallsIfDirty()
{
    if (!m_PersistentCallsDirty)
        return;
    m_PersistentCallGroup->BuildCalls(m_CallList, this);
    m_PersistentCallsDirty = false;
}

void EngineEventBase::OnAfterDeserialize()
{
    MarkPersistentCallsDirty();
    m_EventTypeName = tarnic_object_get_type(this)->get_AssemblyQualifiedName();
}

Ref<TarnicString> EngineEventBase::ToString()
{
    const std::string text =
        Utf8(System::Object::ToString()) + " " + Utf8(tarnic_object_get_type(this)->get_FullName());
    return tarnic_string_new(text.c_str());
}

EngineEventOf<>::EngineEventOf() : m_InvokeArguments(Array<Ref<System::Object>>::New(0)) {}

void EngineEventOf<>::RemoveListener(Ref<EventAction> action)
{
    EngineEventBase::RemoveListener(action->get_Target(), tarnic_delegate_get_method(action.Get()));
}

Ref<MethodInfo> EngineEventOf<>::FindEventMethod(Ref<System::String> name, Ref<System::Object> target)
{
    return FindValidMethod(target, name, Types({}));
}

Ref<EventCallBase> EngineEventOf<>::CreateCall(Ref<System::Object> target, Ref<MethodInfo> method)
{
    return TarnicNew<EventCall>(target, method);
}

Ref<EventCallBase> EngineEventOf<>::CreateCall(Ref<EventAction> action)
{
    return TarnicNew<EventCall>(action);
}

} // namespace VorlaEngine

// ---- registration ---------------------------------------------------------------------------

using namespace VorlaEngine;

namespace {

TarnicObject* FormerName(const char* name)
{
    return TarnicNew<Serialization::FormerlySerializedAsAttribute>(tarnic_string_new(name));
}

// A private field the script serializer takes (SerializeField).
template <class C, class F> void StoredField(TarnicClassBuilder& b, const char* name, F C::*member)
{
    b.Field(name, member, kTarnicFieldPrivate);
    b.FieldAttribute(name, &SerializeField::StaticClass);
}

const uint32_t kSerializable = 0x2000;

} // namespace

#define VORLA_FORMER_NAME(builder, field, former)                                                                      \
    (builder).FieldAttribute(field, &Serialization::FormerlySerializedAsAttribute::StaticClass,                        \
                             []() -> TarnicObject* { return FormerName(former); })

TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<1>::Action, "VorlaEngine", "EventAction`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<1>::Call, "VorlaEngine", "EventCall`1",
                                 &VorlaEngine::EventCallBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<1>::Event, "VorlaEngine", "EngineEvent`1",
                                 &VorlaEngine::EngineEventBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<2>::Action, "VorlaEngine", "EventAction`2",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<2>::Call, "VorlaEngine", "EventCall`2",
                                 &VorlaEngine::EventCallBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<2>::Event, "VorlaEngine", "EngineEvent`2",
                                 &VorlaEngine::EngineEventBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<3>::Action, "VorlaEngine", "EventAction`3",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<3>::Call, "VorlaEngine", "EventCall`3",
                                 &VorlaEngine::EventCallBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<3>::Event, "VorlaEngine", "EngineEvent`3",
                                 &VorlaEngine::EngineEventBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<4>::Action, "VorlaEngine", "EventAction`4",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<4>::Call, "VorlaEngine", "EventCall`4",
                                 &VorlaEngine::EventCallBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::EventDefinitions<4>::Event, "VorlaEngine", "EngineEvent`4",
                                 &VorlaEngine::EngineEventBase::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::CachedArgumentCallDefinition::StaticClass, "VorlaEngine",
                                 "CachedArgumentCall`1", &VorlaEngine::EventCallBase::StaticClass, kTarnicRegisterClass)

TARNIC_DEFINE_ENUM(VorlaEngine::PersistentCallMode, "VorlaEngine", "PersistentCallMode",
                   TARNIC_ENUM_VALUE(VorlaEngine::PersistentCallMode, EventDefined),
                   TARNIC_ENUM_VALUE(VorlaEngine::PersistentCallMode, Void),
                   TARNIC_ENUM_VALUE(VorlaEngine::PersistentCallMode, Object),
                   TARNIC_ENUM_VALUE(VorlaEngine::PersistentCallMode, Int),
                   TARNIC_ENUM_VALUE(VorlaEngine::PersistentCallMode, Float),
                   TARNIC_ENUM_VALUE(VorlaEngine::PersistentCallMode, String),
                   TARNIC_ENUM_VALUE(VorlaEngine::PersistentCallMode, Bool))
TARNIC_DEFINE_ENUM(VorlaEngine::EventCallState, "VorlaEngine", "EventCallState",
                   TARNIC_ENUM_VALUE(VorlaEngine::EventCallState, Off),
                   TARNIC_ENUM_VALUE(VorlaEngine::EventCallState, EditorAndRuntime),
                   TARNIC_ENUM_VALUE(VorlaEngine::EventCallState, RuntimeOnly))

TARNIC_DEFINE_DELEGATE(VorlaEngine::EventAction, "VorlaEngine", "EventAction")
TARNIC_DEFINE_CLASS(VorlaEngine::EventCallBase, "VorlaEngine", "EventCallBase", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, EventCallBase, Invoke);
    TARNIC_VIRTUAL_METHOD(b, EventCallBase, Matches);
    b.Method<&EventCallBase::CanInvoke>("CanInvoke");
})
TARNIC_DEFINE_CLASS(VorlaEngine::EventCall, "VorlaEngine", "EventCall", [](TarnicClassBuilder& b) {
    b.Field("m_Action", &EventCall::m_Action, kTarnicFieldPrivate);
    b.VirtualMethod<&EventCall::Invoke>("Invoke");
    b.VirtualMethod<&EventCall::Matches>("Matches");
    TarnicAddConstructor<EventCall, Ref<System::Object>, Ref<MethodInfo>>(b);
})
TARNIC_DEFINE_CLASS(VorlaEngine::EventArgumentCache, "VorlaEngine", "EventArgumentCache", [](TarnicClassBuilder& b) {
    typedef EventArgumentCache C;
    b.TypeAttributes(kSerializable);
    TARNIC_IMPLEMENTS(b, C, ISerializationCallbackReceiver);
    TARNIC_VIRTUAL_METHOD(b, C, OnBeforeSerialize);
    TARNIC_VIRTUAL_METHOD(b, C, OnAfterDeserialize);
    StoredField(b, "m_ObjectValue", &C::m_ObjectValue);
    VORLA_FORMER_NAME(b, "m_ObjectValue", "objectArgument");
    StoredField(b, "m_ObjectValueTypeName", &C::m_ObjectValueTypeName);
    VORLA_FORMER_NAME(b, "m_ObjectValueTypeName", "objectArgumentAssemblyTypeName");
    StoredField(b, "m_IntValue", &C::m_IntValue);
    VORLA_FORMER_NAME(b, "m_IntValue", "intArgument");
    StoredField(b, "m_FloatValue", &C::m_FloatValue);
    VORLA_FORMER_NAME(b, "m_FloatValue", "floatArgument");
    StoredField(b, "m_StringValue", &C::m_StringValue);
    VORLA_FORMER_NAME(b, "m_StringValue", "stringArgument");
    StoredField(b, "m_BoolValue", &C::m_BoolValue);
    TARNIC_METHOD(b, C, get_objectArgument);
    TARNIC_METHOD(b, C, get_objectArgumentTypeName);
    TARNIC_METHOD(b, C, get_intArgument);
    TARNIC_METHOD(b, C, get_floatArgument);
    TARNIC_METHOD(b, C, get_stringArgument);
    TARNIC_METHOD(b, C, get_boolArgument);
    TARNIC_METHOD(b, C, TrimTypeName);
})
TARNIC_DEFINE_CLASS(VorlaEngine::PersistentEventCall, "VorlaEngine", "PersistentEventCall", [](TarnicClassBuilder& b) {
    typedef PersistentEventCall C;
    b.TypeAttributes(kSerializable);
    StoredField(b, "m_TargetObject", &C::m_TargetObject);
    VORLA_FORMER_NAME(b, "m_TargetObject", "instance");
    StoredField(b, "m_FunctionName", &C::m_FunctionName);
    VORLA_FORMER_NAME(b, "m_FunctionName", "methodName");
    StoredField(b, "m_CallMode", &C::m_CallMode);
    VORLA_FORMER_NAME(b, "m_CallMode", "mode");
    StoredField(b, "m_ArgumentCache", &C::m_ArgumentCache);
    VORLA_FORMER_NAME(b, "m_ArgumentCache", "arguments");
    StoredField(b, "m_State", &C::m_State);
    VORLA_FORMER_NAME(b, "m_State", "m_Enabled");
    VORLA_FORMER_NAME(b, "m_State", "enabled");
    TARNIC_METHOD(b, C, get_target);
    TARNIC_METHOD(b, C, get_methodName);
    TARNIC_METHOD(b, C, get_mode);
    TARNIC_METHOD(b, C, get_arguments);
    TARNIC_METHOD(b, C, IsValid);
    TARNIC_METHOD(b, C, BuildCall);
    TARNIC_METHOD(b, C, BuildObjectArgumentCall);
})
TARNIC_DEFINE_CLASS(VorlaEngine::EventCallList, "VorlaEngine", "EventCallList", [](TarnicClassBuilder& b) {
    typedef EventCallList C;
    b.Field("m_PersistentEntries", &C::m_PersistentEntries, kTarnicFieldPrivate);
    b.Field("m_RuntimeEntries", &C::m_RuntimeEntries, kTarnicFieldPrivate);
    b.Field("m_InvocationEntries", &C::m_InvocationEntries, kTarnicFieldPrivate);
    b.Field("m_Dirty", &C::m_Dirty, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, AddPersistentCall);
    TARNIC_METHOD(b, C, AddListener);
    TARNIC_METHOD(b, C, RemoveListener);
    TARNIC_METHOD(b, C, ClearPersistentCalls);
    TARNIC_METHOD(b, C, Invoke);
})
TARNIC_DEFINE_CLASS(VorlaEngine::PersistentEventCallGroup, "VorlaEngine", "PersistentEventCallGroup",
                    [](TarnicClassBuilder& b) {
                        typedef PersistentEventCallGroup C;
                        b.TypeAttributes(kSerializable);
                        StoredField(b, "m_CallRecords", &C::m_CallRecords);
                        VORLA_FORMER_NAME(b, "m_CallRecords", "m_Listeners");
                        TARNIC_METHOD(b, C, BuildCalls);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::EngineEventBase, "VorlaEngine", "EngineEventBase", [](TarnicClassBuilder& b) {
    typedef EngineEventBase C;
    b.TypeAttributes(kSerializable);
    TARNIC_IMPLEMENTS(b, C, ISerializationCallbackReceiver);
    b.Field("m_CallList", &C::m_CallList, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    StoredField(b, "m_PersistentCallGroup", &C::m_PersistentCallGroup);
    VORLA_FORMER_NAME(b, "m_PersistentCallGroup", "m_PersistentListeners");
    StoredField(b, "m_EventTypeName", &C::m_EventTypeName);
    b.Field("m_PersistentCallsDirty", &C::m_PersistentCallsDirty, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_VIRTUAL_METHOD(b, C, ToString);
    TARNIC_VIRTUAL_METHOD(b, C, OnBeforeSerialize);
    TARNIC_VIRTUAL_METHOD(b, C, OnAfterDeserialize);
    TARNIC_VIRTUAL_METHOD(b, C, FindEventMethod);
    TARNIC_VIRTUAL_METHOD(b, C, CreateCall);
    TARNIC_METHOD(b, C, AddRuntimeCall);
    b.Method<static_cast<void (C::*)(Ref<System::Object>, Ref<MethodInfo>)>(&C::RemoveListener)>("RemoveListener");
    b.Method<static_cast<void (C::*)(Ref<Array<Ref<System::Object>>>)>(&C::Invoke)>("Invoke");
    b.Method<static_cast<Ref<MethodInfo> (C::*)(Ref<PersistentEventCall>)>(&C::ResolveMethod)>("ResolveMethod");
    b.Method<static_cast<Ref<MethodInfo> (C::*)(Ref<System::String>, Ref<System::Object>, PersistentCallMode,
                                                Ref<Type>)>(&C::ResolveMethod)>("ResolveMethod");
    TARNIC_METHOD(b, C, FindValidMethod);
    TARNIC_METHOD(b, C, MarkPersistentCallsDirty);
    TARNIC_METHOD(b, C, RebuildPersistentCallsIfDirty);
})
TARNIC_DEFINE_CLASS(VorlaEngine::EngineEvent, "VorlaEngine", "EngineEvent", [](TarnicClassBuilder& b) {
    typedef EngineEvent C;
    b.TypeAttributes(kSerializable);
    b.Field("m_InvokeArguments", &C::m_InvokeArguments, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.VirtualMethod<&C::FindEventMethod>("FindEventMethod");
    b.VirtualMethod<static_cast<Ref<EventCallBase> (C::*)(Ref<System::Object>, Ref<MethodInfo>)>(&C::CreateCall)>(
        "CreateCall");
    b.Method<static_cast<void (C::*)(Ref<EventAction>)>(&C::AddListener)>("AddListener");
    b.Method<static_cast<void (C::*)(Ref<EventAction>)>(&C::RemoveListener)>("RemoveListener");
    b.Method<static_cast<void (C::*)()>(&C::Invoke)>("Invoke");
})
