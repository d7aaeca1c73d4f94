// What boss B's behaviours share: the upper bullet layer their sort movers move new bullets
// to, and the countdown ticker with a threshold of its own. Main thread only.
#pragma once

#include <cstdint>

namespace Game::InGame {

class Bullet;

namespace BossBFire {

// The layer new bullets of some patterns are drawn on, over the hostile bullets' own.
constexpr int32_t kUpperLayer = 1256348835;
constexpr float kFirstWait = 0.016667f;
constexpr float kMinimumStep = 1e-5f;

// timer -= dt; at or below `threshold` `fire`(advance) runs and the timer restarts at
// `interval`. The advance is the overshoot (none while the timer is still above 0, a volley
// fired up to a threshold early); every volley due within the frame fires while `busy` holds.
template <class Fire> void Countdown(float& timer, float dt, float interval, float threshold, bool& busy, Fire&& fire)
{
    while (busy) {
        timer -= dt;
        if (timer > threshold)
            return;
        const float advance = timer < 0 ? -timer : 0.0f;
        timer = interval;
        fire(advance);
        if (!(advance > kMinimumStep))
            return;
        dt = advance;
    }
}

// The sort movers' step: the bullet moves to the upper layer and drops its mover.
void SortOnce(Bullet& bullet);

} // namespace BossBFire
} // namespace Game::InGame
