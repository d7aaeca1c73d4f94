// Game.InGame.Shot: the heavy enemy projectile the player can shoot down, a pooled actor of
// the bullet pool (sub-kind 4). Like a bullet it takes a row of the projectile table, flies
// straight with speed and acceleration, animates, may be steered by a mover and glows yellow
// near the craft; it also has hit points (4500 unless set), its own collision handler, an
// optional one-second slow-down on every hit, a handler called once when it ends, and it
// bursts into an effect when cancelled. Bullet-pool clears treat it as hostile. Positions are
// field coordinates (x right, y up); angles turn about (0, 0, -1).
//
// A shot ends once per flight: a second Cancel (two colliders touching it in one collision
// pass, or its handler cancelling it again) does nothing. Firing, moving and cancelling
// allocate nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/system/ProjectileStart.h"
#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::InGame {

class BulletDef;

class Shot final : public Actor, public virtual ICollisionOwner, public virtual IClearable, public virtual IShotStart
{
    TARNIC_CLASS_WITH_CTORS(Shot, Actor)

    // The custom motion step; a combined list runs in the order combined.
    class Mover : public System::DelegateOf<void(Ref<Shot>, float)>
    {
        TARNIC_DELEGATE(Mover, void(Ref<Shot>, float))
    };
    // Called once when the shot is cancelled.
    class Handler : public System::DelegateOf<void(Ref<Shot>)>
    {
        TARNIC_DELEGATE(Handler, void(Ref<Shot>))
    };

    // Collision-owner flag bits (others are the callers').
    static constexpr int32_t kNoHit = 0x1;
    static constexpr int32_t kNoDamage = 0x2;
    static constexpr int32_t kTouched = 0x8000;
    static constexpr int32_t kSlowOnHit = 0x800000;
    static constexpr int32_t kActivated = 0x1000000;

    static constexpr float kBoundX = 472.0f;
    static constexpr float kBoundY = 600.0f;
    static constexpr int32_t kHitPoints = 4500;
    static constexpr int32_t kSortingLayer = static_cast<int32_t>(0x95A5327Du);
    static constexpr int32_t kBurstEffect = 4;
    static constexpr int32_t kEndCue = 97;
    // Units per second the slow-down pulls the speed toward, and its length in seconds.
    static constexpr float kSlowSpeed = 120.0f;
    static constexpr float kSlowTime = 1.0f;
    static constexpr float kGlowNear = 300.0f;
    static constexpr float kGlowFull = 180.0f;

    Shot();

    // Fires the activated shot from its position: false when the owner is inactive (the shot
    // releases itself), the row is not in the table, or the bullet-clearing window is open
    // (the shot bursts at once). A null owner is a null-reference error.
    bool Init(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3 direction, float speed, float acceleration,
              float advance) override;
    // A Shot.Mover and a Shot.Handler, either null; another object is logged and dropped.
    void SetHandlers(Ref<System::Object> mover, Ref<System::Object> handler) override;
    void SetValue(int32_t hitPoints, bool slowOnHit);
    // Ends the shot (the arguments are the clearable interface's and unused).
    void Cancel(bool vanish, int32_t itemKind, int32_t itemIndex) override;
    bool get_IsHostile() override { return true; }
    static void OnHit(Ref<Collider> self, Ref<Collider> other);

    void UpdateGlow();
    bool IsOffScreen();
    int32_t GetFrame() { return m_FrameIndex; }
    void SetFrame(int32_t index);
    int32_t GetSortingLayer();
    void SetSortingLayer(int32_t id);
    Ref<Collider> GetCollider() { return m_Collider; }

    // The collision-owner operations.
    ObjectId get_OwnerId() override { return m_OwnerId; }
    void set_OwnerId(ObjectId id) { m_OwnerId = id; }
    int32_t get_HitPoints() override { return m_HitPoints; }
    void set_HitPoints(int32_t value) { m_HitPoints = value; }
    int32_t get_ContactDamage() override { return m_ContactDamage; }
    void set_ContactDamage(int32_t value) { m_ContactDamage = value; }
    // The drawn position.
    VorlaEngine::Vector3 GetPosition() override { return m_LocalPosition; }
    bool HasFlag(int32_t mask) override { return (m_Flags & mask) > 0; }
    void SetFlag(int32_t mask) override { m_Flags |= mask; }
    void ClearFlag(int32_t mask) override { m_Flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { m_Flags = 0; }

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t activeIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t order, float dt) override;

    VorlaEngine::Vector3 m_AngleReference;
    VorlaEngine::Vector3 m_Direction;
    float m_Speed;
    float m_Acceleration;
    VorlaEngine::Vector3 m_FieldPosition;
    Ref<VorlaEngine::SpriteRenderer> m_SpriteRenderer;
    Ref<VorlaEngine::SpriteRenderer> m_GlowRenderer;
    int32_t m_ScratchCount;
    Ref<Array<int32_t>> m_ScratchInts;
    Ref<Array<float>> m_ScratchFloats;
    VorlaEngine::Vector3 m_ScratchVector;
    VorlaEngine::Vector3 m_ScratchVector2;
    int32_t m_SortingBase;
    VorlaEngine::Vector2 m_Bounds;
    Ref<BulletDef> m_Definition;
    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Sprites;
    int32_t m_FrameTick;
    int32_t m_FrameCount;
    int32_t m_FrameIndex;
    Ref<Actor> m_Owner;
    float m_InitialSpeed;
    int32_t m_Order;
    float m_SlowTimer;
    bool m_GlowShown;
    int32_t m_FlashCounter;
    VorlaEngine::Color m_GlowColor;
    float m_GlowAlpha;
    Ref<Mover> m_Mover;
    Ref<Handler> m_Handler;
    Ref<Collider> m_Collider;
    Ref<Collider::HitHandler> m_HitHandler;
    int32_t m_Flags;
    ObjectId m_OwnerId;
    int32_t m_HitPoints;
    int32_t m_ContactDamage;
    // Set by the first Cancel of a flight.
    bool m_Ended;

private:
    void ShowFrame();
    void SetSpriteColor(VorlaEngine::Color c);
    void DropCollider();
    // Hit by a craft's shot (groups 1 and 6).
    void TakeShotHit(Collider& other);
};

} // namespace Game::InGame
