#include "Scripting/VorlaEngine/Attributes.h"

#include "Platform/tarnic/TarnicRegistration.h"

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::SerializeField, "VorlaEngine", "SerializeField", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::HideInInspector, "VorlaEngine", "HideInInspector", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::SerializePrivateVariables, "VorlaEngine", "SerializePrivateVariables", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::AssemblyIsEditorAssembly, "VorlaEngine", "AssemblyIsEditorAssembly", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::InspectorFieldAttribute, "VorlaEngine", "InspectorFieldAttribute", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::HelpTextAttribute, "VorlaEngine", "HelpTextAttribute",
                    [](TarnicClassBuilder& b) { b.Field("m_Text", &HelpTextAttribute::m_Text, kTarnicFieldPrivate); })
TARNIC_DEFINE_CLASS(VorlaEngine::IntPairAttribute, "VorlaEngine", "IntPairAttribute", [](TarnicClassBuilder& b) {
    b.Field("m_First", &IntPairAttribute::m_First, kTarnicFieldPrivate);
    b.Field("m_Second", &IntPairAttribute::m_Second, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(VorlaEngine::StoredFloatAttribute, "VorlaEngine", "StoredFloatAttribute",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Value", &StoredFloatAttribute::m_Value, kTarnicFieldPrivate);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::Serialization::FormerlySerializedAsAttribute, "VorlaEngine.Serialization",
                    "FormerlySerializedAsAttribute", [](TarnicClassBuilder& b) {
                        b.Field("m_oldName", &Serialization::FormerlySerializedAsAttribute::m_OldName,
                                kTarnicFieldPrivate);
                        TARNIC_METHOD(b, Serialization::FormerlySerializedAsAttribute, get_oldName);
                    })
