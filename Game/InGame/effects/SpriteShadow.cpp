#include "Game/InGame/effects/SpriteShadow.h"

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using InGame::InGameSystem;
using VorlaEngine::Color;
using VorlaEngine::Vector3;

namespace {
const float kAlphaSlope = -0.00066823f;
const float kScaleSlope = -0.000053458f;
const float kFarScale = 0.06f;
const float kNearScale = 0.1f;
const float kNearAlpha = 0.9f;
} // namespace

SpriteShadow::SpriteShadow()
{
    m_BaseOffset = Vector3(-0.2f, 0, -1.2f);
    m_ScaleFactor = 1.0f;
    m_Color = Color(0, 0, 0, 1);
    m_FadeTimer = 1.0f;
    m_Visible = true;
}

void SpriteShadow::Init()
{
    m_Object = get_gameObject();
    m_Transform = get_transform();
    m_Renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    const int32_t stage = FrameworkServices::GetSaveData()->stage;
    m_LightPosition = InGame::DirectionTable::GetStatics().stageLights[stage - 1];
    m_AlphaSlope = kAlphaSlope;
    m_ScaleSlope = kScaleSlope;
    m_Direction = (m_LightPosition - m_BaseOffset) / kReferenceHeight;
    m_FadeTimer = 0;
    m_LastHeight = 0;
    m_LastRoll = 0;
    m_Transform->set_localScale(Vector3(kFarScale, kFarScale, kFarScale));
    m_Transform->set_localPosition(m_BaseOffset + m_Direction * kReferenceHeight);
}

void SpriteShadow::Reset()
{
    m_FadeTimer = 0;
    m_LastHeight = -1;
    m_LastRoll = -1;
}

void SpriteShadow::Update(Ref<VorlaEngine::Sprite> sprite, float dt)
{
    Ref<InGame::InGameControl> control = InGameSystem::GetStatics().control;
    if (m_Visible != control->spriteShadowsOn) {
        m_Visible = control->spriteShadowsOn;
        m_Renderer->set_enabled(m_Visible);
    }
    if (!m_Visible)
        return;

    float fade = 1;
    if (m_FadeTimer < kFadeTime) {
        m_FadeTimer += dt;
        fade = m_FadeTimer < kFadeTime ? m_FadeTimer / kFadeTime : 1.0f;
    }
    const float h = control->stagePosition.y - InGameSystem::GetStatics().stageEnvironment->GetGroundHeight();
    m_Alpha = fade * (m_AlphaSlope * h + kNearAlpha);
    m_Renderer->set_color(Color(m_Color.r, m_Color.g, m_Color.b, m_Alpha));
    m_Renderer->set_sprite(sprite);
    if (h != m_LastHeight) {
        const float s = VorlaEngine::Mathf::Clamp(m_ScaleSlope * h + kNearScale, kFarScale, kNearScale) * m_ScaleFactor;
        m_Transform->set_localScale(Vector3(s, s, s));
        m_LastHeight = h;
        m_LastRoll = -1;
    }

    const float roll = control->stageRotation.get_eulerAngles().z;
    if (roll == m_LastRoll)
        return;
    const float a = (roll > 180 ? roll - 360 : roll) * 90 / 50;
    const Vector3 position = m_BaseOffset + m_Direction * h;
    const float shift = 0.15f * h * std::sin(a * VorlaEngine::Mathf::kDeg2Rad);
    m_Transform->set_localPosition(Vector3(position.x - shift, position.y, position.z));
    m_LastRoll = a;
}

void SpriteShadow::SetLightScale(int32_t index)
{
    m_Direction = (m_LightPosition - m_BaseOffset) / kReferenceHeight;
    static const float kStretch[] = {1.0f, 1.5f, 2.0f};
    if (index >= 0 && index < 3)
        m_Direction = m_Direction * kStretch[index];
}

int32_t SpriteShadow::GetSortingOrder()
{
    return m_Renderer->get_sortingOrder();
}

void SpriteShadow::SetSortingOrder(int32_t order)
{
    m_Renderer->set_sortingOrder(order);
}

bool SpriteShadow::IsActive()
{
    return m_Object->get_activeSelf();
}

void SpriteShadow::SetActive(bool active)
{
    m_Object->SetActive(active);
}

} // namespace Game

using Game::SpriteShadow;

TARNIC_DEFINE_CLASS(Game::SpriteShadow, "Game", "SpriteShadow", [](TarnicClassBuilder& b) {
    b.Field("baseOffset", &SpriteShadow::m_BaseOffset);
    b.Field("scaleFactor", &SpriteShadow::m_ScaleFactor);
    b.Field("object", &SpriteShadow::m_Object);
    b.Field("transform", &SpriteShadow::m_Transform);
    b.Field("renderer", &SpriteShadow::m_Renderer);
    b.Field("color", &SpriteShadow::m_Color);
    b.Field("alpha", &SpriteShadow::m_Alpha);
    b.Field("lightPosition", &SpriteShadow::m_LightPosition);
    b.Field("fadeTimer", &SpriteShadow::m_FadeTimer);
    b.Field("alphaSlope", &SpriteShadow::m_AlphaSlope);
    b.Field("scaleSlope", &SpriteShadow::m_ScaleSlope);
    b.Field("direction", &SpriteShadow::m_Direction);
    b.Field("lastHeight", &SpriteShadow::m_LastHeight);
    b.Field("lastRoll", &SpriteShadow::m_LastRoll);
    b.Field("visible", &SpriteShadow::m_Visible);
    TarnicAddConstructor<SpriteShadow>(b);
    TARNIC_METHOD(b, SpriteShadow, Init);
    TARNIC_METHOD(b, SpriteShadow, Reset);
    TARNIC_METHOD(b, SpriteShadow, SetLightScale);
    TARNIC_METHOD(b, SpriteShadow, SetSortingOrder);
    TARNIC_METHOD(b, SpriteShadow, SetActive);
})
