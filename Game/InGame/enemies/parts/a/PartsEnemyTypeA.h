// Game.InGame.PartsEnemyTypeA: the stage's general enemy, one pooled class configured per
// appearance by a placement record: field enemies (layer 11) and world enemies (any other
// layer). It keeps its direction sprites turned to its facing, begins its guns (gun-port
// turrets) on a fixed interval, sorts its renderers by its place in the pool's active list,
// and runs one movement handler a frame; the handlers (by movement type, 0-10) are set into
// the class's table by the movement code.
//
// Configuration, in the spawner's order: ApplyEntry, StartMovement, then SetupGun for each
// part entry. A record is read only from a span of at least 184 bytes (a shorter one is
// refused with a log line); a direction index outside its table is 0, a size class outside
// 0-3 is 0 for the tables, a part entry beyond the guns or a gun that is no turret outside
// carrier mode is skipped with a log line. Arrays are made once in OnInit; a frame allocates
// nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/guns/GunPortTurret.h"
#include "Game/InGame/stage/IPlacedEnemy.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class SpriteShadow;
} // namespace Game

namespace Game::InGame {

class IDirectionalSprite;
class IEnemyBehaviour;

class PartsEnemyTypeA final : public PartsEnemy, public virtual ITurretBody, public virtual IPlacedEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeA, PartsEnemy)

public:
    // One movement step: the enemy and the frame's time.
    class Handler : public System::DelegateOf<void(Ref<PartsEnemyTypeA>, float)>
    {
        TARNIC_DELEGATE(Handler, void(Ref<PartsEnemyTypeA>, float))
    };

    static constexpr int32_t kRecordSize = 184;
    static constexpr int32_t kPartEntrySize = 16;
    static constexpr int32_t kHandlerCount = 11;
    static constexpr int32_t kStartDelayHandler = 9;
    static constexpr int32_t kCarrierHandler = 10;
    static constexpr int32_t kMaxPatterns = 10;
    static constexpr float kFrame = 0.016667f;
    // State bits.
    static constexpr int32_t kEntering = 1;
    static constexpr int32_t kHolding = 2;
    static constexpr int32_t kLeaving = 4;
    // Flags of the base's flags word.
    static constexpr int32_t kGunsOff = 0x1000;
    static constexpr int32_t kWorldEnemy = 0x2000;
    static constexpr int32_t kCarrier = 0x40000;
    static constexpr int32_t kVolleysSuppressed = 0x151028;
    static constexpr int32_t kSortStride = 5;

    struct Statics
    {
        VorlaEngine::Vector3 itemOffset;
        Ref<Array<int32_t>> effectKinds;   // per size class
        Ref<Array<float>> effectScales;    // per size class
        Ref<Array<Ref<Handler>>> handlers; // by movement type; filled by the movement code
        Ref<Array<VorlaEngine::Vector3>> largeBlastRing;
        Ref<Array<VorlaEngine::Vector3>> smallBlastRing;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemyTypeA();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t index) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;

    // The record at `offset` of `data` (at least 184 bytes there); false when refused.
    bool ApplyEntry(Ref<Array<uint8_t>> data, int32_t offset) override;
    // `movePath`: the path of movement type 1 (the stage's path object), or null.
    bool StartMovement(Ref<Array<uint8_t>> data, int32_t offset, Ref<System::Object> movePath) override;
    // The part entry at `offset` (16 bytes: the turret's settings, the fourth int the pattern
    // count) followed by its 140-byte patterns; returns the bytes read (0 when refused).
    int32_t SetupGun(int32_t index, bool enabled, Ref<Array<uint8_t>> data, int32_t offset);
    // The same with the patterns at `patterns` (the placement's layout: every part entry,
    // then the parts' behaviour entries); returns the pattern bytes read.
    int32_t SetupGun(int32_t index, bool enabled, Ref<Array<uint8_t>> data, int32_t offset, int32_t patterns) override;

    // ITurretBody.
    int32_t GetStateBits() override { return state; }
    int32_t GetDirectionIndex() override;
    float GetDirectionAngle() override;

    void SetState(int32_t bits);
    void StepMovement(float dt);
    void UpdateGunTimer(float dt);
    void UpdateDepthScale();
    void ApplySortingOrder(int32_t index);
    bool IsWorldEnemy() const { return HasFlag(kWorldEnemy); }

    // Prefab field.
    Ref<VorlaEngine::SpriteRenderer> mainSprite;

    int32_t movementType;
    int32_t state;
    float depthScale;
    int32_t rendererCount;
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers;
    Ref<VorlaEngine::Transform> mainSpriteTransform;
    Ref<IDirectionalSprite> directionAnimator;
    bool hasDirectionAnimator;
    Ref<GunPortTurret> turret;
    bool hasTurret;
    int32_t directionCount;
    Ref<Array<Ref<IDirectionalSprite>>> directionSprites;
    int32_t directionSpriteCount;
    Ref<SpriteShadow> shadow;
    bool hasShadow;
    Ref<Array<Ref<IEnemyBehaviour>>> guns;
    int32_t gunCount;
    int32_t defeatCause;
    int32_t vulnerableMask;
    bool restartGunTimer;
    bool wreck;
    bool heavyDefeat;
    bool screenWave;
    int32_t anchorMode;
    float stayTime;
    float scrollFactor;
    float startDelay;
    Ref<Handler> currentHandler;
    float speedFactor;
    float paceTime;
    Ref<Array<VorlaEngine::Vector3>> waypoints;
    Ref<System::Object> path; // the stage's move path; its cursor is the path handler's
    Ref<Array<float>> pathParams;
    Ref<Array<float>> angleTable;
    Ref<Array<VorlaEngine::Vector3>> directionTable;
    VorlaEngine::Vector3 position;
    VorlaEngine::Vector3 previousPosition;
    VorlaEngine::Vector3 displacement;
    VorlaEngine::Vector3 velocity;
    VorlaEngine::Vector3 drift;
    Ref<Array<uint8_t>> carrierRecord;
    Ref<Array<uint8_t>> gunHeaders;  // carrier: 16 bytes per gun
    Ref<Array<uint8_t>> gunPatterns; // carrier: 10 records of 140 bytes per gun
    int32_t childCount;
    float childInterval;
    float childDelay;
    int32_t childrenLeft;
    bool jitterToggle;
    float startScale;
    float endScale;
    bool scaling;
    int32_t depthScaleMode;
    int32_t step;
    int32_t counter;
    float speed;
    float timer;
    float duration;
    float progress;
    float turnRate;
    Ref<Array<float>> segmentParams;
    float easeTime;
    int32_t segmentPhases;
    bool aimAtPlayer;
    VorlaEngine::Vector3 facing;
    VorlaEngine::Vector3 turnAxis;
    VorlaEngine::Quaternion burstRotation;
    Ref<Array<VorlaEngine::Vector3>> wreckPositions;
    int32_t volleys;
    float gunInterval;
    float gunTimer;
    VorlaEngine::Vector3 jitterAxis;
    int32_t sizeClass;

private:
    // The size class for the per-class tables: 0 outside 0-3.
    int32_t TableClass() const { return sizeClass >= 0 && sizeClass <= 3 ? sizeClass : 0; }
};

} // namespace Game::InGame
