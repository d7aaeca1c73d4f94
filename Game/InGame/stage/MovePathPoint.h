// Game.InGame.MovePathPoint: the settings a mover's path point carries for the mover's point
// handler (the path hands it over as the point's tag): a speed change eased over a span of
// path progress, a progress change eased over time, a pitch reset, a splash stop and the
// opening of the boss gauge. Stored with the mover's prefab; plain values, no behaviour.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class MovePathPoint final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(MovePathPoint, System::Object)

public:
    MovePathPoint() = default;

    // Fields in declaration order.
    bool active = false;
    bool speedChange = false;
    int32_t speedEase = 0;
    float speedTarget = 0;
    float speedSpan = 0;
    bool progressChange = false;
    int32_t progressEase = 0;
    float progressDuration = 0;
    float progressSpan = 0;
    bool pitchReset = false;
    bool splashStop = false;
    bool bossGauge = false;
};

} // namespace Game::InGame
