#include "Game/InGame/enemies/guns/CommandableTurret.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void CommandableTurret::Update(float dt)
{
    if (PausesWhenDisabled() && IsOwnerDisabled())
        return;
    switch (m_AimMode) {
    case kFollowBody:
    case kTurned:
        AimAlongBody();
        break;
    case kTrackPlayer:
        TurnTowardPlayer(true, true, dt);
        break;
    case kTurnToAngle: {
        // The smooth turn settles a few hundred-thousandths of a degree short of its goal
        // (steps below 1e-5 change nothing, and the angle left is read back through acos):
        // a turn that has stopped within kSettled of the goal is done as well.
        const Vector3 before = m_AimDirection;
        const float rest = std::fabs(TurnTowardAngle(true, true, dt, m_TargetAngle));
        const bool settled = rest <= kSettled && Vector3::Distance(before, m_AimDirection) == 0;
        if (rest <= PatternFire::kMinimumStep || settled)
            m_AimMode = kTurned;
        break;
    }
    case kSpin:
        m_TargetAngle += m_SpinRate * dt;
        AimAtAngle(true, true, m_TargetAngle);
        break;
    default:
        break;
    }
}

void CommandableTurret::TurnToAngle(float angle)
{
    m_AimMode = kTurnToAngle;
    m_TargetAngle = std::fmod(angle < 0 ? angle + 360 : angle, 360.0f);
}

void CommandableTurret::StartSpin(float rate)
{
    m_AimMode = kSpin;
    float a = Vector3::Angle(m_FrontDirection, m_AimDirection);
    if (m_AimDirection.x > 0)
        a = 360 - a;
    m_TargetAngle = a;
    m_SpinRate = rate;
}

bool CommandableTurret::PortDirection(int32_t gunPort, float turn, Vector3& direction)
{
    if (gunPort < 0 || gunPort >= m_GunPortCount || !m_GunPortDirections ||
        gunPort >= m_GunPortDirections->GetLength()) {
        VorlaEngine::Debug::LogWarning(
            tarnic_string_new("CommandableTurret: a fire command names a gun port the turret does not have; ignored"),
            get_gameObject());
        return false;
    }
    direction = m_GunPortDirections[gunPort];
    if (turn != 0 || AlwaysTurns())
        direction = PatternFire::Turned(turn, direction);
    return true;
}

void CommandableTurret::FireOneAt(int32_t gunPort, int32_t row, float speed, float advance, float turn)
{
    Vector3 d;
    if (PortDirection(gunPort, turn, d))
        ShotUtil::FireOne(m_Enemy, row, m_GunPortScreenPositions[gunPort], d, nullptr, speed, 0, advance);
}

void CommandableTurret::FireFanAt(int32_t gunPort, int32_t row, int32_t count, float speed, float step, float advance,
                                  float turn)
{
    Vector3 d;
    if (PortDirection(gunPort, turn, d))
        ShotUtil::FireFan(m_Enemy, row, m_GunPortScreenPositions[gunPort], d, count, nullptr, speed, 0, step, advance);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::CommandableTurret, "Game.InGame", "CommandableTurret", [](TarnicClassBuilder& b) {
    using Game::InGame::CommandableTurret;
    b.Field("aimMode", &CommandableTurret::m_AimMode);
    b.Field("targetAngle", &CommandableTurret::m_TargetAngle);
    b.Field("spinRate", &CommandableTurret::m_SpinRate);
    TARNIC_METHOD(b, CommandableTurret, TrackPlayer);
    TARNIC_METHOD(b, CommandableTurret, HoldAim);
    TARNIC_METHOD(b, CommandableTurret, TurnToAngle);
    TARNIC_METHOD(b, CommandableTurret, StartSpin);
    TARNIC_METHOD(b, CommandableTurret, FireOneAt);
    TARNIC_METHOD(b, CommandableTurret, FireFanAt);
})
