// Game.InGame.GunPortTurret: the turret of a parts enemy of type A, a component on a child of
// one of its parts. It aims at the player (or spins, or holds a heading), shows one of 16
// direction sprites, and every frame of an attack hands its screen position, fire direction
// and aim state to up to ten gun-port sets, which fire. The owner part drives it as an enemy
// behaviour: Init once, AimDefault at the enemy's start, Setup when the enemy enables the
// part, Update every frame, Begin on the enemy's gun interval, Stop when the part is disabled.
//
// Screen positions and directions are in the virtual screen (x right, y up); angles turn
// counter-clockwise; the rest direction is (0, -1, 0). The sets are made once in Init; a frame
// allocates nothing. The body's queries come through ITurretBody, which the type A enemy
// implements (a turret on another enemy reads sector 0 and angle 0). Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class Actor;
} // namespace Game

namespace Game::InGame {

class GunPortSet;

// What the turret and its sets ask of the enemy that carries it: its facing as a 16-way
// sector and as an angle in degrees (used when the turret has no sprites of its own), and its
// movement state bits (1 entering, 2 holding, 4 leaving) that the patterns' stage masks test.
class ITurretBody
{
    TARNIC_INTERFACE(ITurretBody)

    virtual int32_t GetStateBits() = 0;
    virtual int32_t GetDirectionIndex() = 0;
    virtual float GetDirectionAngle() = 0;
};

// The enemy's configuration of one turret (16 bytes in its data).
struct TurretSettings
{
    int32_t mode;
    float angleOffset;
    float turnRate;
    int32_t setCount;
};

class GunPortTurret final : public VorlaEngine::ScriptBehaviour, public virtual IEnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(GunPortTurret, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kSetCount = 10;
    static constexpr int32_t kSectorCount = 16;
    enum Mode : int32_t
    {
        kTrack = 0,
        kFixed = 1,
        kTrackBetweenBursts = 2,
        kSpin = 3,
    };

    GunPortTurret();

    bool get_enabled() override { return VorlaEngine::ScriptBehaviour::get_enabled(); }
    void set_enabled(bool value) override { VorlaEngine::ScriptBehaviour::set_enabled(value); }
    bool get_IsBusy() override { return active; }
    void Init(Ref<System::Object> owner) override;
    void ClearReferences() override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override;
    void Update(float dt) override;

    // settings.setCount consecutive records from `first` of `patterns` (clamped to 0-10 and to
    // the records present).
    void Setup(TurretSettings settings, GunPortPattern* patterns, int32_t first, int32_t available);
    void RotateAimBy(float angle);

    int32_t get_directionIndex() const { return directionIndex; }
    Ref<Actor> get_ownerBody() const { return ownerBody; }
    float get_angle() const { return angle; }
    // The turret's position in the virtual screen.
    VorlaEngine::Vector3 ScreenPosition();

    VorlaEngine::Vector3 frontDirection;
    Ref<Array<Ref<VorlaEngine::Sprite>>> directionSprites;
    VorlaEngine::Vector3 barrelOffset;
    float barrelRaise;
    Ref<Array<Ref<GUN_PORT>>> portGroups;
    Ref<Array<Ref<GunPortSet>>> gunPortSets;
    float angle;
    float spinAngle;
    VorlaEngine::Vector3 aimDirection;
    VorlaEngine::Vector3 playerPosition;
    TurretSettings settings;
    bool useSprites;
    Ref<VorlaEngine::SpriteRenderer> spriteRenderer;
    int32_t directionIndex;
    float indexOffset;
    float sectorsPerDegree;
    float minAimDistance;
    Ref<VorlaEngine::Transform> ownTransform;
    Ref<System::Object> ownerPart;
    Ref<Actor> ownerBody;
    bool active;
    bool portsBusy;
    bool aimReady;
    VorlaEngine::Vector3 rotatedBarrelOffset;
    VorlaEngine::Vector3 fireDirection;
    VorlaEngine::Quaternion offsetRotation;

private:
    void RefreshDirection();
    bool TurnTowardPlayer(VorlaEngine::Vector3 screen, VorlaEngine::Vector3& player, float dt);
    // The sprite sector of the aim: trunc(sectorsPerDegree x (angleOffset + offset + theta))
    // wrapped into 0-15 (a negative sum wraps too).
    int32_t SectorOfAim(float offset);
    void ShowSprite();
    VorlaEngine::Vector3 WithOffset(VorlaEngine::Vector3 direction);
    int32_t SetCount() const;
};

} // namespace Game::InGame
