// What boss G's attacks share: the owner part's silencing bit (while it is set, the attacks
// that honour it neither turn nor fire, yet count their volleys) and the bullet mover step
// that lifts a new bullet onto the raised sorting layer on its first frame and then removes
// itself. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class Bullet;

namespace BossGFire {

constexpr int32_t kSilenced = 0x4000;
constexpr int32_t kRaisedSortingLayer = 1256348835;

// Whether the owner (an enemy part) has the silencing bit; false for no part.
bool IsSilenced(const Ref<System::Object>& ownerPart);
void RaiseSortingLayer(Bullet& bullet);

} // namespace BossGFire

} // namespace Game::InGame
