#include "Game/InGame/control/InGameControl.h"

#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

InGameControl::InGameControl()
{
    m_WorldUnitsPerPixel = 0.01f;
    m_CameraRotation = VorlaEngine::Quaternion::get_identity();
}

Vector3 InGameControl::WorldToScreen(Ref<VorlaEngine::Camera> camera, Vector3 point)
{
    const Vector3 viewport = camera->WorldToViewportPoint(point);
    return Vector3((viewport.x * 2 - 1) * kVirtualHalfWidth, (viewport.y * 2 - 1) * kVirtualHalfHeight, viewport.z);
}

void InGameControl::UpdateCamera(float offset)
{
    m_CameraOffset = offset;
    if (!m_FieldRoot)
        return;
    Vector3 position = m_FieldRoot->get_localPosition();
    position.x = m_FieldRestX + offset * m_WorldUnitsPerPixel;
    m_FieldRoot->set_localPosition(position);
}

void InGameControl::UpdateTouchBounds()
{
    const float width = static_cast<float>(VorlaEngine::Screen::get_width());
    const float height = static_cast<float>(VorlaEngine::Screen::get_height());
    m_LeftTouchBound = (width - 0.5625f * height) * 0.5f;
    m_RightTouchBound = width - m_LeftTouchBound;
}

void InGameControl::UpdatePlay(float dt, float realDt)
{
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->Update(dt, realDt);
}

} // namespace Game::InGame

using Game::InGame::InGameControl;

TARNIC_DEFINE_CLASS(Game::InGame::InGameControl, "Game.InGame", "InGameControl", [](TarnicClassBuilder& b) {
    b.Field("fieldCamera", &InGameControl::m_FieldCamera);
    b.Field("fieldRoot", &InGameControl::m_FieldRoot);
    b.Field("viewCamera", &InGameControl::m_ViewCamera);
    b.Field("viewRoot", &InGameControl::m_ViewRoot);
    b.Field("viewOffset", &InGameControl::m_ViewOffset);
    b.Field("cameraDistanceOffset", &InGameControl::m_CameraDistanceOffset);
    b.Field("cameraOffset", &InGameControl::m_CameraOffset);
    b.Field("fieldRestX", &InGameControl::m_FieldRestX);
    b.Field("worldUnitsPerPixel", &InGameControl::m_WorldUnitsPerPixel);
    b.Field("leftTouchBound", &InGameControl::m_LeftTouchBound);
    b.Field("rightTouchBound", &InGameControl::m_RightTouchBound);
    b.Field("renderTexture", &InGameControl::m_RenderTexture);
    TarnicAddConstructor<InGameControl>(b);
    TARNIC_METHOD(b, InGameControl, WorldToScreen);
    TARNIC_METHOD(b, InGameControl, UpdateCamera);
    TARNIC_METHOD(b, InGameControl, UpdateTouchBounds);
    b.Field("cameraPosition", &InGameControl::m_CameraPosition);
    b.Field("cameraRotation", &InGameControl::m_CameraRotation);
    b.Field("shadowsShown", &InGameControl::m_ShadowsShown);
    b.Field("namePlatesOff", &InGameControl::m_NamePlatesOff);
    b.Field("clearingBullets", &InGameControl::m_ClearingBullets);
    TARNIC_METHOD(b, InGameControl, get_IsClearingBullets);
    TARNIC_METHOD(b, InGameControl, UpdatePlay);
})
