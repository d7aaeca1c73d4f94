#include "Game/InGame/enemies/bosses/b/BossBFire.h"

#include "Game/InGame/projectiles/Bullet.h"

namespace Game::InGame::BossBFire {

void SortOnce(Bullet& bullet)
{
    bullet.SetSortingLayer(kUpperLayer);
    bullet.SetMover(nullptr);
}

} // namespace Game::InGame::BossBFire
