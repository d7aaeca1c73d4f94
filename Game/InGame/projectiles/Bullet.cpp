#include "Game/InGame/projectiles/Bullet.h"

#include <cmath>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

constexpr float kTiny = 0.00001f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr int32_t kGlowColorCount = 5;

// Glow colours by colour type: 0-2 magenta, 3-4 blue.
Color GlowColor(int32_t colorType)
{
    const int32_t i = colorType < 0 ? 0 : (colorType >= kGlowColorCount ? kGlowColorCount - 1 : colorType);
    return i <= 2 ? Color(222 / 255.0f, 16 / 255.0f, 123 / 255.0f, 178 / 255.0f)
                  : Color(32 / 255.0f, 24 / 255.0f, 255 / 255.0f, 178 / 255.0f);
}

Quaternion ScreenTurn(float angle)
{
    return Quaternion::AngleAxis(angle, Vector3(0, 0, -1));
}

void SetActiveIf(Ref<VorlaEngine::GameObject> object, bool active)
{
    if (VorlaEngine::Object::op_Implicit(object))
        object->SetActive(active);
}

// Takes a hostile bullet's extra renderer off the bullet: kept in the world across scene
// loads and switched on only while it is shown.
void Detach(Ref<VorlaEngine::SpriteRenderer> renderer, Ref<VorlaEngine::Transform>& transform,
            Ref<VorlaEngine::GameObject>& object)
{
    if (!VorlaEngine::Object::op_Implicit(renderer))
        return;
    transform = renderer->get_transform();
    transform->SetParent(nullptr, true);
    object = renderer->get_gameObject();
    VorlaEngine::Object::DontDestroyOnLoad(object);
    object->SetActive(false);
}

} // namespace

Bullet::Bullet()
{
    m_AngleReference = Vector3(0, -1, 0);
    m_ItemDirection = Vector3(0, 0, 1);
    m_Direction = Vector3(0, 1, 0);
    m_ScratchInts = Array<int32_t>::New(8);
    m_ScratchFloats = Array<float>::New(8);
    m_ItemKind = kNoItem;
    m_FadeAlpha = 1.0f;
    m_FadeColor = Color::get_white();
    m_GlowColor = GlowColor(3);
}

void Bullet::OnInit()
{
    m_Bounds = Vector2(kBoundX, kBoundY);
    m_SpriteRenderer = GetComponent<VorlaEngine::SpriteRenderer>();
    if (m_IsHostile) {
        Detach(m_GlowRenderer, m_GlowTransform, m_GlowObject);
        Detach(m_FadeRenderer, m_FadeTransform, m_FadeObject);
        if (VorlaEngine::Object::op_Implicit(m_FadeRenderer))
            m_FadeColor = m_FadeRenderer->get_color();
    }
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void Bullet::OnRelease()
{
    if (!m_IsHostile)
        return;
    if (VorlaEngine::Object::op_Implicit(m_GlowObject))
        VorlaEngine::Object::Destroy(m_GlowObject);
    if (VorlaEngine::Object::op_Implicit(m_FadeObject))
        VorlaEngine::Object::Destroy(m_FadeObject);
}

void Bullet::OnActivate(int32_t activeIndex)
{
    m_Order = activeIndex;
    m_FrameIndex = 0;
    m_State = 0;
    m_FrameTick = 0;
    m_ScratchCount = 0;
    m_Flags = 0;
    m_ShownOrder = kOrderUnknown;
    m_GlowOrder = kOrderUnknown;
}

void Bullet::OnDeactivate()
{
    DropCollider();
    m_Mover = nullptr;
    if (m_IsHostile)
        SetActiveIf(HasState(kFading) ? m_FadeObject : m_GlowObject, false);
}

bool Bullet::TakeRow(int32_t row)
{
    Ref<Array<Ref<BulletDef>>> definitions = BulletTable::GetDefinitions();
    if (!definitions || row < 0 || row >= definitions->GetLength()) {
        LogMissingProjectileRow("Bullet", row);
        return false;
    }
    m_Definition = definitions[row];
    m_Sprites = BulletTable::GetSpriteLists()[row];
    m_FrameCount = m_Sprites->GetLength();
    return true;
}

void Bullet::ShowFrame()
{
    if (!VorlaEngine::Object::op_Implicit(m_SpriteRenderer))
        return;
    // A row without sprites is one frame without a sprite.
    m_SpriteRenderer->set_sprite(m_FrameCount > 0 ? m_Sprites[m_FrameIndex] : nullptr);
}

void Bullet::FaceDirection()
{
    float dot =
        m_AngleReference.x * m_Direction.x + m_AngleReference.y * m_Direction.y + m_AngleReference.z * m_Direction.z;
    dot = dot < -1 ? -1 : (dot > 1 ? 1 : dot);
    m_Angle = std::acos(dot) * kRadiansToDegrees;
    if (m_Direction.x > 0)
        m_Angle = -m_Angle;
}

Vector3 Bullet::OwnerOffset()
{
    Vector3 p = m_Owner ? m_Owner->m_Position : Vector3(0, 0, 0);
    if (ICollisionOwner* owner = dynamic_cast<ICollisionOwner*>(m_Owner.Get()))
        p = owner->GetPosition();
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
        p.x += control->viewOffset.x;
    return p;
}

bool Bullet::Init(Ref<Actor> owner, int32_t row, Vector3& direction, bool muzzleFlash, bool useMuzzleOffset,
                  float speed, float acceleration, float advance)
{
    if (!owner || !owner->IsActive() || !TakeRow(row)) {
        Kill();
        return false;
    }
    m_Owner = owner;
    m_Direction = direction;
    m_OwnerId = owner->m_Id;
    ShowFrame();
    m_ContactDamage = m_Definition->contactDamage;

    const Vector3 drawn = m_LocalPosition;
    m_StartPosition = drawn;
    if (useMuzzleOffset && m_Definition->muzzleOffset != 0) {
        m_StartPosition.x = drawn.x + direction.x * m_Definition->muzzleOffset;
        m_StartPosition.y = drawn.y + direction.y * m_Definition->muzzleOffset;
    }

    m_Velocity.x = direction.x * speed;
    m_Velocity.y = direction.y * speed;
    m_Speed = speed;
    m_Acceleration = acceleration;
    m_Spin = m_Definition->spinSpeed;
    m_SpinMagnitude = std::fabs(m_Spin);
    m_GlowColor = GlowColor(m_Definition->colorType);
    if (m_Definition->followsOwner)
        m_Flags |= kRidesOwner;

    FaceDirection();
    if (m_SpinMagnitude < kTiny)
        SetLocalRotation(ScreenTurn(m_Angle));

    m_FieldPosition = m_StartPosition;
    if (HasFlag(kRidesOwner)) {
        const Vector3 o = OwnerOffset();
        m_FieldPosition.x -= o.x;
        m_FieldPosition.y -= o.y;
    }

    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (m_IsHostile && control && control->get_IsClearingBullets()) {
        Cancel(true, kNoItem, 0);
        if (!m_Active)
            return false; // an empty vanish list released it
    } else {
        SetState(true, kHasCollider);
        SetState(m_FrameCount > 1, kAnimating);
        Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem;
        m_Collider = system ? system->Register(m_Definition->group, this, nullptr, -1) : nullptr;
        if (!m_Collider) {
            // No collider to give: the bullet flies without one.
            SetState(false, kHasCollider);
        } else if (m_Definition->shape != BulletDef::kCircle) {
            m_Collider->SetBox(m_Definition->boxSize.x, m_Definition->boxSize.y, m_Angle);
        } else {
            m_Collider->SetCircle(m_Definition->radius);
        }
    }

    SetSortingLayer(m_IsHostile ? kHostileLayer : kFriendlyLayer);
    // The muzzle flash (muzzleFlash and the row's flag) is the in-game control's particle
    // burst; it comes with the control's effects.
    (void)muzzleFlash;

    if (advance > kTiny)
        OnUpdate(m_Order, advance);
    else
        SetPosition(m_FieldPosition.x, m_FieldPosition.y, m_FieldPosition.z);
    return true;
}

void Bullet::SetMover(Ref<System::Object> mover)
{
    m_Mover = TarnicIsInst<Mover>(mover.Get());
    if (mover && !m_Mover)
        VorlaEngine::Debug::LogError(
            tarnic_string_new("Bullet: the mover is no Bullet.Mover; the bullet moves without one"));
    SetState(static_cast<bool>(m_Mover), kHasMover);
}

void Bullet::Move(float dt)
{
    m_FieldPosition.x += m_Direction.x * (m_Speed * dt);
    m_FieldPosition.y += m_Direction.y * (m_Speed * dt);
    if (!HasState(kVanishing))
        m_Speed += m_Acceleration * dt;
    if (HasState(kHasMover) && m_Mover)
        m_Mover->Invoke(this, dt);
}

bool Bullet::OnUpdate(int32_t order, float dt)
{
    // The order changes only when an earlier bullet leaves the list: unchanged, the
    // renderer already holds it (nothing else writes a bullet renderer's order).
    if (order != m_ShownOrder && VorlaEngine::Object::op_Implicit(m_SpriteRenderer)) {
        m_SpriteRenderer->set_sortingOrder(order);
        m_ShownOrder = order;
    }

    if (dt > kTiny && HasState(kAnimating)) {
        m_FrameTick += 1;
        if (m_FrameTick > m_Definition->frameTicks) {
            m_FrameIndex = (m_FrameIndex + 1) % m_FrameCount;
            ShowFrame();
            m_FrameTick = 0;
            if (m_FrameIndex == 0) {
                if (HasState(kDropsItem))
                    DropItem();
                if (HasState(kVanishing))
                    return false;
            }
        }
    }

    Move(dt);

    Vector3 drawn = m_FieldPosition;
    if ((m_Flags & kRidesOwner) != 0) {
        const Vector3 o = OwnerOffset();
        drawn.x += o.x;
        drawn.y += o.y;
    }
    if (std::fabs(drawn.x) > m_Bounds.x || std::fabs(drawn.y) > m_Bounds.y)
        return false;
    if (dt > kTiny) {
        m_Velocity.x = (drawn.x - m_LocalPosition.x) / dt;
        m_Velocity.y = (drawn.y - m_LocalPosition.y) / dt;
    } else {
        m_Velocity.x = 0;
        m_Velocity.y = 0;
    }
    // In the pool's tick the transform is written with the others after the walk.
    if (!BulletPool::DeferLocalPosition(this, drawn))
        SetPosition(drawn.x, drawn.y, drawn.z);
    if (HasState(kHasCollider) && m_Collider)
        m_Collider->m_Centre = drawn;

    if (!m_IsHostile)
        return true;

    if (order != m_GlowOrder && VorlaEngine::Object::op_Implicit(m_GlowRenderer)) {
        m_GlowRenderer->set_sortingOrder(order);
        m_GlowOrder = order;
    }
    if (m_SpinMagnitude > kTiny) {
        m_Angle += m_Spin * dt;
        SetLocalRotation(ScreenTurn(m_Angle));
    }

    if (HasState(kFading)) {
        if (VorlaEngine::Object::op_Implicit(m_FadeTransform))
            m_FadeTransform->set_localPosition(drawn);
        if (std::isinf(m_FadeDuration) && m_FadeDuration > 0)
            return true;
        m_FadeTime += dt;
        if (m_FadeTime < m_FadeDuration) {
            const float t = m_FadeTime / m_FadeDuration;
            if (t > 0.8f)
                ClearFlag(kNoHit);
            Color c = m_FadeColor;
            c.a = m_FadeAlpha * (1 - t * t * t * t);
            if (VorlaEngine::Object::op_Implicit(m_FadeRenderer))
                m_FadeRenderer->set_color(c);
        } else {
            SetActiveIf(m_FadeObject, false);
            SetState(false, kFading);
            ClearFlag(kNoHit);
        }
    } else if ((m_Flags & kNoGlow) == 0) {
        UpdateGlow();
    }
    return true;
}

void Bullet::UpdateGlow()
{
    Vector3 player;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (!players || !players->TryGetPlayerScrolledPosition(0, player, true)) {
        if (SetState(false, kGlowShown))
            SetActiveIf(m_GlowObject, false);
        return;
    }
    const Vector3 drawn = m_LocalPosition;
    const float dx = drawn.x - player.x, dy = drawn.y - player.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const bool near = d < kGlowNear;
    if (SetState(near, kGlowShown))
        SetActiveIf(m_GlowObject, near);
    if (!near)
        return;
    const float alpha = d - kGlowFull <= kTiny ? 0.4f : 0.4f * (1 - (d - kGlowFull) / (kGlowNear - kGlowFull));
    m_GlowAlpha = alpha;
    if (VorlaEngine::Object::op_Implicit(m_GlowRenderer)) {
        Color c = m_GlowColor;
        c.a = alpha;
        m_GlowRenderer->set_color(c);
    }
    if (VorlaEngine::Object::op_Implicit(m_GlowTransform))
        m_GlowTransform->set_localPosition(drawn);
}

void Bullet::Cancel(bool vanish, int32_t itemKind, int32_t itemIndex)
{
    if (HasState(kVanishing))
        return;
    if (!vanish) {
        Kill();
        return;
    }
    m_Flags |= kNoGlow;
    m_State |= kVanishing;
    SetState(itemKind != kNoItem, kDropsItem);
    m_ItemKind = itemKind;
    m_ItemIndex = itemIndex;

    Ref<Array<Ref<BulletTable::SpriteList>>> lists = BulletTable::GetVanishSpriteLists();
    const int32_t colorType = m_Definition ? m_Definition->colorType : -1;
    Ref<BulletTable::SpriteList> sprites =
        lists && colorType >= 0 && colorType < lists->GetLength() ? lists[colorType] : nullptr;
    if (!sprites || sprites->GetLength() == 0) {
        // Nothing to play: the bullet goes at once.
        DropCollider();
        Kill();
        return;
    }
    m_Sprites = sprites;
    m_FrameIndex = 0;
    m_FrameCount = sprites->GetLength();
    ShowFrame();
    m_SpinMagnitude = 0;
    // Even a one-frame vanish plays (for its hold) and ends.
    SetState(true, kAnimating);

    m_Speed = std::sqrt(m_Velocity.x * m_Velocity.x + m_Velocity.y * m_Velocity.y);
    if (m_Speed > kTiny) {
        m_Direction.x = m_Velocity.x / m_Speed;
        m_Direction.y = m_Velocity.y / m_Speed;
    } else {
        m_Speed = 0;
    }
    DropCollider();
    m_Mover = nullptr;
    SetState(false, kHasMover | kGlowShown);
    if (m_IsHostile)
        SetActiveIf(m_GlowObject, false);
}

void Bullet::ChangeRow(int32_t row)
{
    if (HasState(kVanishing) || !TakeRow(row))
        return;
    m_FrameTick = 0;
    m_FrameIndex = 0;
    ShowFrame();
    // The animation follows the new row's frames (a row of one frame or none must not cycle).
    SetState(m_FrameCount > 1, kAnimating);
    m_Spin = m_Definition->spinSpeed;
    m_SpinMagnitude = std::fabs(m_Spin);
    m_GlowColor = GlowColor(m_Definition->colorType);
    FaceDirection();
    SetLocalRotation(ScreenTurn(m_Angle));
}

void Bullet::StartFade(float duration, float alphaScale)
{
    m_State |= kFading;
    m_Flags |= kNoGlow | kNoHit;
    SetActiveIf(m_GlowObject, false);
    SetActiveIf(m_FadeObject, true);
    m_FadeDuration = duration;
    m_FadeTime = 0;
    m_FadeAlpha = alphaScale;
}

bool Bullet::SetState(bool on, int32_t mask)
{
    const int32_t before = m_State;
    m_State = on ? (m_State | mask) : (m_State & ~mask);
    return m_State != before;
}

bool Bullet::IsOffScreen()
{
    return std::fabs(m_LocalPosition.x) > m_Bounds.x || std::fabs(m_LocalPosition.y) > m_Bounds.y;
}

int32_t Bullet::GetSortingLayer()
{
    return VorlaEngine::Object::op_Implicit(m_SpriteRenderer) ? m_SpriteRenderer->get_sortingLayerID() : 0;
}

void Bullet::SetSortingLayer(int32_t id)
{
    if (VorlaEngine::Object::op_Implicit(m_SpriteRenderer))
        m_SpriteRenderer->set_sortingLayerID(id);
}

void Bullet::SetAngle(float angle)
{
    m_Angle = angle;
    SetLocalRotation(ScreenTurn(angle));
    if (HasState(kHasCollider) && m_Collider)
        m_Collider->m_Angle = angle;
}

void Bullet::SetFrame(int32_t index)
{
    if (!HasState(kAnimating) || m_FrameCount <= 0)
        return;
    m_FrameIndex = ((index % m_FrameCount) + m_FrameCount) % m_FrameCount;
    ShowFrame();
}

void Bullet::SetFlagIf(int32_t mask, bool condition)
{
    if (condition)
        m_Flags |= mask;
}

void Bullet::SetFlagTo(int32_t mask, bool on)
{
    m_Flags = on ? (m_Flags | mask) : (m_Flags & ~mask);
}

void Bullet::DropCollider()
{
    if (!HasState(kHasCollider))
        return;
    if (m_Collider)
        m_Collider->Disable();
    m_Collider = nullptr;
    SetState(false, kHasCollider);
}

void Bullet::DropItem()
{
    // The item pool (in-game system slot 9) and the craft's direct pick-up come with the
    // items; until then a vanishing bullet drops nothing.
}

} // namespace Game::InGame

using Game::InGame::Bullet;

TARNIC_DEFINE_CLASS(Game::InGame::Bullet::Mover, "Game.InGame", "Mover", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Game::InGame::Bullet::StaticClass);
    TarnicDelegateMembers<Game::InGame::Bullet::Mover>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::Bullet, "Game.InGame", "Bullet", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Bullet, Game::InGame::ICollisionOwner);
    TARNIC_IMPLEMENTS(b, Bullet, Game::InGame::IClearable);
    TARNIC_IMPLEMENTS(b, Bullet, Game::InGame::IBulletStart);
    b.Field("angleReference", &Bullet::m_AngleReference);
    b.Field("itemDirection", &Bullet::m_ItemDirection);
    b.Field("startPosition", &Bullet::m_StartPosition);
    b.Field("direction", &Bullet::m_Direction);
    b.Field("speed", &Bullet::m_Speed);
    b.Field("acceleration", &Bullet::m_Acceleration);
    b.Field("fieldPosition", &Bullet::m_FieldPosition);
    b.Field("velocity", &Bullet::m_Velocity);
    b.Field("scratchCount", &Bullet::m_ScratchCount);
    b.Field("scratchInts", &Bullet::m_ScratchInts, kTarnicFieldPrivate);
    b.Field("scratchFloats", &Bullet::m_ScratchFloats, kTarnicFieldPrivate);
    b.Field("scratchVector", &Bullet::m_ScratchVector);
    b.Field("glowRenderer", &Bullet::m_GlowRenderer);
    b.Field("fadeRenderer", &Bullet::m_FadeRenderer);
    b.Field("isHostile", &Bullet::m_IsHostile);
    b.Field("spriteRenderer", &Bullet::m_SpriteRenderer, kTarnicFieldPrivate);
    b.Field("glowObject", &Bullet::m_GlowObject, kTarnicFieldPrivate);
    b.Field("fadeObject", &Bullet::m_FadeObject, kTarnicFieldPrivate);
    b.Field("glowTransform", &Bullet::m_GlowTransform, kTarnicFieldPrivate);
    b.Field("fadeTransform", &Bullet::m_FadeTransform, kTarnicFieldPrivate);
    b.Field("bounds", &Bullet::m_Bounds, kTarnicFieldPrivate);
    b.Field("definition", &Bullet::m_Definition, kTarnicFieldPrivate);
    b.Field("sprites", &Bullet::m_Sprites, kTarnicFieldPrivate);
    b.Field("frameTick", &Bullet::m_FrameTick, kTarnicFieldPrivate);
    b.Field("frameCount", &Bullet::m_FrameCount, kTarnicFieldPrivate);
    b.Field("frameIndex", &Bullet::m_FrameIndex, kTarnicFieldPrivate);
    b.Field("owner", &Bullet::m_Owner, kTarnicFieldPrivate);
    b.Field("angle", &Bullet::m_Angle, kTarnicFieldPrivate);
    b.Field("spin", &Bullet::m_Spin, kTarnicFieldPrivate);
    b.Field("order", &Bullet::m_Order, kTarnicFieldPrivate);
    b.Field("spinMagnitude", &Bullet::m_SpinMagnitude, kTarnicFieldPrivate);
    b.Field("itemKind", &Bullet::m_ItemKind, kTarnicFieldPrivate);
    b.Field("itemIndex", &Bullet::m_ItemIndex, kTarnicFieldPrivate);
    b.Field("state", &Bullet::m_State, kTarnicFieldPrivate);
    b.Field("collider", &Bullet::m_Collider, kTarnicFieldPrivate);
    b.Field("fadeDuration", &Bullet::m_FadeDuration, kTarnicFieldPrivate);
    b.Field("fadeTime", &Bullet::m_FadeTime, kTarnicFieldPrivate);
    b.Field("fadeAlpha", &Bullet::m_FadeAlpha, kTarnicFieldPrivate);
    b.Field("fadeColor", &Bullet::m_FadeColor, kTarnicFieldPrivate);
    b.Field("mover", &Bullet::m_Mover, kTarnicFieldPrivate);
    b.Field("glowColor", &Bullet::m_GlowColor, kTarnicFieldPrivate);
    b.Field("glowAlpha", &Bullet::m_GlowAlpha, kTarnicFieldPrivate);
    b.Field("flags", &Bullet::m_Flags, kTarnicFieldPrivate);
    b.Field("ownerId", &Bullet::m_OwnerId, kTarnicFieldPrivate);
    b.Field("hitPoints", &Bullet::m_HitPoints, kTarnicFieldPrivate);
    b.Field("contactDamage", &Bullet::m_ContactDamage, kTarnicFieldPrivate);
    b.Field("shownOrder", &Bullet::m_ShownOrder, kTarnicFieldPrivate);
    b.Field("glowOrder", &Bullet::m_GlowOrder, kTarnicFieldPrivate);
    TarnicAddConstructor<Bullet>(b);
    TARNIC_VIRTUAL_METHOD(b, Bullet, OnInit);
    TARNIC_VIRTUAL_METHOD(b, Bullet, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, Bullet, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, Bullet, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, Bullet, OnUpdate);
    TARNIC_METHOD(b, Bullet, Init);
    TARNIC_METHOD(b, Bullet, SetMover);
    TARNIC_METHOD(b, Bullet, Cancel);
    TARNIC_METHOD(b, Bullet, ChangeRow);
    TARNIC_METHOD(b, Bullet, StartFade);
    TARNIC_METHOD(b, Bullet, IsHostile);
    TARNIC_METHOD(b, Bullet, get_IsHostile);
    TARNIC_METHOD(b, Bullet, IsVanishing);
    TARNIC_METHOD(b, Bullet, HasState);
    TARNIC_METHOD(b, Bullet, SetState);
    TARNIC_METHOD(b, Bullet, IsOffScreen);
    TARNIC_METHOD(b, Bullet, GetSortingLayer);
    TARNIC_METHOD(b, Bullet, SetSortingLayer);
    TARNIC_METHOD(b, Bullet, GetAngle);
    TARNIC_METHOD(b, Bullet, SetAngle);
    TARNIC_METHOD(b, Bullet, GetFrame);
    TARNIC_METHOD(b, Bullet, SetFrame);
    TARNIC_METHOD(b, Bullet, get_OwnerId);
    TARNIC_METHOD(b, Bullet, set_OwnerId);
    TARNIC_METHOD(b, Bullet, get_HitPoints);
    TARNIC_METHOD(b, Bullet, set_HitPoints);
    TARNIC_METHOD(b, Bullet, get_ContactDamage);
    TARNIC_METHOD(b, Bullet, set_ContactDamage);
    TARNIC_METHOD(b, Bullet, HasFlag);
    TARNIC_METHOD(b, Bullet, SetFlag);
    TARNIC_METHOD(b, Bullet, SetFlags);
    TARNIC_METHOD(b, Bullet, SetFlagIf);
    TARNIC_METHOD(b, Bullet, ClearFlag);
    TARNIC_METHOD(b, Bullet, SetFlagTo);
    TARNIC_METHOD(b, Bullet, ClearFlags);
})
