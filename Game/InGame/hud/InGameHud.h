// Game.InGame.InGameHud: the in-game head-up display, one scene component below the in-game
// hub's object (hub slot 12). Every number it shows is read each frame from the score
// counter; it owns only the combo gauge (drained at 1 a second, filled by hits), the
// lives-text flash and the HUD shake. Player mode bits (2, 4) stop the combo gauge and
// recolour it and the combo number; bit 2 also reveals the reveal groups. It carries the
// pause display: the pause menu from the display pool and the gauge ring's paused pair.
#pragma once

#include <cstdint>

#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class SpriteText;
class SpriteTextB;
} // namespace Game

namespace Game::InGame {

class HudGauge;
class HudMeter;
class PortraitAnimator;
class RotatingGaugeRing;
class SpriteRevealGroup;
class SpriteTextDisplay;

// The data asset declared beside the HUD; it has no code of its own.
class InGameHudData final : public Game::DataAsset
{
    TARNIC_CLASS_WITH_CTORS(InGameHudData, Game::DataAsset)

    InGameHudData() = default;
};

class InGameHud final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(InGameHud, VorlaEngine::ScriptBehaviour)

    // The shader float of the combo gauge's fill.
    static constexpr const char* kFillProperty = "_VorlaFill";
    static constexpr const char* kColorProperty = "_Color";
    static constexpr int32_t kModeReveal = 2;
    static constexpr int32_t kModeAlternate = 4;
    static constexpr int32_t kPauseMenu = 2;
    static constexpr int32_t kResumeCountdown = 6;
    static constexpr float kPowerStep = 0.2f;
    static constexpr float kRest = 0.00001f;

    struct Statics
    {
        VorlaEngine::Color FlashColor;
        VorlaEngine::Color GaugeColor;
        VorlaEngine::Color GaugeModeColor;
        VorlaEngine::Color ComboModeColor;
        VorlaEngine::Color ComboAltColor;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    InGameHud();

    void Init();
    // Every display back to the start of a stage.
    void Refresh();
    // One frame: dt the game step (0 while paused), realDt the real step. Called by the
    // in-game frame, not the engine's frame message.
    void Update(float dt, float realDt);
    void AddComboHit();
    // The name the enemies call for a hit.
    void SetGaugeValue() { AddComboHit(); }
    void ResetComboGauge();
    bool IsComboGaugeFull();
    bool IsNormalMode() { return m_ModeFlags == 0; }
    void StartLivesFlash() { m_FlashState = 1; }
    void SetBossGaugeShown(bool show, float startTime);
    bool IsBossGaugeShown();
    bool IsBossGaugeReady();
    void SetBossGaugeValue(float value);
    void SetBossStageMarks(Ref<Array<int32_t>> stageHitPoints, int32_t total, int32_t current);
    void SetPowerLevel(int32_t level, bool flag, float fraction);
    void SetPowerValue(bool flag, float value);
    void ResetPowerGauge();
    // The power gauge's drivers back on its level without the bomb look.
    void RefreshPowerGauge();
    bool IsPowerGaugeFull();
    void ShowPause();
    bool HidePause(bool withEffect);
    void Shake(float duration, float amplitude);
    void SetRingActive(bool active);
    // Sets or clears a player mode bit and recolours the combo gauge and number.
    void SetModeFlag(bool clear, int32_t bit);
    // The name the player manager calls.
    void SetStateFlag(bool clear, int32_t bit) { SetModeFlag(clear, bit); }

    // The speaker window of the dialogue, over the portrait animator.
    void ShowPortrait(int32_t portraitIndex, bool plateA, bool highlight);
    void HidePortrait();
    bool IsPortraitVisible();
    // Whether the message panel (the dialogue's speaker window) is shown; false without one.
    bool IsPanelShown();

    // Set in the scene, in this order.
    Ref<Array<Ref<VorlaEngine::Transform>>> m_ShakeTargets;
    Ref<Game::SpriteTextB> m_ScoreText;
    Ref<Game::SpriteTextB> m_BestText;
    Ref<Game::SpriteText> m_LivesText;
    Ref<HudGauge> m_PowerGauge;
    Ref<HudMeter> m_BossGauge;
    Ref<SpriteTextDisplay> m_ComboDisplay;
    Ref<VorlaEngine::Renderer> m_ComboGaugeRenderer;
    Ref<RotatingGaugeRing> m_GaugeRing;
    Ref<PortraitAnimator> m_Portrait;

    int32_t m_FillId;
    int32_t m_ColorId;
    bool m_IsPaused;
    int32_t m_ModeFlags;
    float m_ComboGauge;
    float m_FlashTimer;
    int32_t m_FlashState;
    Ref<VorlaEngine::MaterialPropertyBlock> m_Block;
    Ref<Array<Ref<SpriteRevealGroup>>> m_RevealGroups;
    int32_t m_RevealGroupCount;
    bool m_IsShaking;
    float m_ShakeTime;
    float m_ShakeAmplitude;
    int32_t m_ShakeTargetCount;
    // The colour last given to the combo gauge's block (the block cannot be read back).
    VorlaEngine::Color m_GaugeTint;

private:
    float GaugeMax();
    void ApplyFill();
    void SetGaugeTint(VorlaEngine::Color color);
    void SetComboColor(VorlaEngine::Color color);
    void StepFlash(float dt);
    void StepShake(float dt);
    void RestShakeTargets();
};

} // namespace Game::InGame
