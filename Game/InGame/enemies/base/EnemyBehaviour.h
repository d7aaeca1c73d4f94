// Game.InGame.IEnemyBehaviour and Game.InGame.EnemyBehaviour: one attack pattern of an enemy,
// a component on a child of one hittable part. The owner part calls Init once, AimDefault
// when its enemy starts, Update every frame while it is active and reads IsBusy after;
// drivers start attacks with Begin and cut them short with Stop.
//
// Gun ports are authored offsets from the behaviour's own object; every aim operation turns
// the aim (a world direction in the x-z plane, the body's rest facing (0, 0, -1) pointing
// down the screen) into gun-port screen positions and screen-plane fire directions. The
// body (the parent) turns with the aim when `rotate` is set, on its world rotation (`world`)
// or its local one. Angles about up turn clockwise on screen.
//
// Failures: an owner that is no enemy part, or a missing parent, grandparent or enemy, is a
// null-reference error, and so is every later aim. Aiming at the player when there is none,
// or when it sits on the gun's own screen point, keeps the last aim. A behaviour without
// gun ports only stores the aim; CanFire logs that once and tells fire steps to skip.
// Arrays are made once in Init; nothing here allocates per frame. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Camera;
class Transform;
} // namespace VorlaEngine

namespace Game {
class Actor;
} // namespace Game

namespace Game::InGame {

// What a behaviour needs of the part that owns it: its enemy (the shooter of every bullet),
// the camera its enemy is seen through, and its state bits (32: disabled).
class IEnemyBehaviourOwner
{
    TARNIC_INTERFACE(IEnemyBehaviourOwner)

    static constexpr int32_t kDisabled = 32;

    virtual Ref<Actor> GetEnemy() = 0;
    virtual Ref<VorlaEngine::Camera> GetScreenCamera() = 0;
    virtual bool HasState(int32_t mask) = 0;
};

class IEnemyBehaviour
{
    TARNIC_INTERFACE(IEnemyBehaviour)

    virtual bool get_enabled() = 0;
    virtual void set_enabled(bool value) = 0;
    virtual bool get_IsBusy() = 0;
    virtual void Init(Ref<System::Object> owner) = 0;
    virtual void ClearReferences() = 0;
    virtual void AimDefault() = 0;
    virtual void Begin(float elapsed, float delay) = 0;
    virtual void Stop() = 0;
    virtual void Update(float dt) = 0;
};

// The three interval tickers the patterns share, one value each. Tick fires through `fire`
// (called with the advance time: how far into the frame the volley was due) while `busy`
// holds; a fire step ends the attack by clearing `busy`.
struct IntervalTicker
{
    enum Form : int32_t
    {
        // timer -= dt; at or below the threshold a volley fires with the overshoot and the
        // timer restarts at the interval; every volley due within the frame fires.
        kCountdown = 0,
        // timer -= dt; below 0 one volley fires and the interval is added (overshoot kept).
        kSingleStep = 1,
        // timer counts up; at the interval a volley fires with the leftover and it restarts
        // at 0; every volley due within the frame fires.
        kAccumulator = 2,
    };
    static constexpr float kMinimumStep = 1e-5f;

    int32_t form;
    float interval;
    float threshold;
    float timer;

    void Set(int32_t f, float i, float t = kMinimumStep)
    {
        form = f;
        interval = i;
        threshold = t;
    }
    template <class Fire> void Tick(float dt, bool& busy, Fire&& fire)
    {
        if (form == kSingleStep) {
            if (!busy)
                return;
            timer -= dt;
            if (timer < 0) {
                const float advance = -timer;
                timer += interval;
                fire(advance);
            }
            return;
        }
        while (busy) {
            float advance;
            if (form == kAccumulator) {
                timer += dt;
                if (timer < interval)
                    return;
                advance = timer - interval;
                timer = 0;
            } else {
                timer -= dt;
                if (timer > threshold)
                    return;
                advance = -timer;
                timer = interval;
            }
            fire(advance);
            if (!(advance > kMinimumStep))
                return;
            dt = advance;
        }
    }
};

class EnemyBehaviour : public VorlaEngine::ScriptBehaviour, public virtual IEnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour, VorlaEngine::ScriptBehaviour)
    EnemyBehaviour();

    bool get_enabled() override { return VorlaEngine::ScriptBehaviour::get_enabled(); }
    void set_enabled(bool value) override { VorlaEngine::ScriptBehaviour::set_enabled(value); }
    bool get_IsBusy() override { return m_Busy; }
    void Init(Ref<System::Object> owner) override;
    void ClearReferences() override;
    void AimDefault() override;

    void SetFanStep(float step);

    // Aiming; each ends by recomputing the gun ports.
    void AimAt(bool rotate, bool world, VorlaEngine::Vector3 direction);
    void AimAtTarget(bool rotate, bool world) { AimAt(rotate, world, m_AimDirection); }
    void AimAtAngle(bool rotate, bool world, float angle);
    void AimAtPlayer(bool rotate, bool world);
    void AimAlongBody();
    void RotateAimBy(bool rotate, bool world, float angle);
    void RefreshGunPorts(bool reset, bool world);

    // Smooth turning (critically damped over turnSmoothTime). TurnToward returns the new aim
    // for the caller to apply; the others apply it, and the float forms return the angle
    // still to go, in degrees.
    VorlaEngine::Vector3 TurnToward(bool rotate, bool world, float dt, VorlaEngine::Vector3 target);
    void TurnTowardPlayer(bool rotate, bool world, float dt);
    float TurnTowardDirection(bool rotate, bool world, float dt, VorlaEngine::Vector3 direction);
    float TurnTowardFront(bool rotate, bool world, float dt)
    {
        return TurnTowardDirection(rotate, world, dt, m_FrontDirection);
    }
    float TurnTowardAngle(bool rotate, bool world, float dt, float angle);

    // position: the own object's world position; rotation: the body's world rotation.
    void UpdateGunPorts(VorlaEngine::Vector3 direction, VorlaEngine::Vector3 position,
                        VorlaEngine::Quaternion rotation);
    VorlaEngine::Vector3 GetBackward();
    VorlaEngine::Vector3 GetBaseBackward();

    // Whether fire steps may read gun port 0; false (logged once) without gun ports.
    bool CanFire();
    // Whether the owner part is disabled (state bit 32): Begin of most patterns does nothing.
    bool IsOwnerDisabled();

    VorlaEngine::Vector3 m_FrontDirection;
    VorlaEngine::Vector3 m_RearDirection;
    VorlaEngine::Vector3 m_DownDirection;
    Ref<Array<VorlaEngine::Vector3>> m_GunPortOffsets;
    int32_t m_GunPortCount;
    Ref<Array<VorlaEngine::Vector3>> m_GunPortScreenPositions;
    Ref<Array<VorlaEngine::Vector3>> m_GunPortDirections;
    Ref<VorlaEngine::Transform> m_OwnTransform;
    Ref<VorlaEngine::Transform> m_BodyTransform;
    Ref<VorlaEngine::Transform> m_BaseTransform;
    Ref<VorlaEngine::Transform> m_EnemyTransform;
    Ref<System::Object> m_OwnerPart;
    Ref<Actor> m_Enemy;
    VorlaEngine::Vector3 m_AimDirection;
    float m_TurnSmoothTime;
    bool m_Busy;
    VorlaEngine::Quaternion m_InitialWorldRotation;
    VorlaEngine::Quaternion m_InitialLocalRotation;
    float m_FanStep;
    float m_FanStartAngle;
    float m_TurnVelocity;
    bool m_NoGunPortReported;

private:
    // The gun ports from the own position and the body's rotation.
    void Apply(VorlaEngine::Vector3 direction);
    // The owner seam, or a null-reference error when Init has not succeeded.
    IEnemyBehaviourOwner* Owner();
    // The player's screen position relative to the gun; false (aim kept) without a player
    // or with the player on the gun's own point.
    bool DirectionToPlayer(VorlaEngine::Vector3& direction);
    void SetBodyRotation(bool world, VorlaEngine::Quaternion rotation);
};

} // namespace Game::InGame
