// The attributes scripts put on their classes that the engine asks about when it adds a
// script component (required components, one per GameObject, editor-only), and
// VorlaEngine.AttributeHelperEngine, whose three queries the engine calls by name.
#pragma once

#include <type_traits>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"

namespace VorlaEngine {

class RequiredComponentsAttribute final : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(RequiredComponentsAttribute, System::Attribute)
    explicit RequiredComponentsAttribute(Ref<System::Type> requiredComponent) : m_Type0(requiredComponent) {}
    RequiredComponentsAttribute(Ref<System::Type> requiredComponent, Ref<System::Type> requiredComponent2)
        : m_Type0(requiredComponent), m_Type1(requiredComponent2)
    {
    }

    Ref<System::Type> m_Type0;
    Ref<System::Type> m_Type1;
    Ref<System::Type> m_Type2;
};

class DisallowMultipleInclusionAttribute final : public System::Attribute
{
    TARNIC_CLASS(DisallowMultipleInclusionAttribute, System::Attribute)
};

class EditorScriptAttribute final : public System::Attribute
{
    TARNIC_CLASS(EditorScriptAttribute, System::Attribute)
};

class AttributeHelperEngine final : public System::Object
{
    TARNIC_CLASS(AttributeHelperEngine, System::Object)
    struct Statics
    {
        Ref<Array<Ref<DisallowMultipleInclusionAttribute>>> _disallowMultipleInclusionArray;
        Ref<Array<Ref<RequiredComponentsAttribute>>> _requiredComponentsArray;
        Ref<Array<Ref<EditorScriptAttribute>>> _editorScriptArray;
    };
    static void StaticConstructor();

    // Each walks from the class through its bases and stops at VorlaEngine.ScriptBehaviour;
    // a class's own attributes count, inherited ones not.
    // The most basic class of the walk that carries DisallowMultipleInclusion; null if none.
    static Ref<System::Type> GetParentTypeDisallowingMultipleInclusion(Ref<System::Type> type);
    // The required types, or null when no class of the walk requires any.
    static Ref<Array<Ref<System::Type>>> GetRequiredComponents(Ref<System::Type> klass);
    static bool CheckIsEditorScript(Ref<System::Type> klass);
};

// For registrations: the maker of a RequiredComponents attribute over one or two classes.
template <class First, class Second = void> TarnicObject* MakeRequiredComponents()
{
    if constexpr (std::is_void_v<Second>)
        return TarnicNew<RequiredComponentsAttribute>(Ref<System::Type>(TarnicTypeObject<First>()));
    else
        return TarnicNew<RequiredComponentsAttribute>(Ref<System::Type>(TarnicTypeObject<First>()),
                                                      Ref<System::Type>(TarnicTypeObject<Second>()));
}

} // namespace VorlaEngine
