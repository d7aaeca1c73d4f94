// The player's gun on a craft, fired every frame of the player loop at the fixed step:
// the burst rhythm, suspended bursts, the sound cool-down and the angle list.
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/ShotEmitter.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::ShotEmitter;
using ShooterTests::g_Starts;
using VorlaEngine::Vector3;

class PlayerGun : public ShooterTests::ShooterTest
{
protected:
    Ref<ShotEmitter> MakeGun()
    {
        MakePool(0, 64, 0);
        Ref<VorlaEngine::GameObject> craft = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Craft"));
        m_Roots.push_back(craft->GetInstanceID());
        Ref<Game::InGame::Player> player = craft->AddComponent<Game::InGame::Player>();
        Ref<VorlaEngine::GameObject> gun = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Gun"));
        gun->get_transform()->SetParent(craft->get_transform(), false);
        Ref<VorlaEngine::GameObject> flash = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Flash"));
        m_Roots.push_back(flash->GetInstanceID());
        flash->AddComponent<VorlaEngine::SpriteRenderer>();
        flash->AddComponent<Game::InGame::SpriteFlash>();
        flash->get_transform()->SetParent(gun->get_transform(), false);
        Ref<ShotEmitter> emitter = gun->AddComponent<ShotEmitter>();
        emitter->Setup(player);
        return emitter;
    }
    // Frames on which a shot left, of `frames` frames with the trigger pulled in frame 0.
    std::vector<int32_t> ShotFrames(Ref<ShotEmitter> gun, int frames, double step = ShooterTests::kStep)
    {
        bool pulled = false;
        ShooterTests::g_FrameHook = [&, gun](float dt) {
            if (!pulled) {
                gun->Trigger(dt);
                pulled = true;
            }
            gun->Fire(dt);
            m_SuspendedMax = std::max(m_SuspendedMax, gun->m_ShotsInBurst);
            if (gun->m_SoundCooldownTimer > m_LastCooldown + 1e-6f)
                m_SoundFrames.push_back(ShooterTests::g_Frame);
            m_LastCooldown = gun->m_SoundCooldownTimer;
        };
        for (int i = 0; i < frames; ++i)
            Frame(step);
        std::vector<int32_t> shots;
        for (const ShooterTests::StartRecord& start : g_Starts)
            shots.push_back(start.frame - m_FirstFrame);
        return shots;
    }
    void SetUp() override
    {
        ShooterTest::SetUp();
        m_FirstFrame = ShooterTests::g_Frame;
    }
    int32_t m_FirstFrame = 0;
    int32_t m_SuspendedMax = 0;
    float m_LastCooldown = 0;
    std::vector<int32_t> m_SoundFrames;
};

TEST_F(PlayerGun, BurstsOfFourWithPausesAtTheFixedStep)
{
    // The same rhythm at frames of 1/60 s (the interval a rounding longer than the frame) and
    // at the game's fixed step (the interval two frames exactly): a timer landing on zero
    // waits a frame; the first pause lasts one rapid-fire tick, later ones three.
    Ref<ShotEmitter> gun = MakeGun();
    for (const double step : {ShooterTests::kStep, 1.0 / 60.0}) {
        SCOPED_TRACE(step);
        g_Starts.clear();
        m_SoundFrames.clear();
        m_LastCooldown = 0;
        m_FirstFrame = ShooterTests::g_Frame;
        const std::vector<int32_t> shots = ShotFrames(gun, 60, step);
        EXPECT_EQ((std::vector<int32_t>{0, 3, 6, 9, 15, 18, 21, 24, 36, 39, 42, 45, 57}), shots);
        gun->Stop();
    }
    ASSERT_FALSE(g_Starts.empty());
    EXPECT_EQ(1, g_Starts[0].kind);
    EXPECT_EQ(26, g_Starts[0].row);
    EXPECT_FALSE(g_Starts[0].muzzleFlash);
    EXPECT_TRUE(g_Starts[0].useMuzzleOffset);
    EXPECT_FLOAT_EQ(2000, g_Starts[0].speed);
    EXPECT_NEAR(1, g_Starts[0].direction.y, 1e-6f);
    // The sound at most once per 0.066668 s: never on neighbouring shots 3 frames apart.
    for (size_t i = 1; i < m_SoundFrames.size(); ++i)
        EXPECT_GE(m_SoundFrames[i] - m_SoundFrames[i - 1], 4) << i;
    EXPECT_FALSE(m_SoundFrames.empty());
}

TEST_F(PlayerGun, SuspendedBurstsNeverPauseAndAnglesTurnLaterShots)
{
    Ref<ShotEmitter> gun = MakeGun();
    gun->SetBurstSuspended(true);
    gun->m_FireAngles = Array<float>::New(1);
    gun->m_FireAngles[0] = 90;
    const std::vector<int32_t> shots = ShotFrames(gun, 31);
    ASSERT_EQ(11u, shots.size()) << "every third frame at the fixed step, frames 0 to 30";
    EXPECT_EQ(3, m_SuspendedMax);
    EXPECT_NEAR(1, g_Starts[0].direction.y, 1e-6f) << "the first shot along the gun";
    for (size_t i = 1; i < g_Starts.size(); ++i)
        EXPECT_NEAR(-1, g_Starts[i].direction.x, 1e-6f) << i;
    // Trigger while firing changes nothing; Stop clears the bursts.
    gun->Trigger(0.5f);
    EXPECT_TRUE(gun->get_IsFiring());
    gun->Stop();
    EXPECT_FALSE(gun->get_IsFiring());
    EXPECT_EQ(0, gun->m_ShotsInBurst);
    EXPECT_EQ(0, gun->m_AngleIndex) << "the index stays";
}

} // namespace
