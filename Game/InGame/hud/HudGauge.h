// Game.InGame.HudGauge: the HUD's energy gauge, a level 0-5 and a fill within the level. Two
// bar renderers show the whole gauge ((level + fill) / 5) and the fill, coloured by the level;
// two gauge drivers show the level; at level 5 the full-gauge renderers, the glow layer (its
// texture scrolling while the frame's show animation runs) and the two orbit rings come on. A
// fill rising within a level is eased in; a new level redraws at once. Main thread only;
// Init once at HUD set-up, then driven by the HUD (Update with the real frame time).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
} // namespace VorlaEngine

namespace Game {
class GaugeDriver;
} // namespace Game

namespace Game::InGame {

class OrbitRing;
class SpriteGauge;

class HudGauge final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(HudGauge, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kFullLevel = 5;
    static constexpr int32_t kPairCount = 2;
    static constexpr float kLevelStep = 0.2f;
    static constexpr float kSmoothTime = 0.15f;
    static constexpr float kShowTime = 0.4f;
    static constexpr float kScrollRate = 0.1f;
    static constexpr float kRising = 0.00001f;
    // The gauge shader's properties: the bar's fill, its colour, the glow's scroll and strength.
    static constexpr const char* kValueProperty = "_VorlaValue";
    static constexpr const char* kColorProperty = "_Color";
    static constexpr const char* kScrollProperty = "_VorlaScroll";
    static constexpr const char* kGlowProperty = "_VorlaGlow";

    HudGauge();

    void Init();
    // Stage start: level 0, empty, the level-5 look off; nothing before Init.
    void Reset();
    // Called by the HUD with the frame time; kept out of the class record so that the engine
    // does not take it for the frame message.
    void Update(float dt);
    void SetLevel(int32_t level, bool bombRunning, float fill);
    void RefreshDrivers();
    bool get_IsFull() { return m_Level == kFullLevel; }
    float get_Value() { return m_Value; }

    int32_t m_ValueId;
    int32_t m_ColorId;
    int32_t m_ScrollId;
    int32_t m_GlowId;
    Ref<VorlaEngine::Renderer> m_MaxRendererA;
    Ref<VorlaEngine::Renderer> m_MaxRendererB;
    Ref<Array<Ref<VorlaEngine::Renderer>>> m_BarRenderers;
    Ref<Array<Ref<Game::GaugeDriver>>> m_Drivers;
    Ref<Array<Ref<OrbitRing>>> m_OrbitRings;
    Ref<SpriteGauge> m_SpriteGauge;
    Ref<Array<Ref<VorlaEngine::Renderer>>> m_GlowRenderers;
    Ref<Array<Ref<VorlaEngine::MaterialPropertyBlock>>> m_BarBlocks;
    float m_Value;
    int32_t m_Level;
    float m_Scroll;
    Ref<VorlaEngine::MaterialPropertyBlock> m_GlowBlock;
    float m_Fill;
    float m_TargetFill;
    float m_FillVelocity;
    bool m_Initialised;

private:
    // Every piece Init needs is there; otherwise it is logged and the gauge draws nothing.
    bool HasPieces();
    void SetBarValues();
    void SetBarColors(int32_t level);
    void ApplyBars();
    void SetEnabled(const Ref<VorlaEngine::Renderer>& renderer, bool enabled);
};

} // namespace Game::InGame
