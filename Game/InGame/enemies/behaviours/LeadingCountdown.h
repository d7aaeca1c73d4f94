// The countdown the large stage enemies' guns share: timer -= dt; at or below 1e-5 the timer
// restarts at the interval before the volley fires (so a volley may lengthen the wait), the
// volley gets the overshoot as its advance, and every volley due within the frame fires.
// RunWith first runs a step of its own (an aim that turns with time) on every pass, busy or
// not, the passes after the first with the overshoot.
#pragma once

namespace Game::InGame {

struct LeadingCountdown
{
    static constexpr float kThreshold = 1e-5f;

    template <class Fire> static void Run(float& timer, float interval, float dt, bool& busy, Fire&& fire)
    {
        RunWith(timer, interval, dt, busy, [](float) {}, fire);
    }
    template <class Step, class Fire>
    static void RunWith(float& timer, float interval, float dt, bool& busy, Step&& step, Fire&& fire)
    {
        for (;;) {
            step(dt);
            if (!busy)
                return;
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
