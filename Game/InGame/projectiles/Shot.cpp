#include "Game/InGame/projectiles/Shot.h"

#include <cmath>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

constexpr float kShotTiny = 0.00001f;
constexpr float kShotDegrees = 57.29578f;

const Color kNeutral(0.5f, 0.5f, 0.5f, 1.0f);
const Color kHitFlash(210 / 255.0f, 190 / 255.0f, 100 / 255.0f, 1.0f);

bool Shown(const Ref<VorlaEngine::SpriteRenderer>& renderer)
{
    return VorlaEngine::Object::op_Implicit(renderer);
}

} // namespace

Shot::Shot()
{
    m_AngleReference = Vector3(0, -1, 0);
    m_Direction = Vector3(0, 1, 0);
    m_ScratchInts = Array<int32_t>::New(4);
    m_ScratchFloats = Array<float>::New(4);
    m_FlashCounter = -1;
    m_GlowColor = Color(255 / 255.0f, 237 / 255.0f, 0, 178 / 255.0f);
    m_HitHandler = TarnicNewStaticDelegate<Collider::HitHandler, &Shot::OnHit>();
}

void Shot::OnInit()
{
    m_SpriteRenderer = GetComponent<VorlaEngine::SpriteRenderer>();
    m_SortingBase = Shown(m_SpriteRenderer) ? m_SpriteRenderer->get_sortingOrder() : 0;
    m_Bounds = Vector2(kBoundX, kBoundY);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void Shot::OnActivate(int32_t activeIndex)
{
    m_FrameIndex = 0;
    m_FrameTick = 0;
    m_ScratchCount = 0;
    m_Order = activeIndex;
    m_GlowShown = false;
    if (Shown(m_GlowRenderer))
        m_GlowRenderer->set_enabled(false);
    SetSpriteColor(kNeutral);
    SetSortingLayer(kSortingLayer);
    if (Shown(m_SpriteRenderer))
        m_SpriteRenderer->set_sortingOrder(m_Order - m_SortingBase);
    m_HitPoints = kHitPoints;
    m_SlowTimer = 0;
    m_FlashCounter = 0;
    m_Flags = kSlowOnHit | kActivated;
    m_Ended = false;
}

void Shot::OnDeactivate()
{
    DropCollider();
    m_Mover = nullptr;
    m_Handler = nullptr;
}

void Shot::ShowFrame()
{
    if (Shown(m_SpriteRenderer))
        m_SpriteRenderer->set_sprite(m_FrameCount > 0 ? m_Sprites[m_FrameIndex] : nullptr);
}

void Shot::SetSpriteColor(Color c)
{
    if (Shown(m_SpriteRenderer))
        m_SpriteRenderer->set_color(c);
}

void Shot::DropCollider()
{
    if (m_Collider)
        m_Collider->Disable();
    m_Collider = nullptr;
}

bool Shot::Init(Ref<Actor> owner, int32_t row, Vector3 direction, float speed, float acceleration, float advance)
{
    if (!owner)
        tarnic_codegen_raise_null_reference_exception();
    Ref<Array<Ref<BulletDef>>> definitions = BulletTable::GetDefinitions();
    const bool rowKnown = definitions && row >= 0 && row < definitions->GetLength();
    if (!rowKnown)
        LogMissingProjectileRow("Shot", row);
    if (!owner->IsActive() || !rowKnown) {
        Kill();
        return false;
    }
    m_Definition = definitions[row];
    m_Sprites = BulletTable::GetSpriteLists()[row];
    m_Owner = owner;
    m_Direction = direction;
    m_OwnerId = owner->m_Id;
    m_FrameCount = m_Sprites ? m_Sprites->GetLength() : 0;
    ShowFrame();
    m_ContactDamage = m_Definition->contactDamage;

    const Vector3 drawn = m_LocalPosition;
    m_FieldPosition.x = drawn.x + direction.x * m_Definition->muzzleOffset;
    m_FieldPosition.y = drawn.y + direction.y * m_Definition->muzzleOffset;
    m_InitialSpeed = m_Speed = speed;
    m_Acceleration = acceleration;

    float dot = m_AngleReference.x * direction.x + m_AngleReference.y * direction.y + m_AngleReference.z * direction.z;
    dot = dot < -1 ? -1 : (dot > 1 ? 1 : dot);
    float angle = std::acos(dot) * kShotDegrees;
    if (direction.x > 0)
        angle = -angle;
    SetLocalRotation(Quaternion::AngleAxis(angle, Vector3(0, 0, -1)));

    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (control && control->get_IsClearingBullets()) {
        Cancel(false, 0, 0);
        return false;
    }

    Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem;
    m_Collider = system ? system->Register(m_Definition->group, this, m_HitHandler, -1) : nullptr;
    if (m_Collider) {
        if (m_Definition->shape != BulletDef::kCircle)
            m_Collider->SetBox(m_Definition->boxSize.x, m_Definition->boxSize.y, angle);
        else
            m_Collider->SetCircle(m_Definition->radius);
        m_Collider->m_Centre = drawn;
    }

    if (advance > kShotTiny)
        return OnUpdate(m_Order, advance);
    SetPosition(drawn.x, drawn.y, drawn.z);
    return true;
}

void Shot::SetHandlers(Ref<System::Object> mover, Ref<System::Object> handler)
{
    m_Mover = TarnicIsInst<Mover>(mover.Get());
    m_Handler = TarnicIsInst<Handler>(handler.Get());
    if ((mover && !m_Mover) || (handler && !m_Handler))
        VorlaEngine::Debug::LogError(
            tarnic_string_new("Shot: a handler is no Shot.Mover or Shot.Handler; the shot goes without it"));
}

void Shot::SetValue(int32_t hitPoints, bool slowOnHit)
{
    m_HitPoints = hitPoints;
    SetFlagTo(kSlowOnHit, slowOnHit);
}

bool Shot::OnUpdate(int32_t order, float dt)
{
    if (Shown(m_SpriteRenderer))
        m_SpriteRenderer->set_sortingOrder(order - m_SortingBase);
    if (m_FlashCounter >= 1) {
        SetSpriteColor(kNeutral);
        m_FlashCounter -= 1;
    }
    if (dt > kShotTiny && m_FrameCount > 0) {
        m_FrameTick += 1;
        if (m_FrameTick > m_Definition->frameTicks) {
            m_FrameIndex = (m_FrameIndex + 1) % m_FrameCount;
            ShowFrame();
            m_FrameTick = 0;
        }
    }

    // One step of the slow-down a hit starts: the speed drops toward 120 and recovers as the
    // timer runs out.
    float s = m_Speed;
    if (m_SlowTimer > kShotTiny) {
        m_SlowTimer -= dt;
        if (m_SlowTimer > kShotTiny)
            s = s + (kSlowSpeed - s) * m_SlowTimer * m_SlowTimer;
    }
    m_FieldPosition = m_FieldPosition + m_Direction * (s * dt);
    m_Speed += m_Acceleration * dt;
    if (m_Mover)
        m_Mover->Invoke(this, dt);
    // The mover may have ended the shot.
    if (!m_Active)
        return false;

    const Vector3 drawn = m_FieldPosition;
    if (std::fabs(drawn.x) > m_Bounds.x || std::fabs(drawn.y) > m_Bounds.y)
        return false;
    SetPosition(drawn.x, drawn.y, drawn.z);
    if (m_Collider)
        m_Collider->m_Centre = drawn;
    UpdateGlow();
    return true;
}

void Shot::UpdateGlow()
{
    Vector3 player;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (!players || !players->TryGetPlayerScrolledPosition(0, player, true))
        return;
    const float d = (m_LocalPosition - player).get_magnitude();
    const bool near = d < kGlowNear;
    if (near != m_GlowShown) {
        m_GlowShown = near;
        if (Shown(m_GlowRenderer))
            m_GlowRenderer->set_enabled(near);
    }
    if (!m_GlowShown)
        return;
    const float alpha = d - kGlowFull <= kShotTiny ? 0.4f : 0.4f * (1 - (d - kGlowFull) / (kGlowNear - kGlowFull));
    m_GlowAlpha = alpha;
    if (Shown(m_GlowRenderer)) {
        Color c = m_GlowColor;
        c.a = alpha;
        m_GlowRenderer->set_color(c);
    }
}

void Shot::Cancel(bool, int32_t, int32_t)
{
    if (m_Ended)
        return;
    m_Ended = true;
    if (m_Handler)
        m_Handler->Invoke(this);
    Kill();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    if (control && effects && effects->m_ActiveList && kBurstEffect < effects->m_RowCount) {
        const Vector3 p = control->ViewportToWorld(m_LocalPosition);
        Ref<Actor> burst;
        // The particle effect's velocity (the shot's direction) comes with the effect's class.
        effects->Spawn(kBurstEffect, burst, p.x, p.y, p.z);
    }
    DropCollider();
}

void Shot::OnHit(Ref<Collider> self, Ref<Collider> other)
{
    Shot* shot = dynamic_cast<Shot*>(self ? self->m_Owner.Get() : nullptr);
    if (shot == nullptr || !other)
        tarnic_codegen_raise_null_reference_exception();
    // Already ended in this collision pass: the rest of its touches do nothing.
    if (shot->m_Ended)
        return;
    switch (other->m_Group) {
    case 0:
    case 3:
        shot->SetFlag(kTouched);
        shot->Cancel(false, 0, 0);
        FrameworkServices::PlaySound(0, kEndCue);
        return;
    case 2:
        shot->SetFlag(kTouched);
        shot->Cancel(false, 0, 0);
        FrameworkServices::PlaySound(0, kEndCue);
        // The settings' combo value of a touched shot.
        if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
            score->AddCombo(InGameSystem::GetStatics().settings->settingY);
        return;
    case 6: {
        if (IClearable* playerShot = dynamic_cast<IClearable*>(other->m_Owner.Get()))
            playerShot->Cancel(false, 3, 0);
        if (Ref<InGameControl> control = InGameSystem::GetStatics().control) {
            control->EmitRotated(false, false, other->m_Centre.x, other->m_Centre.y, other->m_Angle + 180);
            control->EmitAt(other->m_Centre.x, other->m_Centre.y, other->m_Angle);
        }
        shot->TakeShotHit(*other.Get());
        return;
    }
    case 1:
        shot->TakeShotHit(*other.Get());
        return;
    default:
        return;
    }
}

void Shot::TakeShotHit(Collider& other)
{
    if (HasFlag(kNoDamage))
        return;
    if (HasFlag(kSlowOnHit))
        m_SlowTimer = kSlowTime;
    if (!other.m_Owner)
        tarnic_codegen_raise_null_reference_exception();
    const int32_t playerIndex = other.m_Owner->get_OwnerId().GetIndex();
    m_HitPoints -= other.m_Owner->get_ContactDamage();
    if (m_HitPoints < 1) {
        // The settings' energy-item count of a destroyed shot, fanned from its centre.
        const Vector3 centre = m_Collider ? m_Collider->m_Centre : m_LocalPosition;
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        const Vector3 p = control ? control->ViewportToWorld(centre) : centre;
        PartsEnemy::DropEnergyItems(playerIndex, InGameSystem::GetStatics().settings->settingO, true, p.x, p.y, p.z);
        Cancel(false, 0, 0);
        FrameworkServices::PlaySound(0, kEndCue);
        return;
    }
    if (m_FlashCounter <= 0) {
        SetSpriteColor(kHitFlash);
        m_FlashCounter = 2;
    }
}

bool Shot::IsOffScreen()
{
    return std::fabs(m_LocalPosition.x) > m_Bounds.x || std::fabs(m_LocalPosition.y) > m_Bounds.y;
}

void Shot::SetFrame(int32_t index)
{
    if (m_FrameCount <= 0)
        return;
    m_FrameIndex = ((index % m_FrameCount) + m_FrameCount) % m_FrameCount;
    ShowFrame();
}

int32_t Shot::GetSortingLayer()
{
    return Shown(m_SpriteRenderer) ? m_SpriteRenderer->get_sortingLayerID() : 0;
}

void Shot::SetSortingLayer(int32_t id)
{
    if (Shown(m_SpriteRenderer))
        m_SpriteRenderer->set_sortingLayerID(id);
}

} // namespace Game::InGame

using Game::InGame::Shot;

TARNIC_DEFINE_CLASS(Game::InGame::Shot::Mover, "Game.InGame", "Mover", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Game::InGame::Shot::StaticClass);
    TarnicDelegateMembers<Game::InGame::Shot::Mover>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::Shot::Handler, "Game.InGame", "Handler", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Game::InGame::Shot::StaticClass);
    TarnicDelegateMembers<Game::InGame::Shot::Handler>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::Shot, "Game.InGame", "Shot", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Shot, Game::InGame::ICollisionOwner);
    TARNIC_IMPLEMENTS(b, Shot, Game::InGame::IClearable);
    TARNIC_IMPLEMENTS(b, Shot, Game::InGame::IShotStart);
    b.Field("angleReference", &Shot::m_AngleReference);
    b.Field("direction", &Shot::m_Direction);
    b.Field("speed", &Shot::m_Speed);
    b.Field("acceleration", &Shot::m_Acceleration);
    b.Field("fieldPosition", &Shot::m_FieldPosition);
    b.Field("spriteRenderer", &Shot::m_SpriteRenderer);
    b.Field("glowRenderer", &Shot::m_GlowRenderer);
    b.Field("scratchCount", &Shot::m_ScratchCount);
    b.Field("scratchInts", &Shot::m_ScratchInts, kTarnicFieldPrivate);
    b.Field("scratchFloats", &Shot::m_ScratchFloats, kTarnicFieldPrivate);
    b.Field("scratchVector", &Shot::m_ScratchVector);
    b.Field("scratchVector2", &Shot::m_ScratchVector2);
    b.Field("sortingBase", &Shot::m_SortingBase, kTarnicFieldPrivate);
    b.Field("bounds", &Shot::m_Bounds, kTarnicFieldPrivate);
    b.Field("definition", &Shot::m_Definition, kTarnicFieldPrivate);
    b.Field("sprites", &Shot::m_Sprites, kTarnicFieldPrivate);
    b.Field("frameTick", &Shot::m_FrameTick, kTarnicFieldPrivate);
    b.Field("frameCount", &Shot::m_FrameCount, kTarnicFieldPrivate);
    b.Field("frameIndex", &Shot::m_FrameIndex, kTarnicFieldPrivate);
    b.Field("owner", &Shot::m_Owner, kTarnicFieldPrivate);
    b.Field("initialSpeed", &Shot::m_InitialSpeed, kTarnicFieldPrivate);
    b.Field("order", &Shot::m_Order, kTarnicFieldPrivate);
    b.Field("slowTimer", &Shot::m_SlowTimer, kTarnicFieldPrivate);
    b.Field("glowShown", &Shot::m_GlowShown, kTarnicFieldPrivate);
    b.Field("flashCounter", &Shot::m_FlashCounter, kTarnicFieldPrivate);
    b.Field("glowColor", &Shot::m_GlowColor, kTarnicFieldPrivate);
    b.Field("glowAlpha", &Shot::m_GlowAlpha, kTarnicFieldPrivate);
    b.Field("mover", &Shot::m_Mover, kTarnicFieldPrivate);
    b.Field("handler", &Shot::m_Handler, kTarnicFieldPrivate);
    b.Field("collider", &Shot::m_Collider, kTarnicFieldPrivate);
    b.Field("hitHandler", &Shot::m_HitHandler, kTarnicFieldPrivate);
    b.Field("flags", &Shot::m_Flags, kTarnicFieldPrivate);
    b.Field("ownerId", &Shot::m_OwnerId, kTarnicFieldPrivate);
    b.Field("hitPoints", &Shot::m_HitPoints, kTarnicFieldPrivate);
    b.Field("contactDamage", &Shot::m_ContactDamage, kTarnicFieldPrivate);
    b.Field("ended", &Shot::m_Ended, kTarnicFieldPrivate);
    TarnicAddConstructor<Shot>(b);
    TARNIC_VIRTUAL_METHOD(b, Shot, OnInit);
    TARNIC_VIRTUAL_METHOD(b, Shot, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, Shot, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, Shot, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, Shot, OnUpdate);
    TARNIC_METHOD(b, Shot, Init);
    TARNIC_METHOD(b, Shot, SetHandlers);
    TARNIC_METHOD(b, Shot, SetValue);
    TARNIC_METHOD(b, Shot, Cancel);
    TARNIC_METHOD(b, Shot, get_IsHostile);
    TARNIC_METHOD(b, Shot, OnHit);
    TARNIC_METHOD(b, Shot, UpdateGlow);
    TARNIC_METHOD(b, Shot, IsOffScreen);
    TARNIC_METHOD(b, Shot, GetFrame);
    TARNIC_METHOD(b, Shot, SetFrame);
    TARNIC_METHOD(b, Shot, GetSortingLayer);
    TARNIC_METHOD(b, Shot, SetSortingLayer);
    TARNIC_METHOD(b, Shot, get_OwnerId);
    TARNIC_METHOD(b, Shot, set_OwnerId);
    TARNIC_METHOD(b, Shot, get_HitPoints);
    TARNIC_METHOD(b, Shot, set_HitPoints);
    TARNIC_METHOD(b, Shot, get_ContactDamage);
    TARNIC_METHOD(b, Shot, set_ContactDamage);
    TARNIC_METHOD(b, Shot, HasFlag);
    TARNIC_METHOD(b, Shot, SetFlag);
    TARNIC_METHOD(b, Shot, ClearFlag);
    TARNIC_METHOD(b, Shot, SetFlagTo);
    TARNIC_METHOD(b, Shot, ClearFlags);
})
