#include "Game/InGame/enemies/base/ShotUtil.h"

#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ProjectileStart.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

// A free projectile of the sub-kind at the position, or null (no pool, none free). The pool
// rows are game data: a projectile of another class is a null-reference error.
template <class Start> Start* TakeProjectile(int32_t kind, const Vector3& position)
{
    Ref<ObjectPool<Actor>> pool = InGameSystem::GetStatics().projectilePool;
    Ref<Actor> item;
    if (!pool || !pool->Spawn(kind, item, position.x, position.y, position.z))
        return nullptr;
    Start* start = TarnicIsInst<Start>(item.Get());
    if (start == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    return start;
}

// The fan's first direction and the turn between neighbours, about the screen's back axis.
void FanStart(Vector3 direction, int32_t count, float step, Vector3& first, Quaternion& turn)
{
    const Vector3 axis = DirectionTable::GetStatics().rotationAxis;
    first = Quaternion::AngleAxis(-(count - 1) * step * 0.5f, axis) * direction;
    turn = Quaternion::AngleAxis(step, axis);
}

} // namespace

bool ShotUtil::FireOne(Ref<Actor> owner, int32_t row, Vector3& position, Vector3& direction, Ref<System::Object> mover,
                       float speed, float a, float b)
{
    IBulletStart* bullet = TakeProjectile<IBulletStart>(kBulletKind, position);
    if (bullet == nullptr)
        return false;
    bullet->SetMover(mover);
    return bullet->Init(owner, row, direction, true, true, speed, a, b);
}

bool ShotUtil::FireFan(Ref<Actor> owner, int32_t row, Vector3& position, Vector3& direction, int32_t count,
                       Ref<System::Object> mover, float speed, float a, float step, float b)
{
    Vector3 d;
    Quaternion turn;
    FanStart(direction, count, step, d, turn);
    bool started = false;
    for (int32_t i = 0; i < count; ++i) {
        IBulletStart* bullet = TakeProjectile<IBulletStart>(kBulletKind, position);
        if (bullet == nullptr)
            break;
        bullet->SetMover(mover);
        started |= bullet->Init(owner, row, d, true, true, speed, a, b);
        d = turn * d;
    }
    return started;
}

bool ShotUtil::FireSpecial(Ref<Actor> owner, int32_t row, Vector3& position, Vector3& direction,
                           Ref<System::Object> handlers, float speed, float a, float b)
{
    IShotStart* shot = TakeProjectile<IShotStart>(kSpecialKind, position);
    if (shot == nullptr)
        return false;
    shot->SetHandlers(handlers, nullptr);
    if (!shot->Init(owner, row, direction, speed, a, b))
        return false;
    FrameworkServices::PlaySound(kSpecialSoundSheet, kSpecialSoundCue);
    return true;
}

bool ShotUtil::FireSpecialFan(Ref<Actor> owner, int32_t row, Vector3& position, Vector3& direction, int32_t count,
                              Ref<System::Object> handlers, float speed, float a, float step, float b)
{
    Vector3 d;
    Quaternion turn;
    FanStart(direction, count, step, d, turn);
    bool started = false;
    for (int32_t i = 0; i < count; ++i) {
        IShotStart* shot = TakeProjectile<IShotStart>(kSpecialKind, position);
        if (shot == nullptr)
            break;
        shot->SetHandlers(handlers, nullptr);
        started |= shot->Init(owner, row, d, speed, a, b);
        d = turn * d;
    }
    if (!started)
        return false;
    FrameworkServices::PlaySound(kSpecialSoundSheet, kSpecialSoundCue);
    return true;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::ShotUtil, "Game.InGame", "ShotUtil", [](TarnicClassBuilder&) {})
