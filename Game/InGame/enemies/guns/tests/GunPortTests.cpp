// The gun-port turret and its fire patterns on a fixture body taken from a stored enemy-pool
// definition, the turret ticked every frame of the player loop at the fixed step, firing
// fixture projectiles from the hub's bullet pool: starting rules, the port's spread, rings,
// shot and volley counts, silent owners, the glider's last turn, and the turret's aim modes.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Game/InGame/enemies/guns/GunPortSet.h"
#include "Game/InGame/enemies/guns/GunPortTurret.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace GunTests {

// A parts enemy with the body queries of a turret's carrier.
class TurretBody final : public Game::InGame::PartsEnemy, public virtual Game::InGame::ITurretBody
{
    TARNIC_CLASS(TurretBody, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    int32_t GetStateBits() override { return m_StateBits; }
    int32_t GetDirectionIndex() override { return m_Index; }
    float GetDirectionAngle() override { return m_Angle; }

    int32_t m_StateBits;
    int32_t m_Index;
    float m_Angle;
};

// Stands in for the enemy part that owns the turret.
class TurretPart final : public System::Object, public virtual Game::InGame::IEnemyBehaviourOwner
{
    TARNIC_CLASS(TurretPart, System::Object)

public:
    Ref<Game::Actor> GetEnemy() override { return m_Enemy; }
    Ref<VorlaEngine::Camera> GetScreenCamera() override { return m_Camera; }
    bool HasState(int32_t) override { return false; }

    Ref<Game::Actor> m_Enemy;
    Ref<VorlaEngine::Camera> m_Camera;
};

} // namespace GunTests

// The shooters' fixture classes, registered in this program too.
TARNIC_DEFINE_CLASS(ShooterTests::FixtureProjectile, "GameTests", "FixtureProjectile", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IBulletStart);
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IShotStart);
})
TARNIC_DEFINE_CLASS(ShooterTests::FrameHookDriver, "GameTests", "FrameHookDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ShooterTests::FrameHookDriver, Update); })
TARNIC_DEFINE_CLASS(GunTests::TurretBody, "GameTests", "TurretBody", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GunTests::TurretBody, Game::InGame::ITurretBody);
    TarnicAddConstructor<GunTests::TurretBody>(b);
})
TARNIC_DEFINE_CLASS(GunTests::TurretPart, "GameTests", "TurretPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GunTests::TurretPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using Game::InGame::GUN_PORT;
using Game::InGame::GunPortPattern;
using Game::InGame::GunPortSet;
using Game::InGame::GunPortTurret;
using Game::InGame::InGameSystem;
using Game::InGame::TurretSettings;
using GunTests::TurretBody;
using ShooterTests::g_Starts;
using VorlaEngine::Vector3;

// One bullet a shot, one shot a volley, one volley a burst, unlimited bursts, from port 0.
GunPortPattern Pattern(int32_t type = 1)
{
    GunPortPattern p{};
    p.type = type;
    p.stageMask = 1;
    p.shotsPerVolley = 1;
    p.volleysPerBurst = 1;
    p.bulletsPerFan = 1;
    p.speed = 3;
    return p;
}

class GunPorts : public ShooterTests::ShooterTest
{
protected:
    void SetUp() override
    {
        ShooterTest::SetUp();
        MakePool(64, 0, 16);
        const std::string path = m_Folder / "bodies.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{2}}, TurretBody::StaticClass()));
        m_Paths.push_back(path);
        m_Bodies = TarnicNew<Game::ObjectPool<Game::Actor>>();
        m_Bodies->Create(7, GameTests::ReadPoolDefinitionFile(path));
        Ref<Game::Actor> actor;
        ASSERT_TRUE(m_Bodies->Spawn(0, actor, 0, 0, 0));
        m_Body = Ref<TurretBody>(static_cast<TurretBody*>(actor.Get()));
        m_Body->m_StateBits = 1;
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Turret"));
        object->get_transform()->SetParent(m_Body->get_transform(), false);
        m_Turret = object->AddComponent<GunPortTurret>();
        m_Turret->portGroups = Array<Ref<GUN_PORT>>::New(2);
        m_Turret->portGroups[0] = Port({Vector3(0, 0, 0)});
        m_Turret->portGroups[1] = Port({Vector3(-20, 0, 0), Vector3(0, 0, 0), Vector3(20, 0, 0)});
        m_Part = TarnicNew<GunTests::TurretPart>();
        m_Part->m_Enemy = m_Body;
        m_Part->m_Camera = m_Control->fieldCamera;
        m_Turret->Init(m_Part);
        m_Turret->AimDefault();
        ShooterTests::g_FrameHook = [this](float dt) {
            if (m_Ticking)
                m_Turret->Update(dt);
        };
    }
    void TearDown() override
    {
        ShooterTests::g_FrameHook = nullptr;
        if (m_Body)
            DestroyObjectImmediate(static_cast<::Object*>(ManagedObjectGetNativePtr(m_Body->get_gameObject().Get())));
        m_Body = nullptr;
        m_Turret = nullptr;
        m_Bodies = nullptr;
        ShooterTest::TearDown();
    }
    static Ref<GUN_PORT> Port(std::vector<Vector3> points)
    {
        Ref<GUN_PORT> port = TarnicNew<GUN_PORT>();
        port->points = Array<Vector3>::New(static_cast<int32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            port->points[static_cast<int32_t>(i)] = points[i];
        return port;
    }
    // The turret in fixed mode (aim straight down) with these patterns, begun once.
    void Arm(std::vector<GunPortPattern> patterns, int32_t mode = GunPortTurret::kFixed)
    {
        m_Turret->Setup(TurretSettings{mode, 0, 90, static_cast<int32_t>(patterns.size())}, patterns.data(), 0,
                        static_cast<int32_t>(patterns.size()));
        m_Turret->Begin(0, 0);
        g_Starts.clear();
    }
    GunPortSet& Set(int32_t i) { return *m_Turret->gunPortSets[i]; }
    // The craft in slot 0 seen at that screen point (it stands on the field plane).
    void Craft(Vector3 at)
    {
        if (!m_Craft) {
            Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Craft"));
            m_Roots.push_back(object->GetInstanceID());
            m_Craft = object->AddComponent<Game::InGame::Player>();
            Ref<Game::InGame::PlayerManager> players = TarnicNew<Game::InGame::PlayerManager>();
            players->m_SlotActive[0] = true;
            players->m_CurrentPlayers[0] = m_Craft;
            InGameSystem::GetStatics().playerManager = players;
        }
        m_Craft->m_Position = GameTests::FieldPointSeenAt(m_Control->fieldCamera, at.x, at.y);
    }
    static float Degrees(Vector3 d) { return static_cast<float>(std::atan2(d.x, -d.y) * 180.0 / M_PI); }

    Ref<Game::ObjectPool<Game::Actor>> m_Bodies;
    Ref<TurretBody> m_Body;
    Ref<GunPortTurret> m_Turret;
    Ref<GunTests::TurretPart> m_Part;
    Ref<Game::InGame::Player> m_Craft;
    bool m_Ticking = true;
};

TEST_F(GunPorts, OffTypesAndUnmatchedStageMasksNeverStartAlsoAfterReset)
{
    GunPortPattern off = Pattern(0);
    GunPortPattern unmatched = Pattern(1);
    unmatched.stageMask = 0;
    GunPortPattern other = Pattern(1);
    other.stageMask = 6;
    Arm({off, unmatched, other});
    Run(3);
    m_Turret->AimDefault(); // the reset of a new life
    m_Turret->Begin(0, 0);
    Run(3);
    EXPECT_TRUE(g_Starts.empty());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Set(i).get_IsActive()) << i;
    m_Body->m_StateBits = 2; // the third pattern's state
    m_Turret->Begin(0, 0);
    Run(2);
    EXPECT_EQ(1u, g_Starts.size());
}

TEST_F(GunPorts, ThePortSpreadsItsFansAboutTheAimUnlessTheyCloseACircle)
{
    struct Case
    {
        float pointStep;
        float portStart;
        std::vector<float> angles; // of the three fans, degrees counter-clockwise from down
    };
    for (const Case& c : {Case{20, 20, {-20, 0, 20}}, Case{120, 0, {0, 120, 240}}}) {
        GunPortPattern p = Pattern();
        p.portIndex = 1;
        p.pointStep = c.pointStep;
        Arm({p});
        EXPECT_FLOAT_EQ(c.portStart, Set(0).get_PortStart()) << c.pointStep;
        Run(2);
        ASSERT_EQ(3u, g_Starts.size()) << c.pointStep;
        for (size_t i = 0; i < 3; ++i) {
            const float got = Degrees(g_Starts[i].direction);
            EXPECT_NEAR(0, std::remainder(got - c.angles[i], 360.0f), 0.01f) << c.pointStep << " point " << i;
            EXPECT_NEAR(-20.0f + 20.0f * i, g_Starts[i].position.x, 0.5f) << "spawned at its point";
        }
    }
}

TEST_F(GunPorts, ARingSpacesItsBulletsEvenlyWhateverTheFanStep)
{
    for (float fanStep : {0.0f, 7.0f}) {
        GunPortPattern p = Pattern(3);
        p.bulletsPerFan = 12;
        p.fanStep = fanStep;
        Arm({p});
        Run(2);
        ASSERT_EQ(12u, g_Starts.size());
        for (size_t i = 1; i < g_Starts.size(); ++i)
            EXPECT_NEAR(
                30,
                std::fabs(std::remainder(Degrees(g_Starts[i].direction) - Degrees(g_Starts[i - 1].direction), 360.0f)),
                0.01f)
                << fanStep;
    }
}

TEST_F(GunPorts, ShotsMakeVolleysAndVolleysABurstThatLimitsRestartsUntilReset)
{
    GunPortPattern p = Pattern();
    p.shotsPerVolley = 3;
    p.shotInterval = 2;
    p.volleysPerBurst = 2;
    p.volleyPause = 5;
    p.maxBursts = 1;
    p.speedPerShot = 1;
    Arm({p});
    Run(40);
    ASSERT_EQ(6u, g_Starts.size());
    EXPECT_FALSE(Set(0).get_IsActive());
    EXPECT_EQ(1, Set(0).get_BurstsDone());
    EXPECT_FALSE(m_Turret->get_IsBusy());
    // Speeds grow by shot and restart with each volley; shots 2 frames apart, volleys 5.
    const float speeds[] = {300, 400, 500, 300, 400, 500};
    const int32_t gaps[] = {2, 2, 5, 2, 2};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(speeds[i], g_Starts[i].speed) << i;
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(gaps[i], g_Starts[i + 1].frame - g_Starts[i].frame) << i;

    m_Turret->Begin(0, 0);
    Run(20);
    EXPECT_EQ(6u, g_Starts.size()) << "the maximum of one burst holds";
    m_Turret->AimDefault();
    m_Turret->Begin(0, 0);
    Run(40);
    EXPECT_EQ(12u, g_Starts.size()) << "a reset lets it burst again";
}

TEST_F(GunPorts, ASilencedOwnerSpawnsNothingButCountsItsShots)
{
    GunPortPattern p = Pattern();
    p.shotsPerVolley = 3;
    p.volleysPerBurst = 2;
    Arm({p});
    m_Body->SetFlag(0x4000);
    Run(20);
    EXPECT_TRUE(g_Starts.empty());
    EXPECT_EQ(1, Set(0).get_BurstsDone());
}

TEST_F(GunPorts, AFullPoolSkipsBulletsAndTheCountsRunOn)
{
    GunPortPattern p = Pattern();
    p.bulletsPerFan = 100; // more than the 64 hostile bullets
    p.shotsPerVolley = 2;
    Arm({p});
    Run(10);
    EXPECT_EQ(64u, g_Starts.size());
    EXPECT_EQ(1, Set(0).get_BurstsDone());

    // The largest stored count, growing by shot, stays a count: the pool's bullets, no more.
    p.bulletsPerFan = INT32_MAX;
    p.countPerShot = 5;
    Arm({p});
    Run(10);
    EXPECT_EQ(0u, g_Starts.size()) << "the pool is still full";
    EXPECT_EQ(1, Set(0).get_BurstsDone());
}

TEST_F(GunPorts, BadRecordsSwitchThePatternOffWithOneLine)
{
    struct Case
    {
        const char* what;
        void (*spoil)(GunPortPattern&);
    };
    const Case cases[] = {
        {"type 4", [](GunPortPattern& p) { p.type = 4; }},
        {"row 30", [](GunPortPattern& p) { p.row = 30; }},
        {"port 99", [](GunPortPattern& p) { p.portIndex = 99; }},
        {"a NaN speed", [](GunPortPattern& p) { p.speed = std::nanf(""); }},
        {"an infinite angle", [](GunPortPattern& p) { p.baseAngle = INFINITY; }},
    };
    for (const Case& c : cases) {
        GunPortPattern p = Pattern();
        c.spoil(p);
        LogCapture log;
        Arm({p});
        Run(3);
        EXPECT_TRUE(g_Starts.empty()) << c.what;
        EXPECT_EQ(1, log.Count("GunPortSet: the pattern is off")) << c.what;
    }
    GunPortPattern none = Pattern();
    none.bulletsPerFan = -3;
    Arm({none});
    Run(3);
    EXPECT_TRUE(g_Starts.empty()) << "a fan of fewer than one bullet fires nothing";
}

TEST_F(GunPorts, AGliderWhoseHoldEndsWithoutAPlayerKeepsTheZeroDirectionAndItsSpeed)
{
    GunPortPattern p = Pattern(3);
    p.glideDistance = 50;
    p.glideTime = 10;
    p.holdTime = 5;
    p.acceleration = 2;
    Arm({p});
    Run(2);
    ASSERT_EQ(1u, g_Starts.size());
    Ref<Game::Actor> item;
    ASSERT_TRUE(m_Pool->Spawn(0, item, 0, 0, 0));
    // The mover handed over is the set's: drive it on a real bullet object.
    ASSERT_TRUE(Set(0).mover);
    Ref<Game::InGame::Bullet> bullet = TarnicNew<Game::InGame::Bullet>();
    bullet->m_ScratchFloats = Array<float>::New(8);
    bullet->m_Direction = Vector3(0, -1, 0);
    bullet->m_Speed = 300;
    bullet->m_StartPosition = bullet->m_FieldPosition = Vector3(0, 0, 0);
    struct Step
    {
        float age;
        Vector3 position;
        float speed;
    };
    const float hold = 15 * GunPortSet::kFrame;
    for (const Step& s : {Step{0, Vector3(0, 0, 0), 0}, Step{10 * GunPortSet::kFrame, Vector3(0, -50, 0), 0},
                          Step{hold - 0.001f, Vector3(0, -50, 0), 0}, Step{hold + 0.1f, Vector3(0, -50, 0), 300}}) {
        bullet->m_Age = s.age;
        Set(0).MoveGlider(bullet, GunPortSet::kFrame);
        EXPECT_NEAR(s.position.y, bullet->m_FieldPosition.y, 1e-3f) << s.age;
        EXPECT_FLOAT_EQ(s.speed, bullet->m_Speed) << s.age;
    }
    EXPECT_EQ(Vector3(0, 0, 0), bullet->m_Direction);
    EXPECT_FLOAT_EQ(200, bullet->m_Acceleration);
}

// At the end of its hold a glider heads for the craft's point in the bullets' frame: its screen
// point moved by the view's sideways offset.
TEST_F(GunPorts, AGliderWhoseHoldEndsHeadsForTheCraft)
{
    GunPortPattern p = Pattern(3);
    p.glideDistance = 50;
    p.glideTime = 10;
    p.holdTime = 5;
    Arm({p});
    Run(2);
    ASSERT_TRUE(Set(0).mover);
    struct Case
    {
        Vector3 craft; // screen point
        float viewOffset;
        Vector3 heading;
    };
    for (const Case& c :
         {Case{Vector3(300, -50, 0), 0, Vector3(1, 0, 0)}, Case{Vector3(-200, 100, 0), 0, Vector3(-0.8f, 0.6f, 0)},
          Case{Vector3(0, -450, 0), 0, Vector3(0, -1, 0)}, Case{Vector3(-300, 100, 0), 100, Vector3(-0.8f, 0.6f, 0)},
          Case{Vector3(-100, -450, 0), 100, Vector3(0, -1, 0)}}) {
        m_Control->viewOffset.x = c.viewOffset;
        Craft(c.craft);
        Ref<Game::InGame::Bullet> bullet = TarnicNew<Game::InGame::Bullet>();
        bullet->m_ScratchFloats = Array<float>::New(8);
        bullet->m_Direction = Vector3(0, -1, 0);
        bullet->m_Speed = 300;
        bullet->m_StartPosition = bullet->m_FieldPosition = Vector3(0, 0, 0);
        for (float age : {0.0f, 10 * GunPortSet::kFrame, 15 * GunPortSet::kFrame + 0.001f}) {
            bullet->m_Age = age;
            Set(0).MoveGlider(bullet, GunPortSet::kFrame);
        }
        EXPECT_NEAR(c.heading.x, bullet->m_Direction.x, 1e-3f) << c.craft.x;
        EXPECT_NEAR(c.heading.y, bullet->m_Direction.y, 1e-3f) << c.craft.x;
    }
    m_Control->viewOffset.x = 0;
}

TEST_F(GunPorts, TrackingTurnsAtItsRateAndSnapsOntoThePlayer)
{
    Craft(Vector3(500, 0, 0)); // 90 degrees counter-clockwise of straight down
    m_Turret->barrelOffset = Vector3(0, 0, 0);
    m_Turret->Setup(TurretSettings{GunPortTurret::kFixed, 0, 90, 0}, nullptr, 0, 0);
    m_Turret->settings.mode = GunPortTurret::kTrack;
    float last = Degrees(m_Turret->aimDirection);
    for (int frame = 1; frame <= 10; ++frame) {
        m_Turret->Update(0.1f);
        const float now = Degrees(m_Turret->aimDirection);
        if (frame < 10) {
            EXPECT_NEAR(9, now - last, 0.01f) << frame;
            EXPECT_FALSE(m_Turret->aimReady) << frame;
            const Vector3 sector =
                Game::InGame::DirectionTable::GetStatics().directions16[m_Turret->get_directionIndex()];
            EXPECT_EQ(sector, m_Turret->fireDirection) << frame;
        }
        last = now;
    }
    EXPECT_TRUE(m_Turret->aimReady);
    EXPECT_NEAR(1, m_Turret->fireDirection.x, 1e-4f);
    EXPECT_NEAR(90, last, 0.01f);
}

TEST_F(GunPorts, SpinningAimAndOffsetSectors)
{
    m_Turret->directionSprites = Array<Ref<VorlaEngine::Sprite>>::New(16);
    m_Turret->get_gameObject()->AddComponent<VorlaEngine::SpriteRenderer>();
    m_Turret->Init(m_Part);
    m_Ticking = false;
    m_Turret->Setup(TurretSettings{GunPortTurret::kSpin, 0, 45, 0}, nullptr, 0, 0);
    for (int i = 0; i < 20; ++i)
        m_Turret->Update(0.1f);
    EXPECT_NEAR(1, m_Turret->aimDirection.x, 1e-4f);
    EXPECT_NEAR(0, m_Turret->aimDirection.y, 1e-4f);
    EXPECT_EQ(4, m_Turret->get_directionIndex());

    m_Turret->Setup(TurretSettings{GunPortTurret::kFixed, 22.5f, 0, 0}, nullptr, 0, 0);
    EXPECT_EQ(1, m_Turret->get_directionIndex()) << "the sprite one sector ahead of the aim";
    EXPECT_NEAR(22.5f, Degrees(m_Turret->fireDirection), 1e-3f);

    m_Turret->barrelOffset = Vector3(0, -10, 0);
    m_Turret->Setup(TurretSettings{GunPortTurret::kFixed, 0, 0, 0}, nullptr, 0, 0);
    const Vector3 barrel = m_Turret->rotatedBarrelOffset;
    m_Turret->RotateAimBy(22.5f);
    EXPECT_EQ(1, m_Turret->get_directionIndex());
    EXPECT_NEAR(22.5f, Degrees(m_Turret->fireDirection), 1e-3f);
    EXPECT_EQ(barrel, m_Turret->rotatedBarrelOffset) << "a set's turn leaves the barrel offset";

    m_Turret->Setup(TurretSettings{GunPortTurret::kFixed, -40, 0, 0}, nullptr, 0, 0);
    EXPECT_EQ(15, m_Turret->get_directionIndex()) << "a negative sum wraps";
    for (float offset : {1e19f, -1e19f, std::nanf("")}) {
        m_Turret->Setup(TurretSettings{GunPortTurret::kFixed, offset, 0, 0}, nullptr, 0, 0);
        EXPECT_GE(m_Turret->get_directionIndex(), 0) << offset;
        EXPECT_LT(m_Turret->get_directionIndex(), 16) << offset;
    }
}

TEST_F(GunPorts, BeginWithoutSetsIsBusyOnlyUntilTheNextUpdate)
{
    m_Turret->Setup(TurretSettings{GunPortTurret::kFixed, 0, 0, 0}, nullptr, 0, 0);
    m_Turret->Begin(0, 0);
    EXPECT_TRUE(m_Turret->get_IsBusy());
    Run(1);
    EXPECT_FALSE(m_Turret->get_IsBusy());
    m_Turret->set_enabled(false);
    m_Turret->Begin(0, 0);
    EXPECT_FALSE(m_Turret->get_IsBusy()) << "a disabled turret does not begin";
}

} // namespace
