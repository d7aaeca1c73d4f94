// Game.InGame.CommandableTurret: what the two commandable turrets (EnemyBehaviour036 and 037)
// share: an aim mode switched by commands (0 follow the body, 1 track the player, 2 turn to
// an angle, 3 turned, 4 spin), kept every frame by Update, and fire commands that shoot only
// when told to. Begin and Stop do nothing. A turn to an angle is done once the angle left is
// at most 1e-5 degrees, or once the smooth turn has stopped within 0.05 degrees of its goal
// (it settles short of it and would otherwise never be done). A fire command naming a gun port outside
// 0 .. gunPortCount - 1 is ignored with a log line.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class CommandableTurret : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(CommandableTurret, EnemyBehaviour)

    enum AimMode : int32_t
    {
        kFollowBody = 0,
        kTrackPlayer = 1,
        kTurnToAngle = 2,
        kTurned = 3,
        kSpin = 4,
    };

    // Degrees from the goal within which a turn that no longer moves counts as done.
    static constexpr float kSettled = 0.05f;

    CommandableTurret() {}
    void Begin(float, float) override {}
    void Stop() override {}
    void Update(float dt) override;

    void TrackPlayer() { m_AimMode = kTrackPlayer; }
    void HoldAim() { m_AimMode = kFollowBody; }
    // The goal in 0 .. 360 (a negative angle gets 360 added, then fmodf).
    void TurnToAngle(float angle);
    // Spins from the current aim at `rate` degrees a second.
    void StartSpin(float rate);
    void FireOneAt(int32_t gunPort, int32_t row, float speed, float advance, float turn);
    void FireFanAt(int32_t gunPort, int32_t row, int32_t count, float speed, float step, float advance, float turn);

    int32_t m_AimMode;
    float m_TargetAngle;
    float m_SpinRate;

protected:
    // Whether Update skips while the owner part is disabled (036) or runs regardless (037).
    virtual bool PausesWhenDisabled() { return true; }
    // Whether a turn of 0 still turns the direction (037: the same direction, computed).
    virtual bool AlwaysTurns() { return false; }
    // The gun port's direction turned by `turn`; false (logged) for a gun port not there.
    bool PortDirection(int32_t gunPort, float turn, VorlaEngine::Vector3& direction);
};

} // namespace Game::InGame
