// Game.InGame.EnemyBehaviour084: one of boss E's flanking bomb guns for the charge step. It
// grows a red ring glow at its gun port over 0.4 s and, once the glow stands, fires four
// volleys 0.83334994 s apart of three hostile bombs (-42.5, 0, +42.5 degrees from the aim at
// the player) that wait for one charge effect before they fly; then the glow fades. Without
// a glow from the effect pool the glow counts as grown and gone: the volleys still come.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::InGame {

class RingPulseEffect;

class EnemyBehaviour084 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour084, EnemyBehaviour)

    static constexpr int32_t kGlowKind = 26;
    static constexpr int32_t kChargeKind = 21;
    static constexpr int32_t kBombKind = 2;
    static constexpr float kInterval = 0.83334994f;
    static VorlaEngine::Color GlowColor() { return VorlaEngine::Color(1.0f, 5.0f / 255, 59.0f / 255, 1.0f); }

    EnemyBehaviour084() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    VorlaEngine::Vector3 GetPosition();

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<RingPulseEffect> m_Glow;
    Ref<VorlaEngine::ParticleSystem> m_Particles;

private:
    void FireVolley();
    // Whether the glow taken at Begin is still up (false without one).
    bool GlowActive();
};

} // namespace Game::InGame
