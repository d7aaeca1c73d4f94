// The interface through which animation curves read and write the data of an object
// kind: a binding turns a curve's path into an attribute when the clip is bound, and reads
// and writes the bound value every frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Object;

class IAnimationBinding;

// The resolved target of one curve: the field it writes (float, bool byte or managed
// reference slot; null for custom bindings, GameObject activity and transforms), the kind
// of target (0 unbound, 1-4 transform attributes, 5 float, 6 bool, 7 GameObject activity,
// 9 script object reference, else a custom binding's number), the custom binding serving
// it, the object owning the target, and the attribute a custom binding gave it at run time.
struct BoundCurve
{
    void* targetPtr = nullptr;
    int32_t targetType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    uint32_t attribute = 0;

    BoundCurve() = default;
    BoundCurve(uint32_t runtimeAttribute, Object* target) : targetObject(target), attribute(runtimeAttribute) {}
};

class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // The attribute of a curve on this path; false leaves the curve unbound.
    virtual bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const = 0;
    // The attribute a bound curve carries at run time, and the type code of its value.
    virtual int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const = 0;
    // The stored property path and the display name of an attribute; none by default.
    virtual std::string GetSerializedPropertyPath(uint32_t attribute) const
    {
        (void)attribute;
        return std::string();
    }
    virtual std::string GetAttributeName(uint32_t attribute) const
    {
        (void)attribute;
        return std::string();
    }

    virtual ~IAnimationBinding() = default;
};
