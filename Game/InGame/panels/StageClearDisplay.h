// Game.InGame.StageClearDisplay: the results over the playfield after a stage is cleared
// (row 3 of the display pool, spawned by InGameControl::StageClear). It fades in, counts up
// the maximum combo and then the score, shows its buttons and waits for a touch; the touch
// calls InGameControl::ProceedFromResults. It never ends by itself: the controller clears
// the pool when the next stage is set up.
// States: 0 fade-in (0.2 s), 1 combo count (2 s), 2 score count (2 s), 3 buttons (1 s),
// 4 waiting, 5 done. A touch during 1 or 2 ends that count on its frame. Button 0 is the
// share button, button 1 continues (also stopping a running after-clear dialogue).
// Touch flags are the game manager's of the frame; main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class SpriteText;
class SpriteTextB;
namespace UI {
class ITouchButton;
} // namespace UI
} // namespace Game

namespace Game::InGame {

class FillTint;

class StageClearDisplay final : public Game::Actor
{
    TARNIC_CLASS_WITH_CTORS(StageClearDisplay, Game::Actor)

    static constexpr int32_t kFadeIn = 0;
    static constexpr int32_t kComboCount = 1;
    static constexpr int32_t kScoreCount = 2;
    static constexpr int32_t kShowButtons = 3;
    static constexpr int32_t kWaiting = 4;
    static constexpr int32_t kDone = 5;
    static constexpr float kFadeTime = 0.2f;
    static constexpr float kCountTime = 2.0f;
    static constexpr float kButtonDelay = 1.0f;
    static constexpr int32_t kContinueButton = 1;
    static constexpr int32_t kVoiceSheet = 0;
    static constexpr int32_t kVoiceChannel = 0;
    static constexpr int32_t kLastDialogueStage = 4;

    struct Statics
    {
        VorlaEngine::Color overlayColor;
        VorlaEngine::Vector3 markerRow1;
        VorlaEngine::Vector3 markerRow2;
        VorlaEngine::Vector3 markerRest;
        // The clear voice cue per play mode.
        Ref<Array<int32_t>> clearVoices;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    StageClearDisplay();

    bool get_IsFinished() const { return m_State == kDone; }

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;

    Ref<VorlaEngine::SpriteRenderer> m_Overlay;
    Ref<Game::SpriteText> m_StageIndexText;
    Ref<Game::SpriteText> m_StageText;
    Ref<Game::SpriteText> m_MaxComboText;
    Ref<Game::SpriteTextB> m_ScoreText;
    Ref<Array<Ref<FillTint>>> m_Faders;
    Ref<VorlaEngine::Transform> m_Marker;
    Ref<VorlaEngine::Renderer> m_ButtonsRenderer;
    Ref<VorlaEngine::SpriteRenderer> m_ButtonA;
    Ref<VorlaEngine::Renderer> m_ButtonAExtra;
    Ref<VorlaEngine::SpriteRenderer> m_ButtonB;
    Ref<VorlaEngine::Renderer> m_ButtonBExtra;

    // The touch buttons among the children (active ones), in hierarchy order.
    Ref<Array<Ref<VorlaEngine::ScriptBehaviour>>> m_Buttons;
    int32_t m_State;
    float m_Timer;
    double m_CountTarget;
    int32_t m_Selected;
    bool m_Proceed;

private:
    Game::UI::ITouchButton* Button(int32_t index);
    int32_t ButtonCount() const;
    void HandleTouch();
    void Step(float dt);
    void SetFaders(float value);
    static bool IsDialogueRunning();
};

} // namespace Game::InGame
