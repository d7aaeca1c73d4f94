// Game.InGame.GunPortSet: one fire pattern of a gun-port turret. The turret makes ten in its
// Init; Configure loads one from a stored record and the turret's port groups; Start (every
// gun interval) arms it; Update, every frame while the turret's attack runs, times shots into
// volleys and volleys into bursts and fires a fan of projectiles from every point of the
// port. Type 3's bullets glide out, hold, then turn at the player.
//
// Bad records: a type outside 0-3, a row outside 0-29, a port index outside the turret's
// groups or a non-finite float make the pattern off (one log line); a fan of 0 or fewer
// bullets fires nothing; a fan ends at the first projectile the pool cannot give. The
// generator and the mover are made once in Init; a frame allocates nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace System {
class Random;
} // namespace System

namespace Game::InGame {

class GunPortTurret;
class PartsEnemy;

class GunPortSet final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GunPortSet, System::Object)

    // Owner flags during which shots are counted but nothing spawns.
    static constexpr int32_t kSilentFlags = 0x20C000;
    static constexpr int32_t kShotPoolKind = 4;
    static constexpr int32_t kRowCount = 30;
    static constexpr float kFrame = 0.016667f;
    static constexpr float kTiny = 0.00001f;

    GunPortSet();

    void Init(Ref<GunPortTurret> turret);
    void Configure(GunPortPattern& pattern, Ref<Array<Ref<GUN_PORT>>> ports);
    void Start(float dt);
    bool Update(VorlaEngine::Vector3& origin, VorlaEngine::Vector3& target, VorlaEngine::Vector3& baseDirection,
                int32_t directionIndex, bool aimed, float dt);
    void Stop() { active = false; }
    void Reset()
    {
        active = false;
        burstsDone = 0;
    }
    bool get_IsActive() const { return active; }
    int32_t get_BurstsDone() const { return burstsDone; }
    float get_PortStart() const { return portStart; }
    float get_PortStep() const { return portStep; }

    // The type-3 mover's step for one of its bullets.
    void MoveGlider(Ref<Bullet> bullet, float dt);

    Ref<GunPortTurret> turret;
    Ref<PartsEnemy> owner;
    Ref<System::Random> random;
    Ref<Bullet::Mover> glideMover;

    Ref<Array<VorlaEngine::Vector3>> points;
    int32_t pointCount;
    float portOffsetY;
    float portStart;
    float portStep;
    int32_t type;
    int32_t stageMask;
    int32_t row;
    float baseAngle;
    float initialDelay;
    bool busyWhileWaiting;
    bool muzzleEffects;
    int32_t shotsPerVolley;
    float shotInterval;
    float speedPerShot;
    float stepPerShot;
    int32_t countPerShot;
    float turnPerShot;
    bool turnTurretPerShot;
    int32_t volleysPerBurst;
    float volleyPause;
    float speedPerVolley;
    float stepPerVolley;
    int32_t countPerVolley;
    float turnPerVolley;
    bool turnTurretPerVolley;
    int32_t maxBursts;
    float turnPerBurst;
    bool turnTurretPerBurst;
    float speed;
    float acceleration;
    int32_t bulletsPerFan;
    float fanStep;
    float glideDistance;
    float glideTime;
    float holdTime;
    bool aimAtPlayer;
    float spread;
    int32_t poolKind;
    Ref<Bullet::Mover> mover;

    bool active;
    bool muzzlePending;
    float timer;
    int32_t shotsInVolley;
    int32_t volleysDone;
    int32_t burstsDone;
    float speedOffset;
    float stepOffset;
    int32_t countOffset;
    float angleOffset;

private:
    void Fire(VorlaEngine::Vector3& origin, VorlaEngine::Vector3& target, VorlaEngine::Vector3& baseDirection,
              int32_t directionIndex, bool aimed, bool muzzle, float overshoot);
    void Turn(bool turret, float angle);
    // The pattern off (as type 0) after a bad record, with one log line.
    void SwitchOff(const char* reason);
};

} // namespace Game::InGame
