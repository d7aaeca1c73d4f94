#include "Scripting/VorlaEngine/EngineObjects.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::Object, "VorlaEngine", "Object",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, VorlaEngine::Object, m_NativeObject); })
TARNIC_DEFINE_CLASS(VorlaEngine::Component, "VorlaEngine", "Component", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Behaviour, "VorlaEngine", "Behaviour", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::ScriptBehaviour, "VorlaEngine", "ScriptBehaviour", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::ManagedAsset, "VorlaEngine", "ManagedAsset", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::GameObject, "VorlaEngine", "GameObject", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Transform, "VorlaEngine", "Transform", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Collision, "VorlaEngine", "Collision", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Collision2D, "VorlaEngine", "Collision2D", TarnicNoMembers)
