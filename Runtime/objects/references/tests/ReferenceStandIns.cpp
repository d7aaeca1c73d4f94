#include "Runtime/objects/references/tests/ReferenceStandIns.h"

#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"

template <> const char* TestMaterial::s_Name = "Material";
template <> const char* TestTexture::s_Name = "Texture3D";
template <> const char* TestScript::s_Name = "ScriptAsset";
template <> const char* TestScriptBehaviour::s_Name = "ScriptBehaviour";
template <> const char* RefComponent::s_Name = "RefComponent";
template <> const char* TestParticleSystem::s_Name = "ParticleSystem";
template <> const char* TestLevelManager::s_Name = "RenderSettings";
template <> const char* ChildrenReceiver::s_Name = "ChildrenReceiver";

std::vector<ReceivedChildrenChanged> g_ChildrenChanged;

namespace {

void RecordChildrenChanged(Object* receiver, int, MessagePayload*)
{
    Transform* transform = static_cast<Component*>(receiver)->GetTransformPtr();
    bool active = true;
    for (size_t i = 0; transform != nullptr && i < transform->GetChildCount(); ++i)
        active = active && transform->GetChild(i)->GetGameObject().IsInActiveList();
    g_ChildrenChanged.push_back(ReceivedChildrenChanged{receiver->GetInstanceID(), active});
}

void RegisterReceiverHandlers()
{
    RegisterMessageHandler(ChildrenReceiver::kClassID, kOnTransformChildrenChanged, &RecordChildrenChanged,
                           kOnTransformChildrenChanged.parameterClassID);
}

} // namespace

void RegisterReferenceStandIns()
{
    TestMaterial::Register();
    TestTexture::Register();
    TestScript::Register();
    TestScriptBehaviour::Register();
    RefComponent::Register();
    TestParticleSystem::Register();
    ChildrenReceiver::Register(&RegisterReceiverHandlers);
    TestLevelManager::Register();
}
