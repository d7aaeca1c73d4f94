// Game.InGame.ResumeCountdown: display-pool row 6, the 3-2-1 count before play resumes
// after the pause menu. Each digit shows for a second with a tick cue; the amount the
// count's renderer reads falls from 1 to 0 within each second. It ends after 3 s; while it
// runs the controller refuses a new pause. Runs on the display pool's time step.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
} // namespace VorlaEngine

namespace Game {
class SpriteText;
}

namespace Game::InGame {

class ResumeCountdown final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(ResumeCountdown, Actor)

    static constexpr float kLength = 3.0f;
    static constexpr int32_t kTickCue = 249;
    static constexpr const char* kAmountProperty = "_Amount";

    ResumeCountdown();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;

    int32_t amountId;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    Ref<VorlaEngine::Renderer> countRenderer;
    Ref<SpriteText> countText;
    int32_t shownDigit;
};

} // namespace Game::InGame
