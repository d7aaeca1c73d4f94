#include "Runtime/animation/GenericPropertyBinding.h"

GenericPropertyBinding::GenericPropertyBinding() : m_Properties(kMemLabelAnimation) {}

void GenericPropertyBinding::Register(const char* name, int32_t valueType, Getter getter, Setter setter)
{
    m_Properties.push_back(Property{name, valueType, getter, setter});
}

const GenericPropertyBinding::Property* GenericPropertyBinding::Find(const BoundCurve& bound) const
{
    if (bound.targetObject == nullptr || bound.attribute >= m_Properties.size())
        return nullptr;
    return &m_Properties[bound.attribute];
}

float GenericPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const Property* property = Find(bound);
    return property != nullptr && property->getter != nullptr ? property->getter(*bound.targetObject) : 0.0f;
}

void GenericPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const Property* property = Find(bound);
    if (property != nullptr && property->setter != nullptr)
        property->setter(*bound.targetObject, value);
}

bool GenericPropertyBinding::GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const
{
    if (isPPtrCurve)
        return false;
    for (size_t i = 0; i < m_Properties.size(); ++i)
        if (path == m_Properties[i].name) {
            outAttribute = static_cast<uint32_t>(i);
            return true;
        }
    return false;
}

int32_t GenericPropertyBinding::GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const
{
    outValue = attribute;
    return attribute < m_Properties.size() ? m_Properties[attribute].valueType : 0;
}
