// The attributes scripts put on their fields and classes for the script serializer and for
// tools: each constructor stores its arguments; none has behaviour of its own.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"

namespace VorlaEngine {

// A non-public field carrying it is serialized.
class SerializeField final : public System::Attribute
{
    TARNIC_CLASS(SerializeField, System::Attribute)
};

class HideInInspector final : public System::Attribute
{
    TARNIC_CLASS(HideInInspector, System::Attribute)
};

// On a class: the script serializer takes all of the class's fields.
class SerializePrivateVariables final : public System::Attribute
{
    TARNIC_CLASS(SerializePrivateVariables, System::Attribute)
};

class AssemblyIsEditorAssembly final : public System::Attribute
{
    TARNIC_CLASS(AssemblyIsEditorAssembly, System::Attribute)
};

// The base of the inspector's field attributes.
class InspectorFieldAttribute : public System::Attribute
{
    TARNIC_CLASS(InspectorFieldAttribute, System::Attribute)
};

class HelpTextAttribute final : public InspectorFieldAttribute
{
    TARNIC_CLASS_WITH_CTORS(HelpTextAttribute, InspectorFieldAttribute)
    explicit HelpTextAttribute(Ref<System::String> text) : m_Text(text) {}

    Ref<System::String> m_Text;
};

class IntPairAttribute final : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(IntPairAttribute, System::Attribute)
    IntPairAttribute(int32_t first, int32_t second) : m_First(first), m_Second(second) {}

    int32_t m_First;
    int32_t m_Second;
};

class StoredFloatAttribute final : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(StoredFloatAttribute, System::Attribute)
    StoredFloatAttribute() : m_Value(8.0f) {}
    explicit StoredFloatAttribute(float value) : m_Value(value) {}

    float m_Value;
};

namespace Serialization {

// The field's former name: data stored under it is read into the field.
class FormerlySerializedAsAttribute final : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(FormerlySerializedAsAttribute, System::Attribute)
    explicit FormerlySerializedAsAttribute(Ref<System::String> oldName) : m_OldName(oldName) {}

    Ref<System::String> get_oldName() const { return m_OldName; }

    Ref<System::String> m_OldName;
};

} // namespace Serialization

} // namespace VorlaEngine
