// Game.InGame.PartsEnemyTypeH: a turret carrier placed in the stage. After opening delays of
// 10.5 s and 11.50002 s its two orb guns (behaviour 028) fire, then its two aimed guns (029),
// then the orb guns once more. It is retired once the stage's progress counter passes 6
// (not while dying). Out of hit points it dies in a chain of twelve bursts 0.133336 s apart,
// a 0.66668 s pause and a final explosion with slow motion, and its core part is destroyed
// (the core outlives the enemy's own destruction for that). Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/IPlacedEnemy.h"

namespace Game::InGame {

class EnemyBehaviour028;
class EnemyBehaviour029;

class PartsEnemyTypeH final : public PartsEnemy, public virtual IPlacedEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeH, PartsEnemy)

public:
    static constexpr int32_t kModeA = 0;
    static constexpr int32_t kModeB = 1;
    static constexpr int32_t kModeDying = 2;
    static constexpr int32_t kModeIdle = 3;
    static constexpr int32_t kFlags = 0x82400;
    static constexpr int32_t kRetireCounter = 6;
    static constexpr float kOpeningDelayA = 10.5f;
    static constexpr float kOpeningDelayB = 11.50002f;
    static constexpr float kPause = 0.50000995f;
    static constexpr float kSecondGunDelayB = 0.16667f;
    static constexpr float kSecondGunDelayA = 1.0000199f;
    static constexpr int32_t kBursts = 12;
    static constexpr float kBurstInterval = 0.133336f;
    static constexpr float kFinalWait = 0.66668f;
    static constexpr float kShadowDistance = 600.0f;
    static constexpr float kMinimumStep = 1e-5f;
    static constexpr int32_t kSmallFlash = 4;
    static constexpr int32_t kLargeFlash = 5;
    static constexpr int32_t kSpark = 8;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> BurstOffsets;
        VorlaEngine::Vector3 CoreOffset;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemyTypeH();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t index) override;
    void OnDeactivate() override { DisableParts(); }
    bool OnUpdate(int32_t index, float dt) override;
    void OnDestroyed(int32_t attacker) override;

    bool DeathSequence(float dt);

    // A placement record only brings it in; its guns are its prefab's.
    bool ApplyEntry(Ref<Array<uint8_t>>, int32_t) override { return true; }
    bool StartMovement(Ref<Array<uint8_t>>, int32_t, Ref<System::Object>) override { return true; }
    int32_t SetupGun(int32_t, bool, Ref<Array<uint8_t>>, int32_t, int32_t) override { return 0; }

    // Fields in declaration order.
    int32_t DeathPhase;
    float Timer;
    int32_t Mode;
    int32_t TypeHitPoints;
    int32_t TypeScore;
    Ref<Array<Ref<EnemyBehaviour028>>> GunsA;
    Ref<Array<Ref<EnemyBehaviour029>>> GunsB;
    int32_t BurstCount;

private:
    VorlaEngine::Vector3 Centre();
    void Burst(VorlaEngine::Vector3 field);
    bool HasGuns() const;
};

} // namespace Game::InGame
