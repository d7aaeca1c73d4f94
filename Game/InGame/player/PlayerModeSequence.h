// Game.InGame.PlayerModeSequence: the charged lead-in of the craft's special mode, pooled as
// effect-pool row 24 under the craft's body. It charges (a particle system, a growing ring
// pulse and wobbling pieces) until Finish; then the pulse collapses, the mode switches on with
// a blast, a screen wave, a shake and a short slow motion, and seven pairs of tilted rings
// burst out and fall away. Voice cues stay blocked from the spawn until Finish. Main thread
// only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class ParticleSystem;
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
}

namespace Game::InGame {

class Player;
class RingPulseEffect;
class TiltedRingEffect;

class PlayerModeSequence final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(PlayerModeSequence, Actor)

public:
    static constexpr int32_t kPairs = 7;
    static constexpr float kWait = 0.5f;
    static constexpr float kChargeTime = 5.0f;
    static constexpr float kPairInterval = 0.033334f;
    static constexpr float kFallSpeed = -4000.0f;
    // Effect-pool rows and cues of sheet 0.
    static constexpr int32_t kBlastRow = 21;
    static constexpr int32_t kRingRow = 25;
    static constexpr int32_t kPulseRow = 26;
    static constexpr int32_t kStartCue = 278;
    static constexpr int32_t kChargeCue = 253;
    static constexpr int32_t kBreakCue = 252;

    PlayerModeSequence();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t listIndex, float dt) override;

    void SetTarget(Ref<Player> player);
    // Ends the charge; ignored before the charge has begun.
    void Finish();

    // Fields in declaration order.
    Ref<VorlaEngine::ParticleSystem> mainParticles;              // prefab field
    Ref<VorlaEngine::ParticleSystem> burstParticles;             // prefab field
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> groupParticles; // prefab field, two
    Ref<Array<Ref<VorlaEngine::Transform>>> pieces;              // prefab field
    Ref<Player> target;
    int32_t state;
    float timer;
    Ref<VorlaEngine::Renderer> mainRenderer;
    Ref<Array<Ref<VorlaEngine::Renderer>>> groupRenderers;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> pieceRenderers;
    Ref<Array<Ref<Game::NoiseWobble>>> pieceWobbles;
    Ref<RingPulseEffect> pulseRing;
    float spawnTimer;
    int32_t pairCount;
    float baseAngle;
    int32_t firstAlivePair;
    Ref<Array<Ref<TiltedRingEffect>>> rings; // pair k at 2k and 2k+1

private:
    void Charge(float dt);
    void Break();
    bool Rings(float dt);
    VorlaEngine::Vector3 BodyPosition();
    Ref<VorlaEngine::Transform> Body();
    void Play(Ref<VorlaEngine::ParticleSystem> system);
    void Stop(Ref<VorlaEngine::ParticleSystem> system);
    static void SetEnabled(Ref<VorlaEngine::Renderer> renderer, bool on);
};

} // namespace Game::InGame
