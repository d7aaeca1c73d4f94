// The behaviour base with a fixture part and a fixture pattern (a countdown ticker firing
// one bullet per volley), ticked by the player loop at the fixed step: fan steps, aiming,
// smooth turning, volleys due within one frame, and a disabled owner.
#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace ShooterTests {

// Stands in for the enemy part: its enemy, the field camera and its state bits.
class FixturePart final : public System::Object, public virtual Game::InGame::IEnemyBehaviourOwner
{
    TARNIC_CLASS(FixturePart, System::Object)

public:
    Ref<Game::Actor> GetEnemy() override { return m_Enemy; }
    Ref<VorlaEngine::Camera> GetScreenCamera() override { return m_Camera; }
    bool HasState(int32_t mask) override { return (m_State & mask) != 0; }

    Ref<Game::Actor> m_Enemy;
    Ref<VorlaEngine::Camera> m_Camera;
    int32_t m_State;
};

// A countdown ticker of 0.0333 s firing one bullet from gun port 0 per volley, three volleys.
class FixturePattern final : public Game::InGame::EnemyBehaviour
{
    TARNIC_CLASS(FixturePattern, Game::InGame::EnemyBehaviour)

public:
    void Begin(float elapsed, float delay) override
    {
        if (IsOwnerDisabled())
            return;
        m_Busy = true;
        m_Volleys = 0;
        m_Ticker.Set(Game::InGame::IntervalTicker::kCountdown, 0.0333f);
        m_Ticker.timer = delay;
        if (elapsed > 1e-5f)
            Update(elapsed);
    }
    void Stop() override { m_Busy = false; }
    void Update(float dt) override
    {
        m_Ticker.Tick(dt, m_Busy, [this](float advance) { FireVolley(advance); });
    }
    void FireVolley(float advance)
    {
        if (CanFire())
            Game::InGame::ShotUtil::FireOne(m_Enemy, 1, m_GunPortScreenPositions[0], m_GunPortDirections[0], nullptr,
                                            300, 0, advance);
        if (++m_Volleys >= 3)
            m_Busy = false;
    }

    Game::InGame::IntervalTicker m_Ticker;
    int32_t m_Volleys;
};

} // namespace ShooterTests

TARNIC_DEFINE_CLASS(ShooterTests::FixturePart, "GameTests", "FixturePart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ShooterTests::FixturePart, Game::InGame::IEnemyBehaviourOwner);
})
TARNIC_DEFINE_CLASS(ShooterTests::FixturePattern, "GameTests", "FixturePattern",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<ShooterTests::FixturePattern>(b); })

namespace {

using Game::InGame::IntervalTicker;
using ShooterTests::FixturePart;
using ShooterTests::FixturePattern;
using ShooterTests::g_Starts;
using VorlaEngine::Vector3;

class Behaviours : public ShooterTests::ShooterTest
{
protected:
    // enemy -> base -> body -> the pattern's object, the enemy at the origin.
    Ref<FixturePattern> MakePattern(int32_t ports)
    {
        MakePool(16, 0, 0);
        Ref<Game::Actor> enemy;
        EXPECT_TRUE(m_Pool->Spawn(0, enemy, 0, 0, 0));
        Ref<VorlaEngine::GameObject> base = Child("Base", enemy->get_transform());
        Ref<VorlaEngine::GameObject> body = Child("Body", base->get_transform());
        Ref<VorlaEngine::GameObject> own = Child("Pattern", body->get_transform());
        Ref<FixturePattern> pattern = own->AddComponent<FixturePattern>();
        pattern->m_GunPortCount = ports;
        pattern->m_GunPortOffsets = Array<Vector3>::New(ports);
        for (int32_t i = 0; i < ports; ++i)
            pattern->m_GunPortOffsets[i] = Vector3(0.1f * i, 0, 0);
        m_Part = TarnicNew<FixturePart>();
        m_Part->m_Enemy = enemy;
        m_Part->m_Camera = m_Control->fieldCamera;
        pattern->Init(m_Part);
        pattern->AimDefault();
        g_Starts.clear();
        return pattern;
    }
    Ref<VorlaEngine::GameObject> Child(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        object->get_transform()->SetParent(parent, false);
        return object;
    }
    Ref<FixturePart> m_Part;
};

TEST_F(Behaviours, FanStepsCloseARingOrCentreTheFanOnTheAim)
{
    struct Case
    {
        int32_t ports;
        float step;
        float start;
    };
    for (const Case& c : {Case{8, 45, 0}, Case{5, 45, -90}, Case{3, 120, 0}, Case{3, 10, -10}}) {
        Ref<FixturePattern> pattern = MakePattern(c.ports);
        pattern->SetFanStep(c.step);
        EXPECT_FLOAT_EQ(c.start, pattern->m_FanStartAngle) << c.ports << " x " << c.step;
        pattern->AimAtAngle(false, true, 0);
        for (int32_t i = 0; i < c.ports; ++i)
            EXPECT_NEAR(0,
                        std::remainder(c.start + c.step * i -
                                           ClockwiseDegrees(Vector3(0, -1, 0), pattern->m_GunPortDirections[i]),
                                       360.0f),
                        1e-3f);
    }
}

TEST_F(Behaviours, AimingSetsEveryGunPortAndItsScreenPoint)
{
    Ref<FixturePattern> pattern = MakePattern(3);
    m_Control->viewOffset.x = 7;
    pattern->AimAtAngle(false, true, 0);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(0, pattern->m_GunPortDirections[i].x, 1e-6f);
        EXPECT_NEAR(-1, pattern->m_GunPortDirections[i].y, 1e-6f);
        EXPECT_EQ(0, pattern->m_GunPortDirections[i].z);
        const Vector3 screen =
            Game::InGame::InGameControl::WorldToScreen(m_Control->fieldCamera, Vector3(0.1f * i, 0, 0));
        EXPECT_NEAR(screen.x + 7, pattern->m_GunPortScreenPositions[i].x, 1e-3f);
        EXPECT_NEAR(screen.y, pattern->m_GunPortScreenPositions[i].y, 1e-3f);
    }
    // 90 degrees about up turns the aim toward -x: clockwise on screen, to the left.
    pattern->AimAtAngle(true, false, 90);
    EXPECT_NEAR(-1, pattern->m_GunPortDirections[0].x, 1e-5f);
    EXPECT_NEAR(-1, pattern->m_AimDirection.x, 1e-5f);
    pattern->RotateAimBy(false, false, 90);
    EXPECT_NEAR(1, pattern->m_GunPortDirections[0].y, 1e-5f) << "turned on to up the screen";
    // Without a player the last aim is kept.
    pattern->AimAtPlayer(false, true);
    EXPECT_NEAR(1, pattern->m_GunPortDirections[0].y, 1e-5f);
    EXPECT_FALSE(std::isnan(pattern->m_AimDirection.x));
}

TEST_F(Behaviours, TurningTowardAFixedDirectionFallsTowardZero)
{
    Ref<FixturePattern> pattern = MakePattern(1);
    const Vector3 left(-1, 0, 0);
    std::vector<float> remaining;
    ShooterTests::g_FrameHook = [&](float dt) {
        remaining.push_back(pattern->TurnTowardDirection(false, true, dt, left));
    };
    Run(90);
    ASSERT_EQ(90u, remaining.size());
    EXPECT_LT(remaining[0], 90.0f);
    for (size_t i = 1; i < remaining.size(); ++i)
        EXPECT_LE(remaining[i], remaining[i - 1] + 0.05f) << "frame " << i;
    // Critically damped over 0.2 s: past half-way within 0.2 s, within a degree by 1.5 s.
    EXPECT_LT(remaining[12], 45.0f);
    EXPECT_LT(remaining[89], 1.0f);
}

TEST_F(Behaviours, VolleysDueWithinAFrameFireEachWithItsOwnAdvance)
{
    Ref<FixturePattern> pattern = MakePattern(1);
    // Begun 0.05 s into its attack with no delay: two volleys due, at 0 and 0.0333.
    pattern->Begin(0.05f, 0);
    ASSERT_EQ(2u, g_Starts.size());
    EXPECT_NEAR(0.05f, g_Starts[0].advance, 1e-6f);
    EXPECT_NEAR(0.05f - 0.0333f, g_Starts[1].advance, 1e-6f);
    EXPECT_NEAR(2 * 0.0333f - 0.05f, pattern->m_Ticker.timer, 1e-6f);
    EXPECT_TRUE(pattern->get_IsBusy());
    ShooterTests::g_FrameHook = [&](float dt) { pattern->Update(dt); };
    Run(2);
    ASSERT_EQ(3u, g_Starts.size());
    EXPECT_FALSE(pattern->get_IsBusy()) << "three volleys end the attack";

    // A timer landing within 1e-5 of 0 fires once and restarts at the full interval.
    IntervalTicker ticker;
    ticker.Set(IntervalTicker::kCountdown, 0.0333f);
    struct Landing
    {
        float timer;
        float dt;
        int fired;
        float after;
    };
    for (const Landing& c : {Landing{0.016667f, 0.016672f, 1, 0.0333f}, Landing{0.016667f, 0.016660f, 1, 0.0333f},
                             Landing{0.016667f, 0.01f, 0, 0.006667f}}) {
        ticker.timer = c.timer;
        bool busy = true;
        int fired = 0;
        ticker.Tick(c.dt, busy, [&](float) { ++fired; });
        EXPECT_EQ(c.fired, fired) << c.dt;
        EXPECT_NEAR(c.after, ticker.timer, 1e-6f) << c.dt;
    }
    // The other two forms.
    ticker.Set(IntervalTicker::kSingleStep, 0.01f);
    ticker.timer = 0.005f;
    bool busy = true;
    std::vector<float> advances;
    ticker.Tick(0.03f, busy, [&](float a) { advances.push_back(a); });
    ASSERT_EQ(1u, advances.size()) << "one volley a frame";
    EXPECT_NEAR(0.025f, advances[0], 1e-6f);
    EXPECT_NEAR(-0.015f, ticker.timer, 1e-6f) << "the overshoot carries";
    ticker.Set(IntervalTicker::kAccumulator, 0.01f);
    ticker.timer = 0;
    advances.clear();
    ticker.Tick(0.025f, busy, [&](float a) { advances.push_back(a); });
    ASSERT_EQ(2u, advances.size());
    EXPECT_NEAR(0.015f, advances[0], 1e-6f);
    EXPECT_NEAR(0.005f, advances[1], 1e-6f);
}

TEST_F(Behaviours, ADisabledOwnerOrNoGunPortFiresNothing)
{
    Ref<FixturePattern> pattern = MakePattern(1);
    m_Part->m_State = 32;
    pattern->Begin(0.05f, 0);
    EXPECT_FALSE(pattern->get_IsBusy());
    EXPECT_TRUE(g_Starts.empty());

    Ref<FixturePattern> empty = MakePattern(0);
    empty->AimAtAngle(false, true, 30);
    EXPECT_NEAR(-0.5f, empty->m_AimDirection.x, 1e-5f) << "the aim is stored";
    empty->Begin(0.1f, 0);
    EXPECT_TRUE(g_Starts.empty());
    EXPECT_FALSE(empty->get_IsBusy()) << "its volleys still count";
    EXPECT_TRUE(empty->m_NoGunPortReported);
}

// The craft keeps its place in the field plane (y 0, screen up = +z, a tenth of the
// virtual screen); aiming at it goes from the gun's screen point to the craft's screen point,
// both seen through the field camera as the game sets it up.
TEST_F(Behaviours, AimAtPlayerFollowsTheCraftAcrossAndDownTheScreen)
{
    Ref<VorlaEngine::GameObject> view = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Field View"));
    m_Roots.push_back(view->GetInstanceID());
    Ref<VorlaEngine::Camera> camera = view->AddComponent<VorlaEngine::Camera>();
    camera->set_fieldOfView(15);
    camera->set_nearClipPlane(1);
    camera->set_farClipPlane(1000);
    view->get_transform()->set_position(Vector3(0, 431.43881f, 0));
    view->get_transform()->set_rotation(VorlaEngine::Quaternion::AngleAxis(90, Vector3(1, 0, 0)));
    Ref<VorlaEngine::GameObject> craftObject = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Craft"));
    m_Roots.push_back(craftObject->GetInstanceID());
    Ref<Game::InGame::Player> craft = craftObject->AddComponent<Game::InGame::Player>();
    craft->m_CachedGameObject = craftObject;
    craft->m_CachedTransform = craftObject->get_transform();
    Ref<Game::InGame::PlayerManager> players = TarnicNew<Game::InGame::PlayerManager>();
    players->m_SlotActive[0] = true;
    players->m_CurrentPlayers[0] = craft;
    Game::InGame::InGameSystem::GetStatics().playerManager = players;

    struct Case
    {
        Vector3 enemy;    // field point of the enemy
        Vector3 craft;    // field point of the craft
        Vector3 expected; // screen direction of the bullet
    };
    const float down = std::sqrt(150.0f * 150.0f + 280.0f * 280.0f);
    const float far = std::sqrt(250.0f * 250.0f + 480.0f * 480.0f);
    for (const Case& c : {Case{Vector3(0, 0, 0), Vector3(-15, 0, -28), Vector3(-150 / down, -280 / down, 0)},
                          Case{Vector3(10, 0, 20), Vector3(-15, 0, -28), Vector3(-250 / far, -480 / far, 0)},
                          Case{Vector3(0, 0, 20), Vector3(0, 0, -28), Vector3(0, -1, 0)},
                          Case{Vector3(-20, 0, -30), Vector3(10, 0, 10), Vector3(0.6f, 0.8f, 0)}}) {
        Ref<FixturePattern> pattern = MakePattern(1);
        m_Control->fieldCamera = camera;
        m_Part->m_Camera = camera;
        m_Part->m_Enemy->get_transform()->set_position(c.enemy);
        craft->SetPosition(c.craft.x, c.craft.y, c.craft.z);
        pattern->AimAtPlayer(false, true);
        pattern->Begin(0.001f, 0);
        ASSERT_FALSE(g_Starts.empty());
        const Vector3 d = g_Starts[0].direction;
        EXPECT_NEAR(c.expected.x, d.x, 1e-3f) << c.enemy.x << "," << c.enemy.z;
        EXPECT_NEAR(c.expected.y, d.y, 1e-3f) << c.enemy.x << "," << c.enemy.z;
        EXPECT_EQ(0, d.z);
    }
    Game::InGame::InGameSystem::GetStatics().playerManager = nullptr;
}

} // namespace
