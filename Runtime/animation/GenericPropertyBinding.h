// A binding for named float properties of one class: a curve binds when its path is one
// of the names; the attribute is the property's index.
#pragma once

#include <cstdint>

#include "Runtime/animation/AnimationBinding.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class GenericPropertyBinding : public IAnimationBinding
{
public:
    typedef float (*Getter)(Object& target);
    typedef void (*Setter)(Object& target, float value);

    GenericPropertyBinding();

    // Adds a property; the name must outlive the binding (a string literal).
    void Register(const char* name, int32_t valueType, Getter getter, Setter setter);
    int32_t GetPropertyCount() const { return static_cast<int32_t>(m_Properties.size()); }

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const override;
    // The value is the attribute; the type code the property's value type.
    int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const override;

private:
    struct Property
    {
        const char* name;
        int32_t valueType;
        Getter getter;
        Setter setter;
    };
    const Property* Find(const BoundCurve& bound) const;

    dynamic_array<Property> m_Properties;
};
