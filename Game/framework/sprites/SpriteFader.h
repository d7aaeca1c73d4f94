// Game.SpriteFader: makes the sprite renderers of its children appear one after another
// (0.066668 s each, the time past one carried into the next), waits 0.5 s and fades them
// all out together over 0.4 s. State 0 appearing, 1 fading out, 2 idle.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class SpriteRenderer;
}

namespace Game {

class SpriteFader : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteFader, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kAppearing = 0;
    static constexpr int32_t kFadingOut = 1;
    static constexpr int32_t kIdle = 2;
    static constexpr float kAppearTime = 0.066668f;
    static constexpr float kPause = 0.5f;
    static constexpr float kFadeTime = 0.4f;

    SpriteFader();

    // Collects every sprite renderer of the children, inactive ones too, and hides them.
    void Init();
    void Hide();
    void Begin();
    // Called by the owner each frame (not the engine's frame message).
    void Update(float dt);

    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Renderers;
    float m_Timer;
    int32_t m_State;
    int32_t m_Index;
    VorlaEngine::Color m_Color;
    float m_Alpha;

private:
    void Give(Ref<VorlaEngine::SpriteRenderer> renderer, float alpha);
};

} // namespace Game
