// Game.InGame.ScorePopup: the points of a pick-up shown near the craft (display-pool row 0).
// The number counts up over its last three digits for 0.4 s (larger gains start at scale
// 1.6 and shrink to 1), holds for 0.2 s and fades over 0.2 s, flying all the while towards
// the score display at the top left, its heading turning at most 360 degrees a second.
// Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class Renderer;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {
class SpriteText;
} // namespace Game

namespace Game::InGame {

class ScorePopup final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(ScorePopup, Actor)

    static constexpr int32_t kMaxShown = 999999;
    static constexpr float kRolledPart = 1000.0f;
    static constexpr float kLargeValue = 10000.0f;
    static constexpr float kLargeScale = 1.6f;
    static constexpr float kStartSpeed = 2.0f;
    static constexpr float kAcceleration = 50.0f;
    static constexpr float kTurnRate = 360.0f; // degrees per second
    static constexpr float kCountTime = 0.4f;
    static constexpr float kHoldTime = 0.2f;
    static constexpr float kFadeTime = 0.2f;
    // Time left over from a state change shorter than this is dropped.
    static constexpr float kCarryOver = 1e-5f;

    ScorePopup();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    void SetValue(int32_t points);

    // Prefab fields.
    Ref<SpriteText> digits;
    Ref<VorlaEngine::SpriteRenderer> plate;

    Ref<Array<Ref<VorlaEngine::Renderer>>> glyphRenderers;
    int32_t glyphCount;
    VorlaEngine::Color baseTextColor;
    int32_t state;
    VorlaEngine::Vector3 target;
    VorlaEngine::Vector3 heading;
    float speed;
    float shownValue;
    float startValue;
    float finalValue;
    bool large;
    VorlaEngine::Color textColor;
    VorlaEngine::Color plateColor;

private:
    void Fly(float dt);
    // Runs the number's states; false once the fade has ended.
    bool StepNumber();
    void ShowNumber();
};

} // namespace Game::InGame
