// The homing ribbon launched among enemies of the hub's enemy pool (plain targets: a parts
// enemy with one part), the enemies and the ribbon ticked every frame of the player loop at
// the fixed step: its retargeting, its straight flight without enemies, the turn axis at 0
// and 180 degrees, and its stop at the field's edge.
#include <cmath>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/projectiles/MeshActor.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace MeshActorTests {

// A target: one hittable part, never leaving, doing nothing.
class Target final : public Game::InGame::PartsEnemy
{
    TARNIC_CLASS_WITH_CTORS(Target, Game::InGame::PartsEnemy)
public:
    Target() = default;
    void OnInit() override
    {
        SetupParts();
        CorePart = Parts[0];
    }
    void OnRelease() override {}
    void OnActivate(int32_t) override
    {
        Reset();
        SetHitPoints(10);
        CorePart->Begin();
        CorePart->EnableCollision(true, 1.0f);
        SetFlag(kKeepOnScreen);
    }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float dt) override { return UpdateParts(dt); }
};

} // namespace MeshActorTests

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})
TARNIC_DEFINE_CLASS(MeshActorTests::Target, "GameTests", "MeshActorTarget",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<MeshActorTests::Target>(b); })

namespace {

using namespace Game::InGame;
using MeshActorTests::Target;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class Ribbon : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        MakeTargets();
        Ref<GameObject> object = Object("Ribbon", nullptr);
        object->AddComponent<VorlaEngine::MeshFilter>();
        m_Ribbon = object->AddComponent<MeshActor>();
        m_Ribbon->Init(Game::ObjectId());
        m_Ribbon->Activate(0, 0, 0, 0);
        PatternTests::g_FrameHook = [this](float dt) {
            m_Enemies->TickAll(dt);
            // The ribbon ticks from its launch on (before it, it has no ribbon to live for).
            if (m_Launched && m_Ribbon->IsActive() && !m_Ribbon->Tick(0, dt))
                m_Ribbon->Deactivate();
        };
    }
    void TearDown() override
    {
        PatternTests::g_FrameHook = nullptr;
        m_Ribbon->OnRelease();
        m_Ribbon = nullptr;
        StageEnemyTest::TearDown();
    }
    // The hub's enemy pool: three targets (enemy -> part with a hit box).
    void MakeTargets()
    {
        Ref<GameObject> prefab = Object("Target", nullptr);
        Ref<GameObject> part = Object("Part", prefab);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<EnemyPart>();
        Ref<Game::HitBoxSet> boxes = part->AddComponent<Game::HitBoxSet>();
        boxes->m_HitBoxes = Array<Game::HitBox>::New(1);
        boxes->m_HitBoxes[0] = Game::HitBox{0, 20, VorlaEngine::Vector2(0, 0), Vector3(0, 0, 0), 0};
        prefab->AddComponent<Target>();
        prefab->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("target"), prefab, 3);
        m_Enemies = TarnicNew<EnemyPool>();
        m_Enemies->Create(EnemyPool::kKind, definition);
        Statics().enemyPool = m_Enemies;
    }
    Ref<Target> Enemy(Vector3 at)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, at.x, at.y, at.z));
        return Ref<Target>(static_cast<Target*>(actor.Get()));
    }
    void Launch(Game::ObjectId target, int32_t damage, Vector3 from, Vector3 heading)
    {
        m_Ribbon->Launch(m_Ribbon, target, damage, from, heading);
        m_Launched = true;
    }
    Ref<MeshActor> m_Ribbon;
    bool m_Launched = false;
};

void ExpectNear(Vector3 expected, Vector3 actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

TEST_F(Ribbon, LaunchedItCarriesAShotColliderAndADeadTargetGivesWayToTheNearestNextFrame)
{
    Ref<Target> locked = Enemy(Vector3(0, 2, 0));
    Ref<Target> other = Enemy(Vector3(1, -2, 0));
    Run(1);
    Launch(locked->m_Id, 7, Vector3(0, -300, 0), Vector3(0, 1, 0));
    ASSERT_TRUE(m_Ribbon->collider);
    EXPECT_EQ(MeshActor::kShotGroup, m_Ribbon->collider->m_Group);
    EXPECT_FALSE(m_Ribbon->get_IsHostile());
    EXPECT_EQ(7, m_Ribbon->get_ContactDamage());
    Run(1);
    EXPECT_EQ(locked->m_Id, m_Ribbon->targetId);
    locked->Kill();
    Run(1);
    EXPECT_EQ(other->m_Id, m_Ribbon->targetId) << "the nearest living enemy";
    ExpectNear(m_Ribbon->position, m_Ribbon->collider->m_Centre, 1e-4f, "the collider follows the head");
}

TEST_F(Ribbon, WithoutEnemiesItFliesStraightAtTwoThousandPixelsASecond)
{
    const Vector3 heading = Vector3(3, 4, 0).get_normalized();
    Launch(Game::ObjectId(), 1, Vector3(0, 0, 0), heading);
    Run(1);
    const Vector3 first = m_Ribbon->position;
    Run(1);
    ExpectNear(heading, m_Ribbon->direction, 1e-5f, "heading");
    const Vector3 step = m_Ribbon->position - first;
    ExpectNear(heading * step.get_magnitude(), step, 1e-3f, "along the heading");
    EXPECT_NEAR(2000 * PatternTests::kStep, step.get_magnitude(), 0.5f) << "2000 pixels a second";
    EXPECT_TRUE(m_Ribbon->IsActive());
}

TEST_F(Ribbon, AtZeroOrHalfATurnItTurnsAboutTheScreenAxis)
{
    Ref<Target> target = Enemy(Vector3(0, 0, 0));
    Run(1);
    const Vector3 at = target->get_CorePart()->GetPosition();
    struct Case
    {
        Vector3 start;
        Vector3 heading;
        float turned; // degrees about (0, 0, 1) after one frame
    };
    for (const Case& c : {Case{at + Vector3(-200, 0, 0), Vector3(1, 0, 0), 0},
                          Case{at + Vector3(-200, 0, 0), Vector3(-1, 0, 0), 1080 * 0.016667f}}) {
        m_Ribbon->Reset();
        Launch(target->m_Id, 1, c.start, c.heading);
        m_Ribbon->OnUpdate(0, 0.016667f);
        const Vector3 expected = VorlaEngine::Quaternion::AngleAxis(c.turned, Vector3(0, 0, 1)) * c.heading;
        EXPECT_FALSE(std::isnan(m_Ribbon->direction.x));
        ExpectNear(expected, m_Ribbon->direction, 1e-4f, "turned");
    }
}

TEST_F(Ribbon, LeavingTheFieldStopsTheHeadWhereItIsColliderIncluded)
{
    Launch(Game::ObjectId(), 1, Vector3(460, 0, 0), Vector3(1, 0, 0));
    Run(1);
    const Vector3 out = m_Ribbon->position;
    EXPECT_GT(out.x, MeshActor::kFieldX);
    EXPECT_TRUE(m_Ribbon->IsOutOfField());
    Run(3);
    EXPECT_EQ(out, m_Ribbon->position);
    EXPECT_FLOAT_EQ(0, m_Ribbon->homingTime);
    ASSERT_TRUE(m_Ribbon->collider);
    EXPECT_EQ(out, m_Ribbon->collider->m_Centre);
    // Stop releases the collider; the ribbon then finishes by itself.
    m_Ribbon->Stop();
    EXPECT_FALSE(m_Ribbon->collider);
    int frames = 0;
    while (m_Ribbon->IsActive() && frames < 120) {
        Run(1);
        ++frames;
    }
    EXPECT_FALSE(m_Ribbon->IsActive());
}

} // namespace
