// Game.InGame.BossESprites: the small sprite group boss E shows: the first sprite fades in
// over 4 s while it rises slowly and eases from 1.4 times its size toward its own; the second
// is revealed on command, sliding in from the left while it fades in, then drifting on. Boss E
// calls Setup once (the group leaves its parent and hides), Appear, SetColor, Animate each
// frame and Hide; the group holds no game logic. Both sprites are needed: a group with fewer
// logs that once at Setup and then Appear, SetColor and Animate do nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class BossESprites final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(BossESprites, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kFadingIn = 0;
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kRevealing = 2;
    static constexpr float kFadeTime = 4.0f;
    static constexpr float kRevealTime = 1.0f;
    static constexpr float kScaleSmoothTime = 25.0f;
    static constexpr float kRiseSpeed = 2.5f;
    static constexpr float kDriftSpeed = 4.0f;

    BossESprites();

    void Setup();
    void Appear();
    void SetColor();
    void Animate(float dt);
    void Hide();

    VorlaEngine::Vector3 m_TargetScale;
    VorlaEngine::Vector3 m_StartScale;
    Ref<VorlaEngine::GameObject> m_GameObject;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Sprites;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_Transforms;
    Ref<Array<VorlaEngine::Vector3>> m_HomePositions;
    Ref<Array<VorlaEngine::Vector3>> m_Positions;
    int32_t m_State;
    float m_Timer;
    VorlaEngine::Color m_GroupColor;
    VorlaEngine::Vector3 m_CurrentScale;
    VorlaEngine::Vector3 m_ScaleVelocity;

private:
    // Whether the group has the two sprites it animates.
    bool HasBothSprites();
};

} // namespace Game::InGame
