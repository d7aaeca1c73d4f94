// The commandable turrets and the rotating cross on a type A enemy from the hub's enemy pool
// (which begins them through the behaviour interface as it is placed), ticked by the player
// loop at the fixed step: the turrets' aim modes and fire commands, the cross's turning aim.
#include <algorithm>
#include <cmath>

#include "Game/InGame/enemies/behaviours/EnemyBehaviour053.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/guns/EnemyBehaviour036.h"
#include "Game/InGame/enemies/guns/EnemyBehaviour037.h"
#include "Runtime/testing/LogCapture.h"

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using VorlaEngine::Vector3;

class TurretAndCross : public FireIntervalTests::FireIntervalTest
{
};

TEST_F(TurretAndCross, TurnToAngleWrapsItsGoalAndReportsDoneOnlyOnceThere)
{
    MakePool(100, 8);
    Ref<EnemyBehaviour036> turret = SpawnEnemy<EnemyBehaviour036>([](EnemyBehaviour036&) {});
    Run(1);
    EXPECT_EQ(CommandableTurret::kFollowBody, turret->m_AimMode);
    turret->TurnToAngle(-90);
    EXPECT_EQ(270, turret->m_TargetAngle);
    turret->TurnToAngle(450);
    EXPECT_EQ(90, turret->m_TargetAngle);
    EXPECT_FALSE(turret->IsTurnDone());
    Vector3 last = turret->m_GunPortDirections[0];
    float lastStep = 0;
    int frames = 0;
    for (; frames < 600 && !turret->IsTurnDone(); ++frames) {
        Run(1);
        lastStep = std::fabs(ClockwiseDegrees(last, turret->m_GunPortDirections[0]));
        last = turret->m_GunPortDirections[0];
    }
    ASSERT_TRUE(turret->IsTurnDone());
    EXPECT_GT(frames, 10) << "a smooth turn, not a jump";
    EXPECT_LT(lastStep, 1e-3f) << "done only once the rest of the turn is negligible";
    // The turned aim is the one a direct aim at 90 gives.
    const Vector3 turned = turret->m_GunPortDirections[0];
    turret->AimAtAngle(true, true, 90);
    EXPECT_NEAR(0, ClockwiseDegrees(turned, turret->m_GunPortDirections[0]), 1e-2f);
}

TEST_F(TurretAndCross, FireCommandsShootFromTheNamedPortAndIgnoreAPortItLacks)
{
    MakePool(100, 8);
    Ref<EnemyBehaviour036> turret = SpawnEnemy<EnemyBehaviour036>([](EnemyBehaviour036&) {});
    Ref<EnemyBehaviour037> slow = SpawnEnemy<EnemyBehaviour037>([](EnemyBehaviour037&) {});
    Run(1);
    EXPECT_NEAR(0.6f, slow->m_TurnSmoothTime, 1e-6f);
    m_Fired.clear();
    m_Seen.assign(2, std::vector<uint64_t>());
    PatternTests::g_FrameHook = [this](float dt) {
        Step(dt);
        Note();
    };
    LogCapture log;
    turret->FireFanAt(0, 5, 3, 200, 20, 0, 30);
    turret->FireSpecialAt(0, 150, 0, 0);
    turret->FireOneAt(1, 5, 200, 0, 0);
    turret->FireSpecialFanAt(-1, 3, 150, 10, 0, 0);
    Run(1);
    EXPECT_TRUE(log.Contains("gun port the turret does not have"));
    const std::vector<Seen> fan = Born(0, 1 << 30, [](const Seen& s) { return s.row == 5; });
    ASSERT_EQ(3u, fan.size());
    Vector3 mean(0, 0, 0);
    for (const Seen& s : fan)
        mean = mean + s.direction;
    EXPECT_NEAR(30, ClockwiseDegrees(turret->m_GunPortDirections[0], Vector3::Normalize(mean)), 1e-2f);
    EXPECT_EQ(1u, Of(true).size()) << "the special shot only";
}

TEST_F(TurretAndCross, CrossTurnsTwoDegreesAVolleyEitherWayAndFiresFourAtRightAngles)
{
    MakePool(400, 0);
    for (const bool positive : {true, false}) {
        Ref<EnemyBehaviour053> cross = SpawnEnemy<EnemyBehaviour053>([](EnemyBehaviour053&) {});
        EXPECT_TRUE(cross->get_IsBusy()) << "begun by the enemy as it is placed";
        Run(1);
        cross->AimAtAngle(false, true, 0);
        const Vector3 zero = cross->m_GunPortDirections[0];
        cross->AimAtAngle(false, true, 10);
        const float sense = ClockwiseDegrees(zero, cross->m_GunPortDirections[0]) > 0 ? 1.0f : -1.0f;
        cross->Setup(positive, 0);
        cross->Begin(0, 0);
        const size_t from = m_Live.size();
        Run(50);
        std::vector<int> frames;
        for (size_t i = from; i < m_Live.size(); ++i)
            if (frames.empty() || frames.back() != m_Live[i].born)
                frames.push_back(m_Live[i].born);
        ASSERT_GE(frames.size(), 4u) << positive;
        for (size_t k = 0; k < 4; ++k) {
            std::vector<Seen> volley = Born(frames[k], frames[k] + 1);
            ASSERT_EQ(4u, volley.size()) << positive << k;
            const float aim = (positive ? 1 : -1) * 2.0000398f * (k + 1);
            std::vector<float> angles;
            for (const Seen& s : volley)
                angles.push_back(sense * ClockwiseDegrees(zero, s.direction) - aim);
            std::sort(angles.begin(), angles.end());
            const float expected[4] = {-135, -45, 45, 135};
            for (size_t j = 0; j < 4; ++j)
                EXPECT_NEAR(expected[j], angles[j], 1e-2f) << positive << " volley " << k;
        }
        EXPECT_NEAR((positive ? 1 : -1) * 2.0000398f * frames.size(), cross->m_Angle, 1e-3f) << positive;
        Clear();
    }
}

} // namespace
