// Game.Sample.SampleRoot: the sample level's scene root. Entering reveals the screen from
// black over 0.5 s (the cover the boot left up); it has nothing to do per frame.
#pragma once

#include "Game/framework/scenes/ISceneRoot.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::Sample {

class SampleRoot : public VorlaEngine::ScriptBehaviour, public virtual Game::ISceneRoot
{
    TARNIC_CLASS(SampleRoot, VorlaEngine::ScriptBehaviour)

    static constexpr float kRevealSeconds = 0.5f;

    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override;
    void Leave() override;

    TarnicCoroutine Reveal();
};

} // namespace Game::Sample
