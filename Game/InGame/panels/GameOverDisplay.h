// Game.InGame.GameOverDisplay: display-pool row 4, spawned once per game over. It turns the
// end of the last life into a defeat voice (1.3 s after it shows) and the return to the
// title (2 s after that); its look is the prefab's. Runs on the display pool's time step.
// Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"

namespace Game::InGame {

class GameOverDisplay final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(GameOverDisplay, Actor)

    static constexpr float kVoiceDelay = 1.3f;
    static constexpr float kReturnDelay = 2.0f;
    static constexpr int32_t kVoiceChannel = 1;

    struct Statics
    {
        Ref<Array<Ref<Array<int32_t>>>> defeatVoices; // per play mode 0-1
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    GameOverDisplay();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override {}
    // Always true: the display stays until the scene changes.
    bool OnUpdate(int32_t index, float dt) override;
    bool IsFinished() const { return step == 2; }

    int32_t step; // 0 waiting for the voice, 1 waiting for the return, 2 done
    float timer;
};

} // namespace Game::InGame
