// Game.UI.EndingStart: the scene root the data builder's -credits switch puts at build index 1
// in place of the title: entering it changes to the stored scene (the staff roll by default).
// A tool for tests and for trying the ending screens.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::UI {

class EndingStart final : public VorlaEngine::ScriptBehaviour, public virtual Game::ISceneRoot
{
    TARNIC_CLASS_WITH_CTORS(EndingStart, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kCreditsScene = 11;

    EndingStart() : m_Scene(kCreditsScene) {}

    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float, float) override {}
    void LateUpdate(float, float) override {}
    void Leave() override {}
    TarnicCoroutine Start();

    int32_t m_Scene;
};

} // namespace Game::UI
