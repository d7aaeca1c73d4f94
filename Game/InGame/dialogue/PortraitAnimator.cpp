#include "Game/InGame/dialogue/PortraitAnimator.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/effects/EffectProperties.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/StillTime.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Mathf;
using VorlaEngine::Random;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {
const float kBarWidth = 0.49f;
const float kBarHeight = 2.1f;
const float kHighlight = 1.3f;
} // namespace

PortraitAnimator::Statics& PortraitAnimator::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PortraitAnimator::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.ordinaryTint = Color32::op_Implicit(Color32(210, 255, 245, 255));
    s.plateColours = Array<Color>::New(kPlateCount);
    const Color orange = Color32::op_Implicit(Color32(255, 149, 0, 255));
    const Color grey = Color32::op_Implicit(Color32(164, 164, 164, 255));
    Ref<Array<Color>> accents = GameConfig::GetStatics().accentColours;
    for (int32_t i = 0; i < kPlateCount; ++i) {
        Color colour = Color(1, 1, 1, 1);
        if (i == 0 || i == 16)
            colour = orange;
        else if (i >= 2 && i <= 4)
            colour = accents[0];
        else if (i >= 5 && i <= 7)
            colour = accents[1];
        else if (i >= 8 && i <= 12)
            colour = accents[2];
        else if (i >= 13 && i <= 15)
            colour = grey;
        s.plateColours[i] = colour;
    }
}

PortraitAnimator::PortraitAnimator()
{
    m_State = kClosed;
    m_PartScale = Vector3(1, 1, 1);
    m_PartColor = Color(1, 1, 1, 1);
}

bool PortraitAnimator::NamePlatesOff()
{
    return InGameSystem::GetStatics().control->effectsOff;
}

void PortraitAnimator::Init()
{
    m_HighlightPropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kVorlaEffectValue));
    m_WindowMaterial = m_WindowRenderer->get_sharedMaterial();
    m_BarTransforms = m_BarsRoot->GetComponentsInChildren<Transform>(true);
    m_PartCount = m_FrameParts->GetLength();
    m_PartTransforms = Array<Ref<Transform>>::New(m_PartCount);
    for (int32_t i = 0; i < m_PartCount; ++i)
        m_PartTransforms[i] = m_FrameParts[i]->get_transform();
    Reset();
}

void PortraitAnimator::Reset()
{
    m_PortraitIndex = 0;
    m_State = kClosed;
    m_WindowMaterial->SetFloat(m_HighlightPropertyId, 0);
    m_WindowMaterial->DisableKeyword(tarnic_string_new(kKeywordB));
    if (NamePlatesOff())
        m_WindowMaterial->DisableKeyword(tarnic_string_new(kKeywordA));
    else
        m_WindowMaterial->EnableKeyword(tarnic_string_new(kKeywordA));
    SetPartsEnabled(false);
    m_WindowRenderer->set_enabled(false);
    m_PlateA->set_enabled(false);
    m_PlateB->set_enabled(false);
    SetPlateOrder(false);
    m_Level = 0;
    NewBarPhase();

    if (FrameworkServices::GetSaveData()->gameOption) {
        for (int32_t i = 1; i < m_BarTransforms->GetLength(); ++i)
            m_BarTransforms[i]->set_localScale(Vector3(kBarWidth, 0, 1));
        return;
    }
    // Without dialogue the closed window's bars show a still random pattern.
    const float u = Random::Range(0.0f, 10.0f);
    for (int32_t i = 1; i < m_BarTransforms->GetLength(); ++i) {
        const float r = Random::Range(1.0f, 2.0f);
        const float height = (Mathf::PerlinNoise(u * 1.3f * r, u) * 0.9f + 0.1f) * kBarHeight;
        m_BarTransforms[i]->set_localScale(Vector3(kBarWidth, height, 1));
    }
}

void PortraitAnimator::NewBarPhase()
{
    const float x = Random::Range(1.0f, 3.0f);
    const float y = Random::Range(1.0f, 3.0f);
    m_BarPhase = Vector2(x, y);
}

void PortraitAnimator::SetPartsEnabled(bool enabled)
{
    for (int32_t i = 0; i < m_PartCount; ++i)
        m_FrameParts[i]->set_enabled(enabled);
}

void PortraitAnimator::ApplyParts()
{
    for (int32_t i = 0; i < m_PartCount; ++i) {
        m_PartTransforms[i]->set_localScale(m_PartScale);
        m_FrameParts[i]->set_color(m_PartColor);
    }
}

void PortraitAnimator::Show(int32_t portraitIndex, bool plateA, bool highlight)
{
    const Statics& s = GetStatics();
    if (portraitIndex != 1) {
        m_WindowRenderer->set_sprite(m_Portraits[portraitIndex]);
        m_PortraitIndex = portraitIndex;
        Ref<SpriteRenderer> chosen = plateA ? m_PlateA : m_PlateB;
        Ref<SpriteRenderer> other = plateA ? m_PlateB : m_PlateA;
        chosen->set_enabled(!NamePlatesOff());
        chosen->set_color(s.plateColours[portraitIndex]);
        other->set_enabled(false);
    }
    float factor = 1.0f;
    if (highlight) {
        m_WindowMaterial->EnableKeyword(tarnic_string_new(kKeywordB));
        factor = kHighlight;
    } else {
        m_WindowMaterial->DisableKeyword(tarnic_string_new(kKeywordB));
    }
    Color tint = Color(1, 1, 1, 1);
    float value;
    if (portraitIndex == 0) {
        value = factor * 0.25f;
    } else if (portraitIndex == 16) {
        value = factor;
    } else if (plateA) {
        value = 0;
    } else {
        tint = s.ordinaryTint;
        value = factor * 0.15f;
    }
    m_WindowRenderer->set_color(tint);
    m_WindowMaterial->SetFloat(m_HighlightPropertyId, value);

    if (m_State >= kClosingUp) {
        m_PartScale = Vector3(kFolded, kFolded, 1);
        m_PartColor.a = 0;
        SetPartsEnabled(true);
        ApplyParts();
        m_State = kOpeningAcross;
        m_Timer = 0;
        m_Level = 0;
        NewBarPhase();
    }
}

void PortraitAnimator::Close()
{
    m_WindowRenderer->set_enabled(false);
    m_State = kClosingUp;
    m_Timer = 0;
}

void PortraitAnimator::Update(float dt)
{
    if (m_State == kOpeningAcross || m_State == kOpeningDown || m_State == kClosingUp || m_State == kClosingAcross)
        m_Timer += dt;
    switch (m_State) {
    case kOpeningAcross:
        if (m_Timer < kAcrossTime) {
            const float v = Easing::InQuad(kFolded, 1, m_Timer / kAcrossTime);
            m_PartScale.x = v;
            m_PartColor.a = v;
        } else {
            m_PartScale.x = 1;
            m_PartColor.a = 1;
            m_State = kOpeningDown;
            m_Timer = 0;
        }
        ApplyParts();
        break;
    case kOpeningDown:
        if (m_Timer < kDownTime) {
            const float u = Easing::OutQuad(0, 1, m_Timer / kDownTime);
            m_PartScale.y = Easing::Linear(kFolded, 1, u);
            m_Level = u;
        } else {
            m_PartScale.y = 1;
            m_Level = 1;
            m_WindowRenderer->set_enabled(true);
            m_State = kOpen;
            m_Timer = 0;
        }
        ApplyParts();
        break;
    case kClosingUp:
        if (m_Timer < kDownTime) {
            m_PartScale.y = Easing::Linear(1, kFolded, m_Timer / kDownTime);
            ApplyParts();
            break;
        }
        m_PartScale.y = kFolded;
        m_State = kClosingAcross;
        {
            const float rest = m_Timer - kDownTime;
            m_Timer = rest > kStill ? rest : 0;
        }
        if (m_Timer == 0) {
            ApplyParts();
            break;
        }
        [[fallthrough]];
    case kClosingAcross:
        if (m_Timer < kAcrossTime) {
            const float u = Easing::OutQuad(1, 0, m_Timer / kAcrossTime);
            const float v = Easing::Linear(kFolded, 1, u);
            m_PartScale.x = v;
            m_PartColor.a = v;
            m_Level = u;
            ApplyParts();
        } else {
            SetPartsEnabled(false);
            m_PlateA->set_enabled(false);
            m_PlateB->set_enabled(false);
            m_Level = 0;
            m_State = kClosed;
        }
        break;
    default:
        break;
    }
    UpdateBars(dt);
}

void PortraitAnimator::UpdateBars(float dt)
{
    if (dt < kStill)
        return;
    m_BarPhase = Vector2(m_BarPhase.x + dt * 1.2f, m_BarPhase.y + dt);
    const float k = FrameworkServices::IsVoicePlaying(-1) ? 0.9f : 0.3f;
    for (int32_t i = 1; i < m_BarTransforms->GetLength(); ++i) {
        const float r = Random::Range(1.0f, 2.0f);
        const float height = m_Level * (k * Mathf::PerlinNoise(m_BarPhase.x * r, m_BarPhase.y) + 0.1f);
        m_BarTransforms[i]->set_localScale(Vector3(kBarWidth, height * kBarHeight, 1));
    }
}

bool PortraitAnimator::IsWindowVisible()
{
    return m_WindowRenderer->get_enabled();
}

void PortraitAnimator::SetPlateOrder(bool front)
{
    const int32_t order = front ? m_SortingOrderFront : m_SortingOrderBack;
    m_PlateA->set_sortingOrder(order);
    m_PlateB->set_sortingOrder(order);
}

} // namespace Game::InGame

using Game::InGame::PortraitAnimator;

TARNIC_DEFINE_CLASS(Game::InGame::PortraitAnimator, "Game.InGame", "PortraitAnimator", [](TarnicClassBuilder& b) {
    typedef PortraitAnimator::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, plateColours);
    b.StaticConstructor(&PortraitAnimator::StaticConstructor);
    b.Field("windowRenderer", &PortraitAnimator::m_WindowRenderer);
    b.Field("frameParts", &PortraitAnimator::m_FrameParts);
    b.Field("portraits", &PortraitAnimator::m_Portraits);
    b.Field("barsRoot", &PortraitAnimator::m_BarsRoot);
    b.Field("plateA", &PortraitAnimator::m_PlateA);
    b.Field("plateB", &PortraitAnimator::m_PlateB);
    b.Field("sortingOrderFront", &PortraitAnimator::m_SortingOrderFront);
    b.Field("sortingOrderBack", &PortraitAnimator::m_SortingOrderBack);
    b.Field("windowMaterial", &PortraitAnimator::m_WindowMaterial);
    b.Field("highlightPropertyId", &PortraitAnimator::m_HighlightPropertyId);
    b.Field("portraitIndex", &PortraitAnimator::m_PortraitIndex);
    b.Field("state", &PortraitAnimator::m_State);
    b.Field("timer", &PortraitAnimator::m_Timer);
    b.Field("partScale", &PortraitAnimator::m_PartScale);
    b.Field("partColor", &PortraitAnimator::m_PartColor);
    b.Field("partTransforms", &PortraitAnimator::m_PartTransforms);
    b.Field("partCount", &PortraitAnimator::m_PartCount);
    b.Field("barTransforms", &PortraitAnimator::m_BarTransforms);
    b.Field("level", &PortraitAnimator::m_Level);
    b.Field("barPhase", &PortraitAnimator::m_BarPhase);
    TarnicAddConstructor<PortraitAnimator>(b);
    TARNIC_METHOD(b, PortraitAnimator, Init);
    TARNIC_METHOD(b, PortraitAnimator, Reset);
    TARNIC_METHOD(b, PortraitAnimator, Show);
    TARNIC_METHOD(b, PortraitAnimator, Close);
    TARNIC_METHOD(b, PortraitAnimator, IsWindowVisible);
    TARNIC_METHOD(b, PortraitAnimator, SetPlateOrder);
})
