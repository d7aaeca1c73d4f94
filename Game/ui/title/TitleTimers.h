// Game.UI.TitlePopTimer and Game.UI.TitleLineTimer: the value records the title screen steps
// its two entry rings and its two message lines with. A pop timer waits out its delay, then
// swells its value from 0.29 to 1 over 0.400008 s (InOutSine); a line timer's states are
// the title screen's (0 waiting, 1 opening, 2 closing, 3 erasing letters, 4 done).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::UI {

struct TitlePopTimer
{
    TARNIC_STRUCT(TitlePopTimer)

    static constexpr int32_t kWaiting = 0;
    static constexpr int32_t kGrowing = 1;
    static constexpr int32_t kDone = 2;
    static constexpr float kStartValue = 0.29f;
    static constexpr float kGrowSeconds = 0.400008f;

    int32_t state;
    float time;
    float value;

    TitlePopTimer() = default;
    explicit TitlePopTimer(float delay);
    void Update(float dt);
};

struct TitleLineTimer
{
    TARNIC_STRUCT(TitleLineTimer)

    float time;
    int32_t state;
    int32_t letterIndex;

    TitleLineTimer() = default;
    explicit TitleLineTimer(float delay) : time(-delay), state(0), letterIndex(0) {}
};

} // namespace Game::UI
