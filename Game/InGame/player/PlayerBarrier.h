// Game.InGame.PlayerBarrier: the craft's invincibility barrier, a component under the craft.
// While shown it spins, holds a circle collider of the craft's group 0 at the craft's
// virtual-screen position and erases every enemy bullet it touches; it fades out over a
// given time and then releases its collider. Main thread only; made by the craft's prefab.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/ICollisionOwner.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class PlayerBarrier final : public VorlaEngine::ScriptBehaviour, public virtual ICollisionOwner
{
    TARNIC_CLASS_WITH_CTORS(PlayerBarrier, VorlaEngine::ScriptBehaviour)

    static constexpr float kRadius = 82.5f;
    static constexpr float kShownAlpha = 0.8f;
    static constexpr float kSpinSpeed = 400.0f; // degrees per second
    static constexpr int32_t kEnemyBulletGroup = 7;

    PlayerBarrier();

    void Init();
    void Show(float x, float y, float z);
    // Every frame from the craft with its virtual-screen position; nothing while hidden.
    void Update(float dt, float x, float y, float z);
    // False when already fading; elapsed starts the fade part-way.
    bool StartFade(float duration, float elapsed);
    void Hide();
    bool get_IsFading() const { return fading; }
    bool get_IsShown();
    void OnCollision(Ref<Collider> mine, Ref<Collider> other);

    ObjectId get_OwnerId() override { return ObjectId(); }
    int32_t get_HitPoints() override { return 0; }
    int32_t get_ContactDamage() override { return 0; }
    VorlaEngine::Vector3 GetPosition() override;
    bool HasFlag(int32_t mask) override { return (flags & mask) > 0; }
    void SetFlag(int32_t mask) override { flags |= mask; }
    void ClearFlag(int32_t mask) override { flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { flags = 0; }

    Ref<VorlaEngine::Transform> barrierTransform;
    float fadeTimer;
    bool fading;
    VorlaEngine::Color color;
    Ref<VorlaEngine::SpriteRenderer> renderer;
    float spin;
    Ref<Collider> collider;
    float fadeDuration;
    int32_t flags;
    Ref<Collider::HitHandler> hitCallback;

private:
    void SetAlpha(float alpha);
    void ReleaseCollider();
};

} // namespace Game::InGame
