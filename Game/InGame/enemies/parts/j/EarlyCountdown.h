// The countdown of the satellites' slower guns: timer -= dt; a volley is taken as soon as the
// timer is at or below `threshold` (up to a frame early, so its advance -timer may be slightly
// negative), the timer restarts at the interval `fire` returns, and volleys due later within
// the frame follow while the overshoot exceeds 1e-5.
#pragma once

namespace Game::InGame {

struct EarlyCountdown
{
    static constexpr float kThreshold = 0.016667f;
    static constexpr float kMinimumStep = 1e-5f;

    template <class Fire> static void Run(float& timer, float dt, bool& busy, Fire&& fire)
    {
        while (busy) {
            timer -= dt;
            if (timer > kThreshold)
                return;
            const float advance = -timer;
            timer = fire(advance);
            if (!(advance > kMinimumStep))
                return;
            dt = advance;
        }
    }
};

} // namespace Game::InGame
