// Game.CurveColorAnimator: a full-screen flash from a screen point. The flash colour shows
// at once and its alpha eases out over the duration. The material is a copy of the one the
// prefab carries (or one made from the shader), so Release may destroy it.
#pragma once

#include <cstdint>

#include "Game/framework/effects/PostEffect.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class CurveColorAnimator : public PostEffect
{
    TARNIC_CLASS_WITH_CTORS(CurveColorAnimator, PostEffect)

    CurveColorAnimator();

    void Init();
    // Starts the flash centred on a viewport point; the component enables itself.
    void Begin(VorlaEngine::Vector3 point);
    // Called by the in-game control with the frame time (not the engine's frame message).
    void Update(float dt);
    // Stops the flash; the component disables itself.
    void Stop();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    VorlaEngine::Color m_FlashColor;
    float m_Duration;
    float m_Timer;
    int32_t m_ColorId;
    int32_t m_CenterId;

private:
    void WriteAlpha(float alpha);
};

} // namespace Game
