#include "Runtime/lighting/LensFlare.h"

#include "Runtime/camera/BitField.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/lighting/Flare.h"
#include "Runtime/lighting/FlareManager.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"

VORLA_IMPLEMENT_OBJECT_CLASS(LensFlare)
VORLA_REGISTER_ENGINE_CLASS(LensFlare, &LensFlare::InitializeClass, nullptr, nullptr);
VORLA_IMPLEMENT_OBJECT_CLASS(FlareLayer)
VORLA_REGISTER_ENGINE_CLASS(FlareLayer, nullptr, nullptr, nullptr);

namespace {

void OnTransformChanged(Object* receiver, int, MessagePayload*)
{
    static_cast<LensFlare*>(receiver)->UpdateFlareSlot();
}

Camera* CameraOf(const Behaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentOfType(Camera::kClassID)) : nullptr;
}

} // namespace

LensFlare::LensFlare(MemoryLabel label, CreationMode mode) : Behaviour(label, mode)
{
    SetEnabled(true);
}

void LensFlare::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChanged, kOnTransformChanged.parameterClassID);
}

void LensFlare::Reset()
{
    Behaviour::Reset();
    m_Color = ColorRGBA(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers = 6;
    m_Directional = false;
}

void LensFlare::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if ((mode & 1) == 0)
        UpdateFlareSlot();
}

template <class TransferFunction> void LensFlare::TransferFields(TransferFunction& transfer)
{
    Behaviour::TransferFields(transfer);
    transfer.Transfer(m_Flare, "m_Flare", 0x800);
    if constexpr (!TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Color, "m_Color", 0x800);
        transfer.Transfer(m_Brightness, "m_Brightness");
        transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
        BitField ignore{m_IgnoreLayers};
        transfer.Transfer(ignore, "m_IgnoreLayers");
        m_IgnoreLayers = ignore.m_Bits;
        transfer.Transfer(m_Directional, "m_Directional");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(LensFlare)

void LensFlare::UpdateFlareSlot()
{
    if (m_Handle == -1)
        return;
    FlareManager* manager = GetFlareManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetTransformPtr();
    if (manager == nullptr || gameObject == nullptr || transform == nullptr)
        return;
    const Vector3f vector =
        m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    manager->UpdateFlare(m_Handle, m_Flare.Get(), vector, m_Directional, m_Color, 1u << gameObject->GetLayer(),
                         m_IgnoreLayers, m_Brightness, m_FadeSpeed);
}

void LensFlare::AddToManager()
{
    m_Handle = GetFlareManager().AddFlare();
    UpdateFlareSlot();
}

void LensFlare::RemoveFromManager()
{
    if (m_Handle != -1)
        if (FlareManager* manager = GetFlareManagerPtr())
            manager->DeleteFlare(m_Handle);
    m_Handle = -1;
}

void LensFlare::SetColor(const ColorRGBA& color)
{
    m_Color = color;
    UpdateFlareSlot();
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = PPtr<Flare>(flare != nullptr ? flare->GetInstanceID() : 0);
    UpdateFlareSlot();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    UpdateFlareSlot();
}

void LensFlare::SetFadeSpeed(float speed)
{
    m_FadeSpeed = speed;
    UpdateFlareSlot();
}

void LensFlare::SetIgnoreLayers(uint32_t mask)
{
    m_IgnoreLayers = mask;
    UpdateFlareSlot();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    UpdateFlareSlot();
}

void FlareLayer::JoinUpdateManager()
{
    if (Camera* camera = CameraOf(*this)) {
        GetFlareManager().AddCamera(*camera);
        m_CameraID = camera->GetInstanceID();
    }
}

void FlareLayer::LeaveUpdateManager()
{
    if (m_CameraID != 0)
        if (FlareManager* manager = GetFlareManagerPtr())
            manager->RemoveCameraID(m_CameraID);
    m_CameraID = 0;
}
