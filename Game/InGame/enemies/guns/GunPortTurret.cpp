#include "Game/InGame/enemies/guns/GunPortTurret.h"

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/guns/GunPortSet.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/Actor.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

constexpr float kHalfSector = 11.25f;
constexpr float kSectorsPerDegree = 0.044444446f;
constexpr float kTinyStep = 0.00001f;

// trunc(sectors) with the remainder of the division by 16, a negative one wrapped into 0-15
// (the whole part is taken after the remainder, so a huge value cannot overflow an int).
int32_t WrapSector(float sectors)
{
    if (!std::isfinite(sectors))
        return 0;
    int32_t index = static_cast<int32_t>(std::fmod(std::trunc(sectors), 16.0f));
    return index < 0 ? index + 16 : index;
}

Vector3 Forward()
{
    return DirectionTable::GetStatics().forward;
}

} // namespace

GunPortTurret::GunPortTurret()
    : frontDirection(0, -1, 0), barrelOffset(0, 0, 0), barrelRaise(0), angle(0), spinAngle(0), aimDirection(0, 0, 0),
      playerPosition(0, 0, 0), settings{}, useSprites(false), directionIndex(0), indexOffset(0), sectorsPerDegree(0),
      minAimDistance(0), active(false), portsBusy(false), aimReady(false), rotatedBarrelOffset(0, 0, 0),
      fireDirection(0, 0, 0), offsetRotation(Quaternion::get_identity())
{
    portGroups = Array<Ref<GUN_PORT>>::New(0);
    gunPortSets = Array<Ref<GunPortSet>>::New(kSetCount);
}

int32_t GunPortTurret::SetCount() const
{
    return settings.setCount < 0 ? 0 : (settings.setCount > kSetCount ? kSetCount : settings.setCount);
}

void GunPortTurret::Init(Ref<System::Object> owner)
{
    IEnemyBehaviourOwner* part = TarnicIsInst<IEnemyBehaviourOwner>(owner.Get());
    if (part == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    ownerPart = owner;
    Ref<Actor> enemy = part->GetEnemy();
    ownerBody = TarnicIsInst<ITurretBody>(enemy.Get()) != nullptr ? enemy : nullptr;
    ownTransform = get_transform();
    fireDirection = aimDirection = frontDirection;
    spriteRenderer = GetComponent<VorlaEngine::SpriteRenderer>();
    useSprites = VorlaEngine::Object::op_Implicit(spriteRenderer);
    indexOffset = kHalfSector;
    sectorsPerDegree = kSectorsPerDegree;
    minAimDistance = std::sqrt(barrelOffset.x * barrelOffset.x + barrelOffset.y * barrelOffset.y);
    for (int32_t i = 0; i < kSetCount; ++i) {
        gunPortSets[i] = TarnicNew<GunPortSet>();
        gunPortSets[i]->Init(this);
    }
}

void GunPortTurret::ClearReferences()
{
    spriteRenderer = nullptr;
    ownTransform = nullptr;
    ownerPart = nullptr;
    ownerBody = nullptr;
}

Vector3 GunPortTurret::ScreenPosition()
{
    IEnemyBehaviourOwner* part = TarnicIsInst<IEnemyBehaviourOwner>(ownerPart.Get());
    if (part == nullptr || !ownTransform)
        tarnic_codegen_raise_null_reference_exception();
    return InGameControl::WorldToScreen(part->GetScreenCamera(), ownTransform->get_position());
}

Vector3 GunPortTurret::WithOffset(Vector3 direction)
{
    return settings.angleOffset == 0 ? direction : offsetRotation * direction;
}

void GunPortTurret::Setup(TurretSettings s, GunPortPattern* patterns, int32_t first, int32_t available)
{
    settings = s;
    if (!std::isfinite(settings.angleOffset) || !std::isfinite(settings.turnRate)) {
        VorlaEngine::Debug::LogError(
            tarnic_string_new("GunPortTurret: a turret setting is not a finite number; it is taken as 0"));
        if (!std::isfinite(settings.angleOffset))
            settings.angleOffset = 0;
        if (!std::isfinite(settings.turnRate))
            settings.turnRate = 0;
    }
    const int32_t count = SetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (patterns == nullptr || first + i >= available) {
            settings.setCount = i;
            break;
        }
        gunPortSets[i]->Configure(patterns[first + i], portGroups);
    }
    offsetRotation = Quaternion::AngleAxis(settings.angleOffset, Forward());
    directionIndex = -1;
    angle = 0;
    if (settings.mode == kTrack || settings.mode == kTrackBetweenBursts) {
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        if (players && players->TryGetPlayerPosition(0, playerPosition, true))
            MathUtil::DirectionTo(ScreenPosition(), playerPosition, aimDirection);
        aimReady = true;
    } else if (settings.mode == kFixed || settings.mode == kSpin) {
        aimReady = false;
        spinAngle = 0;
        aimDirection = frontDirection;
    }
    RefreshDirection();
    fireDirection = WithOffset(aimDirection);
}

int32_t GunPortTurret::SectorOfAim(float offset)
{
    float theta = MathUtil::AngleBetween(frontDirection, aimDirection);
    if (aimDirection.x < 0)
        theta = 360 - theta;
    return WrapSector(sectorsPerDegree * (settings.angleOffset + (offset + theta)));
}

void GunPortTurret::ShowSprite()
{
    if (useSprites && directionSprites && directionIndex < directionSprites->GetLength())
        spriteRenderer->set_sprite(directionSprites[directionIndex]);
}

void GunPortTurret::RefreshDirection()
{
    const int32_t old = directionIndex;
    if (useSprites) {
        directionIndex = SectorOfAim(indexOffset);
        ShowSprite();
    } else {
        ITurretBody* body = TarnicIsInst<ITurretBody>(ownerBody.Get());
        if (settings.angleOffset == 0) {
            directionIndex = body ? body->GetDirectionIndex() : 0;
        } else {
            const float facing = body ? body->GetDirectionAngle() : 0;
            const int32_t index =
                static_cast<int32_t>((facing + settings.angleOffset) * sectorsPerDegree) % kSectorCount;
            directionIndex = index < 0 ? index + kSectorCount : index;
        }
        if (directionIndex < 0 || directionIndex >= kSectorCount)
            directionIndex = 0;
    }
    if (directionIndex != old) {
        const DirectionTable::Statics& table = DirectionTable::GetStatics();
        rotatedBarrelOffset = table.rotations16[directionIndex] * barrelOffset;
        rotatedBarrelOffset.y += barrelRaise;
        angle = table.angles16[directionIndex];
    }
}

bool GunPortTurret::TurnTowardPlayer(Vector3 screen, Vector3& player, float dt)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (!players || !players->TryGetPlayerPosition(0, player, true))
        return false;
    if (dt < kTinyStep)
        return aimReady;
    Vector3 v(player.x - screen.x, player.y - screen.y, 0);
    const float d = MathUtil::LengthXY(v);
    bool result = false;
    if (d < minAimDistance || !(d > 0)) {
        fireDirection = DirectionTable::GetStatics().directions16[directionIndex];
    } else {
        v = v / d;
        const float a = MathUtil::AngleBetween(aimDirection, v);
        const float step = settings.turnRate * dt;
        if (a <= step) {
            aimDirection = v;
            RefreshDirection();
            MathUtil::DirectionTo(screen + rotatedBarrelOffset, player, fireDirection);
            result = true;
        } else {
            aimDirection = Vector3::Slerp(aimDirection, v, step / a);
            RefreshDirection();
            fireDirection = DirectionTable::GetStatics().directions16[directionIndex];
        }
    }
    fireDirection = WithOffset(fireDirection);
    return result;
}

void GunPortTurret::Update(float dt)
{
    Vector3 screen = ScreenPosition();
    switch (settings.mode) {
    case kSpin:
        spinAngle += settings.turnRate * dt;
        aimDirection = Quaternion::AngleAxis(spinAngle, Forward()) * frontDirection;
        RefreshDirection();
        fireDirection = WithOffset(aimDirection);
        break;
    case kTrackBetweenBursts:
        if (!portsBusy)
            aimReady = TurnTowardPlayer(screen, playerPosition, dt);
        break;
    case kTrack:
        aimReady = TurnTowardPlayer(screen, playerPosition, dt);
        break;
    default:
        break;
    }
    if (!active)
        return;
    active = portsBusy = false;
    const int32_t count = SetCount();
    for (int32_t i = 0; i < count; ++i) {
        GunPortSet& set = *gunPortSets[i];
        const bool busy = set.Update(screen, playerPosition, fireDirection, directionIndex, aimReady, dt);
        portsBusy = portsBusy || busy;
        active = active || set.get_IsActive();
    }
}

void GunPortTurret::RotateAimBy(float turn)
{
    aimDirection = Quaternion::AngleAxis(turn, Forward()) * aimDirection;
    fireDirection = WithOffset(aimDirection);
    directionIndex = SectorOfAim(indexOffset);
    ShowSprite();
    angle = DirectionTable::GetStatics().angles16[directionIndex];
}

void GunPortTurret::Begin(float elapsed, float)
{
    if (active || !get_enabled())
        return;
    active = true;
    portsBusy = false;
    const int32_t count = SetCount();
    for (int32_t i = 0; i < count; ++i)
        gunPortSets[i]->Start(elapsed);
}

void GunPortTurret::Stop()
{
    active = portsBusy = false;
    const int32_t count = SetCount();
    for (int32_t i = 0; i < count; ++i)
        gunPortSets[i]->Stop();
}

void GunPortTurret::AimDefault()
{
    active = portsBusy = false;
    if (useSprites)
        spriteRenderer->set_enabled(true);
    const int32_t count = SetCount();
    for (int32_t i = 0; i < count; ++i)
        gunPortSets[i]->Reset();
}

} // namespace Game::InGame

using Game::InGame::GunPortTurret;
using Game::InGame::ITurretBody;

TARNIC_DEFINE_INTERFACE(ITurretBody, "Game.InGame", "ITurretBody", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ITurretBody, GetStateBits);
    TARNIC_METHOD(b, ITurretBody, GetDirectionIndex);
    TARNIC_METHOD(b, ITurretBody, GetDirectionAngle);
})

TARNIC_DEFINE_CLASS(GunPortTurret, "Game.InGame", "GunPortTurret", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GunPortTurret, Game::InGame::IEnemyBehaviour);
    b.Field("frontDirection", &GunPortTurret::frontDirection);
    b.Field("directionSprites", &GunPortTurret::directionSprites);
    b.Field("barrelOffset", &GunPortTurret::barrelOffset);
    b.Field("barrelRaise", &GunPortTurret::barrelRaise);
    b.Field("portGroups", &GunPortTurret::portGroups);
    b.Field("gunPortSets", &GunPortTurret::gunPortSets, kTarnicFieldPrivate);
    b.Field("angle", &GunPortTurret::angle, kTarnicFieldPrivate);
    b.Field("spinAngle", &GunPortTurret::spinAngle, kTarnicFieldPrivate);
    b.Field("aimDirection", &GunPortTurret::aimDirection, kTarnicFieldPrivate);
    b.Field("playerPosition", &GunPortTurret::playerPosition, kTarnicFieldPrivate);
    b.Field("spriteRenderer", &GunPortTurret::spriteRenderer, kTarnicFieldPrivate);
    b.Field("directionIndex", &GunPortTurret::directionIndex, kTarnicFieldPrivate);
    b.Field("ownTransform", &GunPortTurret::ownTransform, kTarnicFieldPrivate);
    b.Field("ownerPart", &GunPortTurret::ownerPart, kTarnicFieldPrivate);
    b.Field("ownerBody", &GunPortTurret::ownerBody, kTarnicFieldPrivate);
    b.Field("active", &GunPortTurret::active, kTarnicFieldPrivate);
    b.Field("portsBusy", &GunPortTurret::portsBusy, kTarnicFieldPrivate);
    b.Field("aimReady", &GunPortTurret::aimReady, kTarnicFieldPrivate);
    b.Field("rotatedBarrelOffset", &GunPortTurret::rotatedBarrelOffset, kTarnicFieldPrivate);
    b.Field("fireDirection", &GunPortTurret::fireDirection, kTarnicFieldPrivate);
    b.Field("offsetRotation", &GunPortTurret::offsetRotation, kTarnicFieldPrivate);
    TARNIC_METHOD(b, GunPortTurret, RotateAimBy);
    TarnicAddConstructor<GunPortTurret>(b);
})
