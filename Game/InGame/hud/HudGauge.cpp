#include "Game/InGame/hud/HudGauge.h"

#include <algorithm>
#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/OrbitRing.h"
#include "Game/InGame/hud/GaugeDriver.h"
#include "Game/InGame/hud/SpriteGauge.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::MaterialPropertyBlock;
using VorlaEngine::Renderer;

namespace {

template <class T> bool GaugePart(const Ref<T>& object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

template <class T> bool GaugePair(const Ref<Array<Ref<T>>>& pair)
{
    if (!pair || pair->get_Length() != HudGauge::kPairCount)
        return false;
    for (int32_t i = 0; i < HudGauge::kPairCount; ++i) {
        if (!GaugePart(pair[i]))
            return false;
    }
    return true;
}

VorlaEngine::Color GaugeLevelColor(int32_t level)
{
    return DirectionTable::GetStatics().levelColors[level];
}

bool GaugeReduced()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    return control && control->lowQuality;
}

} // namespace

HudGauge::HudGauge()
    : m_ValueId(0), m_ColorId(0), m_ScrollId(0), m_GlowId(0), m_Value(0), m_Level(-1), m_Scroll(0), m_Fill(0),
      m_TargetFill(0), m_FillVelocity(0), m_Initialised(false)
{
}

bool HudGauge::HasPieces()
{
    if (GaugePair(m_BarRenderers) && GaugePair(m_Drivers) && GaugePair(m_OrbitRings) && GaugePair(m_GlowRenderers) &&
        GaugePart(m_SpriteGauge))
        return true;
    VorlaEngine::Debug::LogError(
        tarnic_string_new("HudGauge: two bar renderers, drivers, orbit rings and glow renderers and the sprite gauge "
                          "are needed; the gauge draws nothing"),
        this);
    return false;
}

void HudGauge::Init()
{
    if (!HasPieces())
        return;
    for (int32_t i = 0; i < kPairCount; ++i) {
        m_Drivers[i]->Init();
        m_OrbitRings[i]->Init();
    }
    m_SpriteGauge->Build(kShowTime);
    m_ValueId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kValueProperty));
    m_ColorId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kColorProperty));
    m_ScrollId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kScrollProperty));
    m_GlowId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kGlowProperty));
    m_BarBlocks = Array<Ref<MaterialPropertyBlock>>::New(kPairCount);
    for (int32_t i = 0; i < kPairCount; ++i)
        m_BarBlocks[i] = TarnicNew<MaterialPropertyBlock>();
    m_GlowBlock = TarnicNew<MaterialPropertyBlock>();
    m_Initialised = true;
    Reset();
}

void HudGauge::SetEnabled(const Ref<Renderer>& renderer, bool enabled)
{
    if (GaugePart(renderer))
        renderer->set_enabled(enabled);
}

void HudGauge::SetBarValues()
{
    m_BarBlocks[0]->SetFloat(m_ValueId, m_Value);
    m_BarBlocks[1]->SetFloat(m_ValueId, m_Fill);
}

void HudGauge::SetBarColors(int32_t level)
{
    for (int32_t i = 0; i < kPairCount; ++i)
        m_BarBlocks[i]->SetColor(m_ColorId, GaugeLevelColor(level));
}

void HudGauge::ApplyBars()
{
    for (int32_t i = 0; i < kPairCount; ++i)
        m_BarRenderers[i]->SetPropertyBlock(m_BarBlocks[i]);
}

void HudGauge::Reset()
{
    if (!m_Initialised)
        return;
    m_Level = 0;
    m_SpriteGauge->Hide();
    m_Scroll = 0;
    m_GlowBlock->SetFloat(m_ScrollId, 0);
    m_GlowBlock->SetFloat(m_GlowId, 0);
    m_Value = 0;
    m_Fill = 0;
    m_TargetFill = 0;
    m_FillVelocity = 0;
    m_BarRenderers[1]->set_enabled(true);
    for (int32_t i = 0; i < kPairCount; ++i) {
        m_BarBlocks[i]->SetFloat(m_ValueId, 0);
        m_BarBlocks[i]->SetColor(m_ColorId, GaugeLevelColor(0));
    }
    ApplyBars();
    const bool visible = !GaugeReduced();
    for (int32_t i = 0; i < kPairCount; ++i) {
        m_Drivers[i]->Reset();
        m_OrbitRings[i]->Reset(visible);
        m_GlowRenderers[i]->set_enabled(false);
        m_GlowRenderers[i]->SetPropertyBlock(m_GlowBlock);
    }
    SetEnabled(m_MaxRendererB, false);
    SetEnabled(m_MaxRendererA, false);
}

void HudGauge::Update(float dt)
{
    if (!m_Initialised)
        return;
    MathUtil::SmoothDamp(m_Fill, m_FillVelocity, m_TargetFill, kSmoothTime, dt, std::numeric_limits<float>::infinity());
    // Only a rising fill is drawn; one falling within the level waits for the next change.
    if (m_FillVelocity > kRising) {
        m_Value = (m_Fill + static_cast<float>(m_Level)) * kLevelStep;
        SetBarValues();
        ApplyBars();
    }
    m_SpriteGauge->SetValue(dt);
    for (int32_t i = 0; i < kPairCount; ++i)
        m_Drivers[i]->Update(dt);
    for (int32_t i = 0; i < kPairCount; ++i)
        m_OrbitRings[i]->Update(dt);
    const float glow = m_SpriteGauge->get_Progress();
    if (glow > 0) {
        m_Scroll = VorlaEngine::Mathf::Repeat(m_Scroll - kScrollRate * dt, 1.0f);
        m_GlowBlock->SetFloat(m_ScrollId, m_Scroll);
        m_GlowBlock->SetFloat(m_GlowId, glow);
        for (int32_t i = 0; i < kPairCount; ++i)
            m_GlowRenderers[i]->SetPropertyBlock(m_GlowBlock);
    }
}

void HudGauge::SetLevel(int32_t level, bool bombRunning, float fill)
{
    level = std::clamp(level, 0, kFullLevel);
    m_TargetFill = fill;
    if (level == m_Level)
        return;
    m_Fill = fill;
    m_Value = (static_cast<float>(level) + fill) * kLevelStep;
    if (!m_Initialised) {
        m_Level = level;
        return;
    }
    SetBarValues();
    for (int32_t i = 0; i < kPairCount; ++i)
        m_Drivers[i]->SetLevel(level, bombRunning);
    if (level < kFullLevel) {
        if (m_Level == kFullLevel) {
            SetEnabled(m_MaxRendererB, false);
            SetEnabled(m_MaxRendererA, false);
            m_SpriteGauge->SetLayout();
            m_BarRenderers[1]->set_enabled(true);
            for (int32_t i = 0; i < kPairCount; ++i)
                m_GlowRenderers[i]->set_enabled(false);
        }
        for (int32_t i = 0; i < kPairCount; ++i)
            m_OrbitRings[i]->Stop(false);
        SetBarColors(level);
    } else {
        SetEnabled(m_MaxRendererB, true);
        SetEnabled(m_MaxRendererA, true);
        m_SpriteGauge->SetValueInstant();
        for (int32_t i = 0; i < kPairCount; ++i) {
            m_OrbitRings[i]->Start();
            m_GlowRenderers[i]->set_enabled(true);
        }
        m_BarBlocks[0]->SetColor(m_ColorId, GaugeLevelColor(kFullLevel));
        m_BarRenderers[1]->set_enabled(false);
    }
    ApplyBars();
    m_Level = level;
}

void HudGauge::RefreshDrivers()
{
    if (!m_Initialised)
        return;
    for (int32_t i = 0; i < kPairCount; ++i)
        m_Drivers[i]->SetLevel(m_Level, false);
}

} // namespace Game::InGame

using Game::InGame::HudGauge;

TARNIC_DEFINE_CLASS(Game::InGame::HudGauge, "Game.InGame", "HudGauge", [](TarnicClassBuilder& b) {
    typedef HudGauge G;
    b.Field("valueId", &G::m_ValueId, kTarnicFieldPrivate);
    b.Field("colorId", &G::m_ColorId, kTarnicFieldPrivate);
    b.Field("scrollId", &G::m_ScrollId, kTarnicFieldPrivate);
    b.Field("glowId", &G::m_GlowId, kTarnicFieldPrivate);
    b.Field("maxRendererA", &G::m_MaxRendererA);
    b.Field("maxRendererB", &G::m_MaxRendererB);
    b.Field("barRenderers", &G::m_BarRenderers);
    b.Field("drivers", &G::m_Drivers);
    b.Field("orbitRings", &G::m_OrbitRings);
    b.Field("spriteGauge", &G::m_SpriteGauge);
    b.Field("glowRenderers", &G::m_GlowRenderers);
    b.Field("barBlocks", &G::m_BarBlocks, kTarnicFieldPrivate);
    b.Field("value", &G::m_Value, kTarnicFieldPrivate);
    b.Field("level", &G::m_Level, kTarnicFieldPrivate);
    b.Field("scroll", &G::m_Scroll, kTarnicFieldPrivate);
    b.Field("glowBlock", &G::m_GlowBlock, kTarnicFieldPrivate);
    b.Field("fill", &G::m_Fill, kTarnicFieldPrivate);
    b.Field("targetFill", &G::m_TargetFill, kTarnicFieldPrivate);
    b.Field("fillVelocity", &G::m_FillVelocity, kTarnicFieldPrivate);
    b.Field("initialised", &G::m_Initialised, kTarnicFieldPrivate);
    TarnicAddConstructor<G>(b);
    TARNIC_METHOD(b, G, Init);
    TARNIC_METHOD(b, G, Reset);
    TARNIC_METHOD(b, G, SetLevel);
    TARNIC_METHOD(b, G, RefreshDrivers);
    TARNIC_METHOD(b, G, get_IsFull);
    TARNIC_METHOD(b, G, get_Value);
})
