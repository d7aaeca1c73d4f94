#include "Scripting/VorlaEngine/application/AttributeHelperEngine.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/collections/TarnicStack.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {

namespace {

Ref<System::Type> StopType()
{
    return TarnicTypeObject<ScriptBehaviour>();
}

bool HasOwn(const Ref<System::Type>& type, TarnicClass* attributeClass)
{
    return type->GetCustomAttributes(tarnic_type_get_object(attributeClass), false)->GetLength() != 0;
}

} // namespace

void AttributeHelperEngine::StaticConstructor()
{
    Statics* statics = static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics->_disallowMultipleInclusionArray = Array<Ref<DisallowMultipleInclusionAttribute>>::New(1);
    statics->_requiredComponentsArray = Array<Ref<RequiredComponentsAttribute>>::New(1);
    statics->_editorScriptArray = Array<Ref<EditorScriptAttribute>>::New(1);
}

Ref<System::Type> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<System::Type> type)
{
    Ref<System::Collections::Generic::Stack<Ref<System::Type>>> walk =
        TarnicNew<System::Collections::Generic::Stack<Ref<System::Type>>>();
    const Ref<System::Type> stop = StopType();
    for (; type && type.Get() != stop.Get(); type = type->get_BaseType())
        walk->Push(type);
    while (walk->get_Count() > 0) {
        Ref<System::Type> candidate = walk->Pop();
        if (HasOwn(candidate, DisallowMultipleInclusionAttribute::StaticClass()))
            return candidate;
    }
    return nullptr;
}

Ref<Array<Ref<System::Type>>> AttributeHelperEngine::GetRequiredComponents(Ref<System::Type> klass)
{
    Ref<System::Collections::Generic::List<Ref<System::Type>>> list;
    const Ref<System::Type> stop = StopType();
    for (; klass && klass.Get() != stop.Get(); klass = klass->get_BaseType()) {
        Ref<Array<Ref<System::Object>>> attributes =
            klass->GetCustomAttributes(TarnicTypeObject<RequiredComponentsAttribute>(), false);
        for (int32_t i = 0; i < attributes->GetLength(); ++i) {
            Ref<RequiredComponentsAttribute> attribute = TarnicCast<RequiredComponentsAttribute>(attributes[i].Get());
            if (!list && attributes->GetLength() == 1 && klass->get_BaseType().Get() == stop.Get()) {
                Ref<Array<Ref<System::Type>>> types = Array<Ref<System::Type>>::New(3);
                types[0] = attribute->m_Type0;
                types[1] = attribute->m_Type1;
                types[2] = attribute->m_Type2;
                return types;
            }
            if (!list)
                list = TarnicNew<System::Collections::Generic::List<Ref<System::Type>>>();
            if (attribute->m_Type0)
                list->Add(attribute->m_Type0);
            if (attribute->m_Type1)
                list->Add(attribute->m_Type1);
            if (attribute->m_Type2)
                list->Add(attribute->m_Type2);
        }
    }
    return list ? list->ToArray() : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(Ref<System::Type> klass)
{
    const Ref<System::Type> stop = StopType();
    for (; klass && klass.Get() != stop.Get(); klass = klass->get_BaseType()) {
        if (HasOwn(klass, EditorScriptAttribute::StaticClass()))
            return true;
    }
    return false;
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::RequiredComponentsAttribute, "VorlaEngine", "RequiredComponentsAttribute",
                    [](TarnicClassBuilder& b) {
                        TARNIC_FIELD(b, RequiredComponentsAttribute, m_Type0);
                        TARNIC_FIELD(b, RequiredComponentsAttribute, m_Type1);
                        TARNIC_FIELD(b, RequiredComponentsAttribute, m_Type2);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::DisallowMultipleInclusionAttribute, "VorlaEngine",
                    "DisallowMultipleInclusionAttribute", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::EditorScriptAttribute, "VorlaEngine", "EditorScriptAttribute", TarnicNoMembers)
TARNIC_DEFINE_CLASS(
    VorlaEngine::AttributeHelperEngine, "VorlaEngine", "AttributeHelperEngine", [](TarnicClassBuilder& b) {
        b.Statics<AttributeHelperEngine::Statics>();
        TARNIC_STATIC_FIELD(b, AttributeHelperEngine::Statics, _disallowMultipleInclusionArray, kTarnicFieldPrivate);
        TARNIC_STATIC_FIELD(b, AttributeHelperEngine::Statics, _requiredComponentsArray, kTarnicFieldPrivate);
        TARNIC_STATIC_FIELD(b, AttributeHelperEngine::Statics, _editorScriptArray, kTarnicFieldPrivate);
        b.StaticConstructor(&AttributeHelperEngine::StaticConstructor);
        TARNIC_METHOD(b, AttributeHelperEngine, GetParentTypeDisallowingMultipleInclusion);
        TARNIC_METHOD(b, AttributeHelperEngine, GetRequiredComponents);
        TARNIC_METHOD(b, AttributeHelperEngine, CheckIsEditorScript);
    })
