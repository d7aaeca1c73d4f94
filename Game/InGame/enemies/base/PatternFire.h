// Game.InGame.PatternFire: what the attack patterns share beyond the shot utility: a bullet
// or shootable projectile taken from the hub's bullet pool for a pattern to start itself,
// turns about the screen's back axis, sounds and muzzle bursts through the in-game control,
// and the countdown and accumulator tickers whose fire step chooses the next timer. Nothing
// allocates. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {
class Actor;
} // namespace Game

namespace Game::InGame {

class Bullet;
class Shot;

class PatternFire final : public System::Object
{
    TARNIC_CLASS(PatternFire, System::Object)

    static constexpr float kMinimumStep = 1e-5f;

    // A free bullet (sub-kind 0) or shootable projectile (sub-kind 4) activated at the
    // position, or null when there is no pool or none is free.
    static Bullet* TakeBullet(VorlaEngine::Vector3 position);
    static Shot* TakeShot(VorlaEngine::Vector3 position);
    // AngleAxis(degrees, back): positive turns clockwise on screen.
    static VorlaEngine::Quaternion Turn(float degrees);
    static VorlaEngine::Vector3 Turned(float degrees, VorlaEngine::Vector3 direction)
    {
        return Turn(degrees) * direction;
    }
    // Cue `cue` of sheet 0.
    static void PlayCue(int32_t cue);
    // A muzzle burst of the kind at the position along the direction; nothing without the
    // control or before its particle holders are loaded.
    static void Burst(int32_t kind, VorlaEngine::Vector3 position, VorlaEngine::Vector3 direction);
    // The nearest player's point in the frame bullets, shots and gun ports move in (its screen
    // point moved by the view's sideways offset); false when there is none.
    static bool NearestPlayer(VorlaEngine::Vector3 from, VorlaEngine::Vector3& position);

    // timer -= dt; at or below 1e-5 `fire`(advance) runs and returns the next timer; every
    // volley due within the frame fires while `busy` holds.
    template <class Fire> static void Countdown(float& timer, float dt, bool& busy, Fire&& fire)
    {
        while (busy) {
            timer -= dt;
            if (timer > kMinimumStep)
                return;
            const float advance = -timer;
            timer = fire(advance);
            if (!(advance > kMinimumStep))
                return;
            dt = advance;
        }
    }
    // acc += dt; at the interval acc restarts at 0 and `fire`(leftover) runs (it may set acc).
    template <class Fire> static void Accumulate(float& acc, float interval, float dt, bool& busy, Fire&& fire)
    {
        while (busy) {
            acc += dt;
            if (acc < interval)
                return;
            const float leftover = acc - interval;
            acc = 0;
            fire(leftover);
            if (!(leftover > kMinimumStep))
                return;
            dt = leftover;
        }
    }
};

} // namespace Game::InGame
