// Game.InGame.EnemyBehaviour111: boss J's drones: four sprites from the effect pool fly out
// from the boss to the corners of a formation (0.66668 s), cross the field to the mirrored
// corner and back three times (1.5000298 s each) firing four-bullet fans that turn 6 degrees
// per volley (every 0.050001 s, at most 120 volleys), then ease back toward the formation and
// drift away until Stop releases them 2.5000298 s later. An empty drone slot (the pool had
// none) neither moves nor fires; a paused frame (dt 0) keeps the last drift.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/framework/actors/ObjectId.h"

namespace Game::InGame {

class BossJ;
class SpritePart;

class EnemyBehaviour111 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour111, EnemyBehaviour)

    static constexpr int32_t kDrones = 4;
    static constexpr int32_t kRow = 6;
    static constexpr int32_t kFanSize = 4;
    static constexpr int32_t kVolleys = 120;
    static constexpr int32_t kCrossings = 3;
    static constexpr float kSpeed = 220.0f;
    static constexpr float kInterval = 0.050001f;
    static constexpr float kFlyOutTime = 0.66668f;
    static constexpr float kCrossTime = 1.5000298f;
    static constexpr float kLeaveTime = 2.5000298f;
    static constexpr float kFanTurn = 40.0f;
    static constexpr float kVolleyTurn = -6.0f;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> FormationPoints;
        Ref<Array<float>> DroneAngles;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    EnemyBehaviour111();
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Update(float dt) override;
    void Stop() override;
    SpritePart* Drone(int32_t i);

    Ref<BossJ> boss;
    Ref<Array<Ref<SpritePart>>> drones;
    // The id each drone had when taken (a reused object no longer matches).
    Ref<Array<ObjectId>> droneIds;
    float clock;
    int32_t phase;
    Ref<Array<VorlaEngine::Vector3>> fireDirections;
    Ref<Array<VorlaEngine::Vector3>> moveFrom;
    Ref<Array<VorlaEngine::Vector3>> moveTo;
    Ref<Array<VorlaEngine::Vector3>> driftVelocity;
    int32_t moveCount;
    int32_t shotCount;
    float fireTimer;

private:
    void Move(float dt);
    void FireVolley(float dt);
    void Place(int32_t i, VorlaEngine::Vector3 p);
    void ReleaseDrones();
};

} // namespace Game::InGame
