// Game.InGame.ShotUtil: the static firing operations of enemy behaviours and bosses: one
// bullet, a fan of bullets, one shootable projectile, a fan of those. The projectiles come
// from the hub's bullet pool (sub-kind 0 bullets, 4 shootable projectiles) and start through
// their own initialisation; these add the fan geometry and the shootable projectiles' sound
// (sheet 0, cue 261, once per call that started any). An exhausted pool is no error: what
// could be fired is, and the result says whether anything started. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {
class Actor;
} // namespace Game

namespace Game::InGame {

class ShotUtil final : public System::Object
{
    TARNIC_CLASS(ShotUtil, System::Object)

    static constexpr int32_t kBulletKind = 0;
    static constexpr int32_t kSpecialKind = 4;
    static constexpr int32_t kSpecialSoundSheet = 0;
    static constexpr int32_t kSpecialSoundCue = 261;

    // `a` is the acceleration (speed change per second), `b` the advance: the time by which
    // the new bullet is moved on at once. A fan is symmetric about `direction`, its first
    // direction counter-clockwise on screen, neighbours `step` degrees apart.
    static bool FireOne(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3& position, VorlaEngine::Vector3& direction,
                        Ref<System::Object> mover, float speed, float a, float b);
    static bool FireFan(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3& position, VorlaEngine::Vector3& direction,
                        int32_t count, Ref<System::Object> mover, float speed, float a, float step, float b);
    static bool FireSpecial(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3& position,
                            VorlaEngine::Vector3& direction, Ref<System::Object> handlers, float speed, float a,
                            float b);
    static bool FireSpecialFan(Ref<Actor> owner, int32_t row, VorlaEngine::Vector3& position,
                               VorlaEngine::Vector3& direction, int32_t count, Ref<System::Object> handlers,
                               float speed, float a, float step, float b);
};

} // namespace Game::InGame
