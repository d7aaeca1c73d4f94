// The two stage-start banners, display-pool actors on a screen-space canvas. The in-game
// controller spawns one when a stage begins and waits in its stage-start state until the
// banner calls InGameControl::BeginPlay (once per showing); the banner then plays its
// closing animation and ends. Both run on the time the display pool is ticked with, restart
// the in-game state's white transition at activation or after their opening, and carry the
// left-over time of a phase into the next one within the same update, so one long first
// frame runs several phases. Main thread only.
//
// StageStartBanner: two thin bars draw across, the stage title fades in on a growing title
// bar, play begins at 1.7 s, the bars slide out; 1.9 s in all.
// StageIntroBanner: fill-wiped bars grow into a caption band, rings counter-rotate, an intro
// voice of the stage plays (silent on the first showing after the menus), play begins just
// after 1.98 s and the band wipes away; 2.15 s in all.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class GameObject;
class RectTransform;
class Transform;
namespace UI {
class Graphic;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game {
class UIGradient;
}

namespace Game::InGame {

class BannerImage;

class StageStartBanner final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(StageStartBanner, Actor)

    static constexpr float kBarWidth = 640.0f;
    static constexpr float kTitleBarWidth = 850.0f;
    static constexpr float kBarHeight = 2.0f;
    static constexpr float kRingTurn = 15.0f; // degrees a second
    // Names of the prefab's objects, for slots the loader leaves empty.
    static constexpr const char* kRingName = "Ring";
    static constexpr const char* kTitleName = "Title";
    static constexpr const char* kUpperBarName = "Bar Upper";
    static constexpr const char* kLowerBarName = "Bar Lower";

    StageStartBanner();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;

    // Prefab fields.
    Ref<VorlaEngine::UI::Graphic> ring;
    Ref<VorlaEngine::UI::Text> title;
    Ref<Array<Ref<UIGradient>>> bars;
    Ref<VorlaEngine::GameObject> titleBar;
    // Filled at set-up.
    Ref<VorlaEngine::Transform> ringTransform;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> barRects;
    Ref<Array<VorlaEngine::Vector2>> barHomes;
    Ref<VorlaEngine::RectTransform> titleBarRect;
    VorlaEngine::Vector2 titleBarHome;
    int32_t state;
    float timer;

private:
    // One phase step; false once the banner has ended.
    bool Step(float dt);
    void SetBarWidths(float width);
};

class StageIntroBanner final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(StageIntroBanner, Actor)

    static constexpr float kNarrowWidth = 105.0f;
    static constexpr float kWideWidth = 800.0f;
    static constexpr float kBandHeight = 42.0f;
    static constexpr float kBandEdge = 425.0f;
    static constexpr float kRingTurn = 15.0f; // degrees a second
    // Caption entries: the Japanese one, the one for every other language.
    static constexpr int32_t kJapaneseCaption = 0;
    static constexpr int32_t kOtherCaption = 1;
    static constexpr int32_t kVoiceChannel = 0;
    // Names of the prefab's graphics, for slots the loader leaves empty.
    static constexpr const char* kRingAName = "Ring A";
    static constexpr const char* kRingBName = "Ring B";
    static constexpr const char* kJapaneseCaptionName = "Caption Japanese";
    static constexpr const char* kOtherCaptionName = "Caption";

    struct Statics
    {
        Ref<Array<Ref<Array<int32_t>>>> introVoices; // per stage
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    StageIntroBanner() = default;

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;
    // With the hub's intro-voice flag set, one of the stage's cues on voice channel 0;
    // with it clear, only sets it.
    void PlayIntroVoice();

    // Prefab fields.
    Ref<VorlaEngine::UI::Graphic> ringGraphicA;
    Ref<VorlaEngine::UI::Graphic> ringGraphicB;
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> captions;
    Ref<Array<Ref<BannerImage>>> fillBars;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> fillRects;
    // Filled at set-up.
    Ref<VorlaEngine::Transform> ringA;
    Ref<VorlaEngine::Transform> ringB;
    int32_t state;
    float timer;

private:
    bool Step(float dt);
    void SetBandAlpha(float alpha);
    void SetFill(float amount);
    void SetFillSize(float width);
};

} // namespace Game::InGame
