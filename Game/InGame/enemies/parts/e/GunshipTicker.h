// The countdown the gunship's guns share: timer -= dt; at or below 1e-5 the timer restarts
// at the interval before the volley fires (so a volley may lengthen the wait), the volley
// gets the overshoot as its advance, and every volley due within the frame fires.
#pragma once

namespace Game::InGame {

struct GunshipTicker
{
    static constexpr float kThreshold = 1e-5f;

    template <class Fire> static void Run(float& timer, float interval, float dt, bool& busy, Fire&& fire)
    {
        while (busy) {
            timer -= dt;
            if (timer > kThreshold)
                return;
            const float advance = -timer;
            timer = interval;
            fire(advance);
            if (!(advance > kThreshold))
                return;
            dt = advance;
        }
    }
};

} // namespace Game::InGame
