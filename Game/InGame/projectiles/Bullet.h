// Game.InGame.Bullet: the game's main projectile, every enemy bullet and every shot of the
// player's gun. A pooled actor of the bullet pool: activated at the firing point, given a row
// of the projectile table, a direction and a speed by Init, then moved once per frame by its
// pool's tick until it leaves the field (|x| > 472 or |y| > 600), is cancelled or removed. It
// animates, may spin or ride its owner, and keeps one collider of the collision system on
// itself. Hostile bullets (the enemy prefab) also show a glow near the craft, may play an
// appearance flash during which they cannot hit, and vanish into an item when cancelled.
// Positions are field coordinates (x right, y up); angles turn about (0, 0, -1).
//
// Allocation: the glow and flash objects are made once by the prefab; firing, moving and
// vanishing allocate nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/system/ProjectileStart.h"
#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class GameObject;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class BulletDef;
class Collider;

class Bullet : public Actor, public virtual ICollisionOwner, public virtual IClearable, public virtual IBulletStart
{
    TARNIC_CLASS_WITH_CTORS(Bullet, Actor)

    // The custom motion step a firing behaviour gives; a combined list runs in order.
    class Mover : public System::DelegateOf<void(Ref<Bullet>, float)>
    {
        TARNIC_DELEGATE(Mover, void(Ref<Bullet>, float))
    };

    // State bits.
    static constexpr int32_t kAnimating = 1;
    static constexpr int32_t kHasCollider = 2;
    static constexpr int32_t kHasMover = 4;
    static constexpr int32_t kVanishing = 8;
    static constexpr int32_t kGlowShown = 16;
    static constexpr int32_t kDropsItem = 64;
    static constexpr int32_t kFading = 128;
    // Collision-owner flag bits (others are the callers').
    static constexpr int32_t kNoHit = 1;
    static constexpr int32_t kNoGlow = 0x8000000;
    static constexpr int32_t kRidesOwner = 0x20000000;

    static constexpr float kBoundX = 472.0f;
    static constexpr float kBoundY = 600.0f;
    static constexpr int32_t kNoItem = 3;
    static constexpr int32_t kHostileLayer = static_cast<int32_t>(0x8BD27189u);
    static constexpr int32_t kFriendlyLayer = static_cast<int32_t>(0xC7FB14EBu);
    static constexpr float kGlowNear = 300.0f;
    static constexpr float kGlowFull = 180.0f;
    static constexpr int32_t kOrderUnknown = INT32_MIN;

    Bullet();

    // Fires the activated bullet from its position: false, and the bullet released, when the
    // owner is gone (inactive or null), no table is published or the row is outside 0-29.
    bool Init(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3& direction, bool muzzleFlash, bool useMuzzleOffset,
              float speed, float acceleration, float advance) override;
    // A Bullet.Mover or null; any other object is logged and leaves the bullet without one.
    void SetMover(Ref<System::Object> mover) override;
    void Cancel(bool vanish, int32_t itemKind, int32_t itemIndex) override;
    void ChangeRow(int32_t row);
    void StartFade(float duration, float alphaScale);

    bool IsHostile() { return m_IsHostile; }
    bool get_IsHostile() override { return m_IsHostile; }
    bool IsVanishing() { return HasState(kVanishing); }
    bool HasState(int32_t mask) { return (m_State & mask) > 0; }
    bool SetState(bool on, int32_t mask);
    bool IsOffScreen();
    int32_t GetSortingLayer();
    void SetSortingLayer(int32_t id);
    float GetAngle() { return m_Angle; }
    void SetAngle(float angle);
    int32_t GetFrame() { return m_FrameIndex; }
    void SetFrame(int32_t index);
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
    void SetFlags(int32_t mask) { m_Flags |= mask; }
    void SetFlagIf(int32_t mask, bool condition);
    void ClearFlag(int32_t mask) override { m_Flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override;
    void ClearFlags() override { m_Flags = 0; }

    void OnInit() override;
    void OnRelease() override;
    void OnActivate(int32_t activeIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t order, float dt) override;

    VorlaEngine::Vector3 m_AngleReference;
    VorlaEngine::Vector3 m_ItemDirection;
    VorlaEngine::Vector3 m_StartPosition;
    VorlaEngine::Vector3 m_Direction;
    float m_Speed;
    float m_Acceleration;
    VorlaEngine::Vector3 m_FieldPosition;
    VorlaEngine::Vector3 m_Velocity;
    int32_t m_ScratchCount;
    Ref<Array<int32_t>> m_ScratchInts;
    Ref<Array<float>> m_ScratchFloats;
    VorlaEngine::Vector3 m_ScratchVector;
    Ref<VorlaEngine::SpriteRenderer> m_GlowRenderer;
    Ref<VorlaEngine::SpriteRenderer> m_FadeRenderer;
    bool m_IsHostile;
    Ref<VorlaEngine::SpriteRenderer> m_SpriteRenderer;
    Ref<VorlaEngine::GameObject> m_GlowObject;
    Ref<VorlaEngine::GameObject> m_FadeObject;
    Ref<VorlaEngine::Transform> m_GlowTransform;
    Ref<VorlaEngine::Transform> m_FadeTransform;
    VorlaEngine::Vector2 m_Bounds;
    Ref<BulletDef> m_Definition;
    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Sprites;
    int32_t m_FrameTick;
    int32_t m_FrameCount;
    int32_t m_FrameIndex;
    Ref<Actor> m_Owner;
    float m_Angle;
    float m_Spin;
    int32_t m_Order;
    float m_SpinMagnitude;
    int32_t m_ItemKind;
    int32_t m_ItemIndex;
    int32_t m_State;
    Ref<Collider> m_Collider;
    float m_FadeDuration;
    float m_FadeTime;
    float m_FadeAlpha;
    VorlaEngine::Color m_FadeColor;
    Ref<Mover> m_Mover;
    VorlaEngine::Color m_GlowColor;
    float m_GlowAlpha;
    int32_t m_Flags;
    ObjectId m_OwnerId;
    int32_t m_HitPoints;
    int32_t m_ContactDamage;
    // The sorting orders last given to the sprite and glow renderers in this life.
    int32_t m_ShownOrder;
    int32_t m_GlowOrder;

    // ---- internal ----
    // The proximity glow from the distance to the craft.
    void UpdateGlow();
    void Move(float dt);
    // Takes the row's definition and frames; false when there is no such row.
    bool TakeRow(int32_t row);
    void ShowFrame();
    void FaceDirection();
    // The owner's position plus the view offset in x (rides-owner positions).
    VorlaEngine::Vector3 OwnerOffset();
    void DropCollider();
    void DropItem();
};

} // namespace Game::InGame
