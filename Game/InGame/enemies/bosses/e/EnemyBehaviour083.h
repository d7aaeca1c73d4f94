// Game.InGame.EnemyBehaviour083: boss E's beam for the charge step. Show puts up a thin, faint
// sighting line; Begin fires the full beam for 1.5 s with a screen wave and shake, a 240 x 600
// hit box of the enemy (group 5) from 50 above the gun port to 550 below it that follows the
// gun port and erases the player's shots running into it; then the beam fades and narrows
// over 0.8 s (renderer 3 keeps its width) and ends itself. Without a collider from the
// collision system the beam fires without one (logged once).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class GameObject;
class ParticleSystem;
class Renderer;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::InGame {

class Collider;

class EnemyBehaviour083 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour083, EnemyBehaviour)

    static constexpr float kBeamWidth = 240.0f;
    static constexpr float kBeamHeight = 600.0f;
    static constexpr float kBeamDrop = 250.0f;
    static constexpr float kFireTime = 1.5f;
    static constexpr float kFadeTime = 0.8f;

    EnemyBehaviour083() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override;
    void Update(float dt) override;
    void Show();
    static void OnBeamHit(Ref<Collider> self, Ref<Collider> other);

    Ref<VorlaEngine::GameObject> m_BeamObject;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_BeamRenderers;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_BeamTransforms;
    Ref<Array<VorlaEngine::Color>> m_BeamColors;
    Ref<Array<VorlaEngine::Vector3>> m_BeamScales;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> m_Particles;
    Ref<Collider> m_BeamCollider;
    Ref<System::Object> m_HitHandler;
    Ref<VorlaEngine::Renderer> m_SightRenderer;
    int32_t m_Phase;
    float m_PhaseTime;
    bool m_NoColliderReported;

private:
    void Fire(float dt);
    void Fade(float dt);
    void PlaceCollider();
    void DropCollider();
    // Plays (attach) or stops (detach) particle system i when it exists.
    void Particles(int32_t i, bool play);
};

} // namespace Game::InGame
