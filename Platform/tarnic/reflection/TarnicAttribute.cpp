#include "Platform/tarnic/reflection/TarnicAttribute.h"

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

Array<Ref<TarnicObject>>* tarnic_field_get_custom_attributes(const TarnicField* field, TarnicClass* attributeClass)
{
    int32_t count = 0;
    for (int32_t i = 0;
         field != nullptr && field->m_CustomAttributes != nullptr && field->m_CustomAttributes[i] != nullptr; ++i)
        count += Matches(field->m_CustomAttributes[i], attributeClass) ? 1 : 0;
    Array<Ref<TarnicObject>>* attributes = Array<Ref<TarnicObject>>::New(count);
    int32_t next = 0;
    for (int32_t i = 0; count > 0 && field->m_CustomAttributes[i] != nullptr; ++i) {
        TarnicClass* candidate = field->m_CustomAttributes[i];
        if (!Matches(candidate, attributeClass))
            continue;
        TarnicObject* attribute;
        if (field->m_AttributeMakers != nullptr && field->m_AttributeMakers[i] != nullptr) {
            attribute = field->m_AttributeMakers[i]();
        } else {
            attribute = tarnic_object_new(candidate);
            if (candidate->m_DefaultConstruct != nullptr)
                candidate->m_DefaultConstruct(attribute);
        }
        (*attributes)[next++] = attribute;
    }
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
