// The shot helpers through the hub's bullet pool: fan geometry and order, the pool running
// out, refused starts, and what is handed to the projectile.
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(ShooterTests::FixtureProjectile, "GameTests", "FixtureProjectile", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IBulletStart);
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IShotStart);
})
TARNIC_DEFINE_CLASS(ShooterTests::FrameHookDriver, "GameTests", "FrameHookDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ShooterTests::FrameHookDriver, Update); })

namespace {

using Game::InGame::ShotUtil;
using ShooterTests::g_Starts;
using VorlaEngine::Vector3;

using ShotHelpers = ShooterTests::ShooterTest;

TEST_F(ShotHelpers, FansTurnClockwiseFromTheFirstCounterClockwiseDirection)
{
    MakePool(16, 0, 0);
    Vector3 position(10, 20, 0);
    Vector3 down(0, -1, 0);
    struct Case
    {
        int32_t count;
        float step;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {1, 15, {0}},
        {1, 170, {0}},
        {5, 15, {-30, -15, 0, 15, 30}},
        {2, 90, {-45, 45}},
    };
    for (const Case& c : cases) {
        g_Starts.clear();
        EXPECT_TRUE(ShotUtil::FireFan(nullptr, 3, position, down, c.count, nullptr, 400, 5, c.step, 0.01f));
        ASSERT_EQ(c.angles.size(), g_Starts.size()) << c.count << " x " << c.step;
        for (size_t i = 0; i < g_Starts.size(); ++i) {
            EXPECT_NEAR(c.angles[i], ClockwiseDegrees(down, g_Starts[i].direction), 1e-3f) << c.count << " #" << i;
            EXPECT_EQ(0, g_Starts[i].kind);
            EXPECT_EQ(3, g_Starts[i].row);
            EXPECT_TRUE(g_Starts[i].muzzleFlash && g_Starts[i].useMuzzleOffset);
            EXPECT_FLOAT_EQ(400, g_Starts[i].speed);
            EXPECT_FLOAT_EQ(5, g_Starts[i].acceleration);
            EXPECT_FLOAT_EQ(0.01f, g_Starts[i].advance);
            EXPECT_FLOAT_EQ(10, g_Starts[i].position.x);
            EXPECT_FLOAT_EQ(20, g_Starts[i].position.y);
        }
        m_Pool->DeactivateAll();
    }
    // Clockwise on screen: the first of two 90 degrees apart to the right of down, the second to the left.
    g_Starts.clear();
    ShotUtil::FireFan(nullptr, 0, position, down, 2, nullptr, 1, 0, 90, 0);
    ASSERT_EQ(2u, g_Starts.size());
    EXPECT_NEAR(std::sqrt(0.5f), g_Starts[0].direction.x, 1e-5f);
    EXPECT_NEAR(-std::sqrt(0.5f), g_Starts[1].direction.x, 1e-5f);
}

TEST_F(ShotHelpers, AnExhaustedPoolEndsTheFanAndNothingFiredIsFalse)
{
    MakePool(2, 0, 0);
    Vector3 position(0, 0, 0);
    Vector3 down(0, -1, 0);
    EXPECT_FALSE(ShotUtil::FireFan(nullptr, 0, position, down, 0, nullptr, 1, 0, 15, 0));
    EXPECT_TRUE(g_Starts.empty());

    EXPECT_TRUE(ShotUtil::FireFan(nullptr, 0, position, down, 5, nullptr, 1, 0, 15, 0));
    ASSERT_EQ(2u, g_Starts.size()) << "the first two directions";
    EXPECT_NEAR(-30, ClockwiseDegrees(down, g_Starts[0].direction), 1e-3f);
    EXPECT_NEAR(-15, ClockwiseDegrees(down, g_Starts[1].direction), 1e-3f);
    EXPECT_FALSE(ShotUtil::FireOne(nullptr, 0, position, down, nullptr, 1, 0, 0));
    EXPECT_FALSE(ShotUtil::FireFan(nullptr, 0, position, down, 3, nullptr, 1, 0, 15, 0));

    // Refused starts: the pool gives bullets, none starts.
    m_Pool->DeactivateAll();
    g_Starts.clear();
    ShooterTests::g_Accept = false;
    EXPECT_FALSE(ShotUtil::FireFan(nullptr, 0, position, down, 2, nullptr, 1, 0, 15, 0));
    EXPECT_FALSE(ShotUtil::FireOne(nullptr, 0, position, down, nullptr, 1, 0, 0));
    EXPECT_TRUE(g_Starts.empty());

    // Without a pool nothing fires and nothing fails.
    Game::InGame::InGameSystem::GetStatics().projectilePool = nullptr;
    ShooterTests::g_Accept = true;
    EXPECT_FALSE(ShotUtil::FireOne(nullptr, 0, position, down, nullptr, 1, 0, 0));
}

TEST_F(ShotHelpers, SpecialProjectilesComeFromTheirOwnRow)
{
    MakePool(4, 0, 3);
    Vector3 position(0, 0, 0);
    Vector3 down(0, -1, 0);
    EXPECT_TRUE(ShotUtil::FireSpecialFan(nullptr, 7, position, down, 5, nullptr, 100, 0, 10, 0));
    ASSERT_EQ(3u, g_Starts.size());
    for (const ShooterTests::StartRecord& start : g_Starts) {
        EXPECT_EQ(4, start.kind);
        EXPECT_EQ(7, start.row);
    }
    EXPECT_NEAR(-20, ClockwiseDegrees(down, g_Starts[0].direction), 1e-3f);
    EXPECT_FALSE(ShotUtil::FireSpecial(nullptr, 7, position, down, nullptr, 100, 0, 0)) << "row 4 is empty";
    m_Pool->DeactivateAll();
    g_Starts.clear();
    EXPECT_TRUE(ShotUtil::FireSpecial(nullptr, 7, position, down, nullptr, 100, 0, 0));
    ASSERT_EQ(1u, g_Starts.size());
    ShooterTests::g_Accept = false;
    EXPECT_FALSE(ShotUtil::FireSpecialFan(nullptr, 7, position, down, 2, nullptr, 100, 0, 10, 0));
}

} // namespace
