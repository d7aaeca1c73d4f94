// The craft's gun mount updated every frame of the player loop: its ring of children placed by
// spin, radius and tilt, and its shot emitters triggered once when firing starts.
#include <cmath>

#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/player/GunMount.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/ShotEmitter.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::GunMount;
using Game::InGame::ShotEmitter;
using ShooterTests::g_Starts;
using VorlaEngine::Vector3;

class GunMountTest : public ShooterTests::ShooterTest
{
protected:
    // A mount on a craft with `children` children, each a gun with its flash.
    Ref<GunMount> MakeMount(int children, float radius, float tilt, float spin, float wobble)
    {
        MakePool(0, 64, 0);
        Ref<VorlaEngine::GameObject> craft = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Craft"));
        m_Roots.push_back(craft->GetInstanceID());
        Ref<Game::InGame::Player> player = craft->AddComponent<Game::InGame::Player>();
        Ref<VorlaEngine::GameObject> node = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Mount"));
        node->get_transform()->SetParent(craft->get_transform(), false);
        for (int i = 0; i < children; ++i) {
            Ref<VorlaEngine::GameObject> gun = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Gun"));
            gun->get_transform()->SetParent(node->get_transform(), false);
            Ref<VorlaEngine::GameObject> flash = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Flash"));
            m_Roots.push_back(flash->GetInstanceID());
            flash->AddComponent<VorlaEngine::SpriteRenderer>();
            flash->AddComponent<Game::InGame::SpriteFlash>();
            flash->get_transform()->SetParent(gun->get_transform(), false);
            gun->AddComponent<ShotEmitter>();
        }
        Ref<GunMount> mount = node->AddComponent<GunMount>();
        mount->radius = radius;
        mount->tilt = tilt;
        mount->spinSpeed = spin;
        mount->wobble = wobble;
        mount->Setup(player);
        ShooterTests::g_FrameHook = [mount](float dt) { mount->Update(dt); };
        return mount;
    }
    static float AngleOf(Vector3 p) { return std::atan2(-p.x, p.y) * 57.29578f; }
};

TEST_F(GunMountTest, RingPlacement)
{
    struct Case
    {
        const char* name;
        int children;
        float tilt, spin;
        double seconds; // of play after setup
    };
    const Case cases[] = {
        {"three still children, flat", 3, 0, 0, 0.5},
        {"four still children, tilted", 4, 20, 0, 0.5},
        {"one child spinning", 1, 0, 90, 0.5},
        {"three children spinning and tilted", 3, 20, 180, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<GunMount> mount = MakeMount(c.children, 30, c.tilt, c.spin, 0);
        ASSERT_EQ(c.children, mount->emitterCount);
        const int frames = static_cast<int>(std::lround(c.seconds / ShooterTests::kStep));
        for (int i = 0; i < frames; ++i)
            Frame(ShooterTests::kStep);
        EXPECT_NEAR(std::fmod(c.spin * frames * ShooterTests::kStep, 360.0), mount->ringAngle, 0.05);
        for (int i = 0; i < c.children; ++i) {
            const Vector3 p = mount->children[i]->get_localPosition();
            const float e = 360.0f * i / c.children + mount->ringAngle;
            EXPECT_NEAR(30, std::sqrt(p.x * p.x + p.y * p.y), 1e-3f) << i;
            EXPECT_NEAR(0, std::remainder(AngleOf(p) - e, 360.0f), 1e-2f) << i;
            EXPECT_NEAR(30 * std::tan(c.tilt * std::cos(e * 0.017453292f) * 0.017453292f), p.z, 1e-3f) << i;
        }
        ShooterTests::g_FrameHook = nullptr;
    }
}

TEST_F(GunMountTest, FiringStartsOnceAndAFrozenRingStillFires)
{
    Ref<GunMount> mount = MakeMount(3, 30, 20, 180, 0);
    Frame(ShooterTests::kStep);
    mount->ringAngle = 45;
    mount->SetFiring(1);
    EXPECT_EQ(0.0f, mount->ringAngle);
    mount->ringAngle = 30;
    mount->SetFiring(1);
    EXPECT_EQ(30.0f, mount->ringAngle) << "the second start changes nothing";
    EXPECT_EQ(4, mount->mode);
    g_Starts.clear();
    Frame(ShooterTests::kStep);
    EXPECT_EQ(1, mount->mode);
    EXPECT_EQ(3u, g_Starts.size()) << "each emitter fired once";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(mount->emitters[i]->get_IsFiring()) << i;

    // Frozen: the placement stays while the emitters are still fired each frame.
    mount->SetFiring(2);
    Frame(ShooterTests::kStep);
    EXPECT_EQ(2, mount->mode);
    const Vector3 placed = mount->children[1]->get_localPosition();
    const float angle = mount->ringAngle;
    for (int i = 0; i < 3; ++i)
        mount->emitters[i]->Trigger(ShooterTests::kStep);
    g_Starts.clear();
    for (int i = 0; i < 10; ++i)
        Frame(ShooterTests::kStep);
    EXPECT_EQ(angle, mount->ringAngle);
    EXPECT_EQ(0.0f, (mount->children[1]->get_localPosition() - placed).get_magnitude());
    EXPECT_FALSE(g_Starts.empty());

    // Stopping: mode 4, then spinning again without triggering.
    mount->SetFiring(0);
    g_Starts.clear();
    Frame(ShooterTests::kStep);
    EXPECT_EQ(0, mount->mode);
    Frame(ShooterTests::kStep);
    EXPECT_TRUE(g_Starts.empty());
    EXPECT_NE(0.0f, mount->ringAngle);
    ShooterTests::g_FrameHook = nullptr;
}

TEST_F(GunMountTest, AMountWithoutAnActiveEmitterLogsItsNameOnceAndStaysStill)
{
    LogCapture log;
    Ref<GunMount> mount = MakeMount(0, 30, 20, 180, 0);
    EXPECT_EQ(1, log.Count("GunMount: no active shot emitter under Mount"));
    mount->SetFiring(1);
    for (int i = 0; i < 5; ++i)
        Frame(ShooterTests::kStep);
    EXPECT_EQ(1u, log.Problems().size()) << "nothing more each frame";
    EXPECT_EQ(0.0f, mount->ringAngle);
    ShooterTests::g_FrameHook = nullptr;
}

} // namespace
