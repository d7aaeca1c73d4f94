// Game.InGame.EnemyBehaviour109: boss J's satellite rings: sixteen sprites from the effect
// pool open around the boss in two rings of eight over 1.2 s and turn in opposite senses at
// 56.25 degrees per second; then every 0.066668 s each satellite fires a pair of opposite
// bullets (rows 24 and 2) whose angle creeps by 10 degrees per volley, while the boss itself
// scatters row-13 projectiles in random directions. After 232 volleys the attack ends and the
// satellites fade out, unless SetEndless kept it going until Stop (which leaves them put).
// A satellite the pool could not give is an empty slot: it is neither placed nor fires.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/framework/actors/ObjectId.h"

namespace Game::InGame {

class BossJ;
class SpritePart;

class EnemyBehaviour109 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour109, EnemyBehaviour)

    static constexpr int32_t kRings = 2;
    static constexpr int32_t kRingSize = 8;
    static constexpr int32_t kVolleys = 232;
    static constexpr int32_t kOuterRow = 24;
    static constexpr int32_t kInnerRow = 2;
    static constexpr int32_t kScatterRow = 13;
    static constexpr float kInterval = 0.066668f;
    static constexpr float kOpenTime = 1.2f;
    static constexpr float kRadius = 25.0f;
    static constexpr float kSpinRate = 56.25f;
    static constexpr float kBulletSpeed = 200.0f;
    static constexpr float kVolleyCreep = 10.0f;
    static constexpr float kFadeTime = 0.5f;
    static constexpr int32_t kOpeningPlays = 3;
    static constexpr float kOpeningDelay = 0.16667f;

    EnemyBehaviour109();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Update(float dt) override;
    void Stop() override { m_Busy = false; }
    void SetEndless() { endless = true; }
    // Gives every satellite still held back to the effect pool (an owner that begun the rings
    // only to quiet them again).
    void ReleaseSatellites();
    SpritePart* Satellite(int32_t ring, int32_t k);

    Ref<BossJ> boss;
    int32_t phase;
    float elapsed;
    float volleyTimer;
    float volleyCount;
    // rings[r * 8 + k]: satellite k of ring r (null when the pool had none).
    Ref<Array<Ref<SpritePart>>> rings;
    // The id each satellite had when taken: a slot whose object was given back and reused
    // elsewhere no longer matches and counts as empty.
    Ref<Array<ObjectId>> ringIds;
    float radius;
    float spin;
    int32_t soundCount;
    float soundTimer;
    bool endless;
    float shotTimer;
    int32_t shotIndex;

private:
    void SatelliteVolley(float dt);
    void ScatterShots(float dt);
    void PlaceSatellites();
};

} // namespace Game::InGame
