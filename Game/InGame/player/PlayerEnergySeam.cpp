// Stand-ins for the craft's energy pick-ups until the craft's combat code defines them (that
// change removes this file): no room for energy, so dropped energy falls as items.
#include "Game/InGame/player/Player.h"

namespace Game::InGame {

int32_t Player::GetEnergyRoom()
{
    return 0;
}

void Player::AddItemFromTable(int32_t, int32_t) {}

} // namespace Game::InGame
