#include "Game/InGame/enemies/base/PatternFire.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

template <class T> static T* TakePatternProjectile(int32_t kind, Vector3 position)
{
    Ref<BulletPool> pool = InGameSystem::GetStatics().projectilePool;
    Ref<Actor> item;
    if (!pool || !pool->Spawn(kind, item, position.x, position.y, position.z))
        return nullptr;
    T* projectile = TarnicIsInst<T>(item.Get());
    // The pool rows are game data: another class there is a null-reference error.
    if (projectile == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    return projectile;
}

Bullet* PatternFire::TakeBullet(Vector3 position)
{
    return TakePatternProjectile<Bullet>(ShotUtil::kBulletKind, position);
}

Shot* PatternFire::TakeShot(Vector3 position)
{
    return TakePatternProjectile<Shot>(ShotUtil::kSpecialKind, position);
}

Quaternion PatternFire::Turn(float degrees)
{
    return Quaternion::AngleAxis(degrees, DirectionTable::GetStatics().rotationAxis);
}

void PatternFire::PlayCue(int32_t cue)
{
    FrameworkServices::PlaySound(ShotUtil::kSpecialSoundSheet, cue);
}

void PatternFire::Burst(int32_t kind, Vector3 position, Vector3 direction)
{
    // Before the control has preloaded its particle holders there is nothing to emit from.
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (control && control->holderParticles && InGameControl::GetStatics().emitTable)
        control->EmitToward(direction, kind, position.x, position.y);
}

// One craft at the most: the distance is not limited, so the point measured from is not needed.
bool PatternFire::NearestPlayer(Vector3, Vector3& position)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    return players && players->TryGetPlayerScrolledPosition(0, position, true);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PatternFire, "Game.InGame", "PatternFire",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Game::InGame::PatternFire, PlayCue); })
