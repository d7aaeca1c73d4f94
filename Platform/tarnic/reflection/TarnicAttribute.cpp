#include "Platform/tarnic/reflection/TarnicAttribute.h"

#include <cstring>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"

namespace {

TarnicObject* MakeAttribute(TarnicClass* owner, int32_t index)
{
    if (owner->m_AttributeMakers != nullptr && owner->m_AttributeMakers[index] != nullptr)
        return owner->m_AttributeMakers[index]();
    TarnicClass* attributeClass = owner->m_CustomAttributes[index];
    TarnicObject* attribute = tarnic_object_new(attributeClass);
    if (attributeClass->m_DefaultConstruct != nullptr)
        attributeClass->m_DefaultConstruct(attribute);
    return attribute;
}

bool Matches(TarnicClass* candidate, TarnicClass* attributeClass)
{
    return attributeClass == nullptr || tarnic_class_is_assignable_from(attributeClass, candidate);
}

} // namespace

Array<Ref<TarnicObject>>* tarnic_class_get_custom_attributes(TarnicClass* klass, TarnicClass* attributeClass,
                                                             bool inherit)
{
    int32_t count = 0;
    for (TarnicClass* c = klass; c != nullptr; c = inherit ? c->m_Parent : nullptr) {
        for (int32_t i = 0; c->m_CustomAttributes != nullptr && c->m_CustomAttributes[i] != nullptr; ++i)
            count += Matches(c->m_CustomAttributes[i], attributeClass) ? 1 : 0;
    }
    Array<Ref<TarnicObject>>* attributes = Array<Ref<TarnicObject>>::New(count);
    int32_t next = 0;
    for (TarnicClass* c = klass; c != nullptr; c = inherit ? c->m_Parent : nullptr) {
        for (int32_t i = 0; c->m_CustomAttributes != nullptr && c->m_CustomAttributes[i] != nullptr; ++i) {
            if (Matches(c->m_CustomAttributes[i], attributeClass))
                (*attributes)[next++] = MakeAttribute(c, i);
        }
    }
    return attributes;
}

namespace {

int32_t MatchCount(TarnicAttributeList list, TarnicClass* attributeClass)
{
    int32_t count = 0;
    for (int32_t i = 0; list != nullptr && list[i] != nullptr; ++i)
        count += Matches(list[i], attributeClass) ? 1 : 0;
    return count;
}

// New instances of the attributes of one list (with its makers) that match, stored from
// `next` on (the array keeps them reachable for the collector).
void FillMatching(TarnicAttributeList list, TarnicObject* (*const* makers)(), TarnicClass* attributeClass,
                  Array<Ref<TarnicObject>>* attributes, int32_t& next)
{
    for (int32_t i = 0; list != nullptr && list[i] != nullptr; ++i) {
        TarnicClass* candidate = list[i];
        if (!Matches(candidate, attributeClass))
            continue;
        TarnicObject* attribute;
        if (makers != nullptr && makers[i] != nullptr) {
            attribute = makers[i]();
        } else {
            attribute = tarnic_object_new(candidate);
            if (candidate->m_DefaultConstruct != nullptr)
                candidate->m_DefaultConstruct(attribute);
        }
        (*attributes)[next++] = attribute;
    }
}

// The method a virtual method overrides in the nearest base that declares one of the same
// name and parameter count; null for a method that is not virtual or overrides nothing.
const TarnicMethodInfo* OverriddenMethod(const TarnicMethodInfo* method)
{
    if (method->m_Slot < 0 || method->m_DeclaringClass == nullptr)
        return nullptr;
    for (TarnicClass* c = method->m_DeclaringClass->m_Parent; c != nullptr; c = c->m_Parent) {
        c = TarnicClassReady(c);
        for (uint16_t i = 0; i < c->m_MethodCount; ++i) {
            const TarnicMethodInfo* candidate = c->m_Methods[i];
            if (candidate->m_Slot == method->m_Slot && candidate->m_ParameterCount == method->m_ParameterCount &&
                std::strcmp(candidate->m_Name, method->m_Name) == 0)
                return candidate;
        }
    }
    return nullptr;
}

} // namespace

Array<Ref<TarnicObject>>* tarnic_field_get_custom_attributes(const TarnicField* field, TarnicClass* attributeClass)
{
    if (field == nullptr)
        return Array<Ref<TarnicObject>>::New(0);
    Array<Ref<TarnicObject>>* attributes =
        Array<Ref<TarnicObject>>::New(MatchCount(field->m_CustomAttributes, attributeClass));
    int32_t next = 0;
    FillMatching(field->m_CustomAttributes, field->m_AttributeMakers, attributeClass, attributes, next);
    return attributes;
}

Array<Ref<TarnicObject>>* tarnic_method_get_custom_attributes(const TarnicMethodInfo* method,
                                                              TarnicClass* attributeClass, bool inherit)
{
    int32_t count = 0;
    for (const TarnicMethodInfo* m = method; m != nullptr; m = inherit ? OverriddenMethod(m) : nullptr)
        count += MatchCount(m->m_CustomAttributes, attributeClass);
    Array<Ref<TarnicObject>>* attributes = Array<Ref<TarnicObject>>::New(count);
    int32_t next = 0;
    for (const TarnicMethodInfo* m = method; m != nullptr; m = inherit ? OverriddenMethod(m) : nullptr)
        FillMatching(m->m_CustomAttributes, m->m_AttributeMakers, attributeClass, attributes, next);
    return attributes;
}

namespace System {

Ref<Array<Ref<Object>>> Type::GetCustomAttributes(Ref<Type> attributeType, bool inherit)
{
    if (!attributeType)
        tarnic_raise_new_exception(ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: attributeType");
    return tarnic_class_get_custom_attributes(m_TypeClass, attributeType->m_TypeClass, inherit);
}

} // namespace System

TARNIC_DEFINE_CLASS(System::Attribute, "System", "Attribute", TarnicNoMembers)
