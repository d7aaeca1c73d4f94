#include "Game/InGame/enemies/bosses/g/BossGFire.h"

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace Game::InGame::BossGFire {

bool IsSilenced(const Ref<System::Object>& ownerPart)
{
    IEnemyBehaviourOwner* owner = TarnicIsInst<IEnemyBehaviourOwner>(ownerPart.Get());
    return owner != nullptr && owner->HasState(kSilenced);
}

void RaiseSortingLayer(Bullet& bullet)
{
    bullet.SetSortingLayer(kRaisedSortingLayer);
    bullet.SetMover(nullptr);
}

} // namespace Game::InGame::BossGFire
