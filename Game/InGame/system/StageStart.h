// Game.InGame.StageStart: the scene root the data builder's -stage switch puts at build
// index 1 in place of the sample: entering it gives the game a fresh save whose current
// stage is m_Stage and changes to the in-game scene. A tool for tests and for trying a stage.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::InGame {

class StageStart final : public VorlaEngine::ScriptBehaviour, public virtual Game::ISceneRoot
{
    TARNIC_CLASS_WITH_CTORS(StageStart, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kInGameScene = 4;

    StageStart() : m_Stage(1) {}

    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override;
    void Leave() override;
    TarnicCoroutine Start();

    int32_t m_Stage;
};

} // namespace Game::InGame
