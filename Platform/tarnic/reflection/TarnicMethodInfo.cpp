#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

#include <cstring>

#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"

namespace {

bool SameParameters(const TarnicMethodInfo* method, Array<Ref<System::Type>>* types)
{
    const int32_t count = types->GetLength();
    if (method->m_ParameterCount != count)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const TarnicType* parameter = method->m_ParameterTypes != nullptr ? method->m_ParameterTypes[i] : nullptr;
        System::Type* wanted = types->Data()[i].Get();
        if (wanted == nullptr)
            tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "types");
        if (parameter == nullptr || parameter->m_ByRef != 0 || parameter->m_Class != wanted->m_TypeClass)
            return false;
    }
    return true;
}

void RequireName(const Ref<System::String>& name)
{
    if (!name)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "name");
}

void RequireTypes(const Ref<Array<Ref<System::Type>>>& types)
{
    if (!types)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "types");
}

} // namespace

namespace System {

Ref<Reflection::MethodInfo> Type::GetMethod(Ref<String> name, int32_t bindingFlags, Ref<Object>,
                                            Ref<Array<Ref<Type>>> types, Ref<Object>)
{
    RequireName(name);
    RequireTypes(types);
    return FindMethod(name, bindingFlags, types.Get());
}

Ref<Reflection::MethodInfo> Type::GetMethod(Ref<String> name, int32_t bindingFlags)
{
    RequireName(name);
    return FindMethod(name, bindingFlags, nullptr);
}

Ref<Reflection::MethodInfo> Type::FindMethod(Ref<String> name, int32_t bindingFlags, Array<Ref<Type>>* types)
{
    using namespace Reflection;
    const bool instance = (bindingFlags & kBindingInstance) != 0;
    const bool statics = (bindingFlags & kBindingStatic) != 0;
    if ((bindingFlags & (kBindingPublic | kBindingNonPublic)) == 0 || (!instance && !statics))
        return nullptr;
    const std::string text = tarnic_string_to_utf8(name.Get());
    // Each class is made ready on the way: a base's member types are resolved with its own record.
    for (TarnicClass* c = TarnicClassReady(m_TypeClass); c != nullptr;
         c = (bindingFlags & kBindingDeclaredOnly) != 0 || c->m_Parent == nullptr ? nullptr
                                                                                  : TarnicClassReady(c->m_Parent)) {
        for (uint16_t i = 0; i < c->m_MethodCount; ++i) {
            const TarnicMethodInfo* method = c->m_Methods[i];
            const bool isStatic = (method->m_Flags & kTarnicMethodStatic) != 0;
            if ((isStatic ? !statics : !instance) || (method->m_Flags & kTarnicMethodGenericDefinition) != 0 ||
                std::strcmp(method->m_Name, ".ctor") == 0 || text != method->m_Name)
                continue;
            if (types == nullptr || SameParameters(method, types))
                return TarnicNew<MethodInfo>(method);
        }
    }
    return nullptr;
}

Ref<Reflection::ConstructorInfo> Type::GetConstructor(Ref<Array<Ref<Type>>> types)
{
    RequireTypes(types);
    TarnicClass* klass = TarnicClassReady(m_TypeClass);
    for (uint16_t i = 0; i < klass->m_MethodCount; ++i) {
        const TarnicMethodInfo* method = klass->m_Methods[i];
        if (std::strcmp(method->m_Name, ".ctor") == 0 && SameParameters(method, types.Get()))
            return TarnicNew<Reflection::ConstructorInfo>(method, klass);
    }
    return nullptr;
}

} // namespace System

namespace System::Reflection {

Ref<Type> MethodInfo::get_ReturnType()
{
    const TarnicMethodInfo* method = GetRecord();
    return method != nullptr && method->m_ReturnType != nullptr ? tarnic_type_get_object(method->m_ReturnType->m_Class)
                                                                : nullptr;
}

bool MethodInfo::Equals(Ref<Object> other)
{
    MethodInfo* method = TarnicIsInst<MethodInfo>(other.Get());
    return method != nullptr && method->GetRecord() == GetRecord();
}

int32_t MethodInfo::GetHashCode()
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(GetRecord()) >> 3);
}

bool MethodInfo::op_Equality(Ref<MethodInfo> a, Ref<MethodInfo> b)
{
    if (!a || !b)
        return a.Get() == b.Get();
    return a->GetRecord() == b->GetRecord();
}

Ref<Array<Ref<Object>>> MethodInfo::GetCustomAttributes(bool inherit)
{
    return tarnic_method_get_custom_attributes(GetRecord(), nullptr, inherit);
}

Ref<Object> MethodInfo::Invoke(Ref<Object> target, Ref<Array<Ref<Object>>> parameters)
{
    return tarnic_runtime_invoke_boxed(GetRecord(), target.Get(), parameters.Get());
}

Ref<Object> ConstructorInfo::Invoke(Ref<Array<Ref<Object>>> parameters)
{
    TarnicClass* klass = m_Made;
    if ((klass->m_RuntimeFlags & (kTarnicClassAbstract | kTarnicClassInterface)) != 0)
        tarnic_raise_new_exception(MemberAccessException::StaticClass(), "Cannot create an abstract class.");
    // The memory is reachable from this frame while the constructor runs.
    TarnicObject* object = static_cast<TarnicObject*>(tarnic_object_allocate(klass));
    tarnic_runtime_invoke_boxed(GetRecord(), object, parameters.Get());
    tarnic_object_finish(object, klass);
    return object;
}

} // namespace System::Reflection

using namespace System;

System::Delegate* tarnic_delegate_create_from_method(System::Type* delegateType, TarnicObject* target,
                                                     System::Reflection::MethodInfo* method)
{
    if (delegateType == nullptr)
        tarnic_raise_new_exception(ArgumentNullException::StaticClass(), "type");
    if (method == nullptr)
        tarnic_raise_new_exception(ArgumentNullException::StaticClass(), "method");
    return tarnic_delegate_create(delegateType->m_TypeClass, target, method->GetRecord());
}

System::Reflection::MethodInfo* tarnic_delegate_get_method(System::Delegate* single)
{
    if (single == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    return TarnicNew<Reflection::MethodInfo>(single->GetMethodRecord());
}

TARNIC_DEFINE_CLASS(System::Reflection::MethodInfo, "System.Reflection", "MethodInfo", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Reflection::MethodInfo, get_ReturnType);
    TARNIC_METHOD(b, Reflection::MethodInfo, Invoke);
    b.Method<static_cast<Ref<Array<Ref<Object>>> (Reflection::MethodInfo::*)(bool)>(
        &Reflection::MethodInfo::GetCustomAttributes)>("GetCustomAttributes");
})
TARNIC_DEFINE_CLASS(System::Reflection::TargetInvocationException, "System.Reflection", "TargetInvocationException",
                    &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::Reflection::ConstructorInfo, "System.Reflection", "ConstructorInfo",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Reflection::ConstructorInfo, Invoke); })
