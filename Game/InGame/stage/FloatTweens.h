// Game.InGame.TimedTween and Game.InGame.DeltaTween: one float eased from a start to an end
// value with a curve of Game.Easing. The timed one is evaluated against an absolute clock,
// the delta one advanced by frame time. Plain values held by their owner and replaced by
// assigning a newly built one.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

struct TimedTween
{
    TARNIC_STRUCT(TimedTween)
    // Below this duration the tween counts as finished.
    static constexpr float kFinished = 0.00001f;

    TimedTween() = default;
    TimedTween(int32_t e, float f, float t, float startClock, float endClock)
        : easing(e), from(f), to(t), startTime(startClock), duration(endClock - startClock)
    {
    }
    // True while running and once more with the end value; false (value `to`) afterwards.
    bool Evaluate(float& value, float clock);

    int32_t easing;
    float from;
    float to;
    float startTime;
    float duration; // 0 marks a finished tween
};

struct DeltaTween
{
    TARNIC_STRUCT(DeltaTween)
    DeltaTween() = default;
    DeltaTween(int32_t e, float d, float f, float t) : running(true), elapsed(0), easing(e), duration(d), from(f), to(t)
    {
    }
    // Adds dt; past the end: `to`, running false, overflow = the time beyond the end. Does
    // not test `running`: owners do.
    float Update(float& overflow, float dt);

    bool running;
    float elapsed;
    int32_t easing;
    float duration;
    float from;
    float to;
};

} // namespace Game::InGame
