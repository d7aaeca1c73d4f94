#include "Game/InGame/player/PlayerBarrier.h"

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

PlayerBarrier::PlayerBarrier()
{
    color = VorlaEngine::Color(1, 1, 1, 1);
    fadeDuration = 1.0f;
}

void PlayerBarrier::Init()
{
    barrierTransform = get_transform();
    renderer = GetComponentInChildren<VorlaEngine::SpriteRenderer>(true);
    if (renderer)
        renderer->set_enabled(false);
    set_enabled(false);
    fading = false;
    color = VorlaEngine::Color(1, 1, 1, 1);
    if (!hitCallback)
        hitCallback = TarnicNewDelegate<Collider::HitHandler, &PlayerBarrier::OnCollision>(this);
}

bool PlayerBarrier::get_IsShown()
{
    return get_enabled();
}

Vector3 PlayerBarrier::GetPosition()
{
    return barrierTransform ? barrierTransform->get_position() : Vector3(0, 0, 0);
}

void PlayerBarrier::SetAlpha(float alpha)
{
    color.a = alpha;
    if (renderer)
        renderer->set_color(color);
}

void PlayerBarrier::Show(float x, float y, float z)
{
    fading = false;
    fadeTimer = 0;
    spin = 0;
    if (renderer)
        renderer->set_enabled(true);
    SetAlpha(kShownAlpha);
    if (get_enabled())
        return;
    set_enabled(true);
    if (!collider) {
        if (Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem)
            collider = system->Register(0, Ref<ICollisionOwner>(this), hitCallback, -1);
    }
    if (collider) {
        collider->SetCircle(kRadius);
        collider->m_Centre = Vector3(x, y, z);
    }
}

void PlayerBarrier::Update(float dt, float x, float y, float z)
{
    if (!get_enabled())
        return;
    spin += kSpinSpeed * dt;
    if (barrierTransform)
        barrierTransform->set_localRotation(VorlaEngine::Quaternion::AngleAxis(spin, Vector3(0, 0, -1)));
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (collider)
        collider->m_Centre = Vector3(x + (control ? control->viewOffset.x : 0.0f), y, z);
    if (!fading)
        return;
    fadeTimer += dt;
    if (fadeTimer > fadeDuration) {
        fading = false;
        ReleaseCollider();
        if (renderer)
            renderer->set_enabled(false);
        set_enabled(false);
        return;
    }
    SetAlpha(VorlaEngine::Mathf::Lerp(kShownAlpha, 0.0f, fadeTimer / fadeDuration));
}

bool PlayerBarrier::StartFade(float duration, float elapsed)
{
    if (fading)
        return false;
    fading = true;
    fadeDuration = duration;
    if (elapsed > 1e-5f) {
        fadeTimer = elapsed;
        SetAlpha(VorlaEngine::Mathf::Lerp(kShownAlpha, 0.0f, duration > 0 ? elapsed / duration : 1.0f));
    }
    return true;
}

void PlayerBarrier::Hide()
{
    if (!get_enabled())
        return;
    fading = false;
    if (renderer)
        renderer->set_enabled(false);
    set_enabled(false);
    ReleaseCollider();
}

void PlayerBarrier::ReleaseCollider()
{
    if (collider) {
        collider->Disable();
        collider = nullptr;
    }
}

void PlayerBarrier::OnCollision(Ref<Collider>, Ref<Collider> other)
{
    if (!other || other->m_Group != kEnemyBulletGroup || !other->m_Owner)
        return;
    if (IClearable* bullet = dynamic_cast<IClearable*>(other->m_Owner.Get()))
        bullet->Cancel(true, 3, 0);
}

} // namespace Game::InGame

using Game::InGame::PlayerBarrier;

TARNIC_DEFINE_CLASS(Game::InGame::PlayerBarrier, "Game.InGame", "PlayerBarrier", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PlayerBarrier, Game::InGame::ICollisionOwner);
    b.Field("barrierTransform", &PlayerBarrier::barrierTransform);
    b.Field("fadeTimer", &PlayerBarrier::fadeTimer);
    b.Field("fading", &PlayerBarrier::fading);
    b.Field("color", &PlayerBarrier::color);
    b.Field("renderer", &PlayerBarrier::renderer);
    b.Field("spin", &PlayerBarrier::spin);
    b.Field("collider", &PlayerBarrier::collider);
    b.Field("fadeDuration", &PlayerBarrier::fadeDuration);
    b.Field("flags", &PlayerBarrier::flags);
    b.Field("hitCallback", &PlayerBarrier::hitCallback);
    TarnicAddConstructor<PlayerBarrier>(b);
    TARNIC_METHOD(b, PlayerBarrier, Init);
    TARNIC_METHOD(b, PlayerBarrier, Show);
    TARNIC_METHOD(b, PlayerBarrier, StartFade);
    TARNIC_METHOD(b, PlayerBarrier, Hide);
    TARNIC_METHOD(b, PlayerBarrier, OnCollision);
})
