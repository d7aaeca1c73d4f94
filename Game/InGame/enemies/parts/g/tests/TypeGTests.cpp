// The escort G from the hub's enemy pool over a prefab (enemy -> core part -> body -> aim gun
// and burst gun, six straight paths along x), started through its pattern interface and
// ticked by the pool every frame of the player loop at the fixed step.
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/g/EnemyBehaviour033.h"
#include "Game/InGame/enemies/parts/g/EnemyBehaviour034.h"
#include "Game/InGame/enemies/parts/g/PartsEnemyTypeG.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

constexpr float kDepth = PartsEnemyTypeG::kGroundDepth;

class TypeG : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        Statics().control->stageRoot = Object("Stage Root", nullptr)->get_transform();
        MakeEnemies<PartsEnemyTypeG>([this](PartsEnemyTypeG&, Ref<GameObject> part) {
            Ref<GameObject> body = Object("Body", part);
            Object("Aim Gun", body)->AddComponent<EnemyBehaviour033>();
            Object("Burst Gun", body)->AddComponent<EnemyBehaviour034>();
            // Path p: 60 units along x from (10 p, 800, 100).
            Ref<GameObject> enemy(part->get_transform()->get_parent()->get_gameObject());
            for (int32_t p = 0; p < PartsEnemyTypeG::kPatternCount; ++p) {
                Ref<MovePath> path = Object("Path", enemy)->AddComponent<MovePath>();
                StageTests::FillStraightPath(*path, 3, 30);
                const Vector3 start(10.0f * p, 800, 100);
                for (int32_t i = 0; i < path->points->GetLength(); ++i)
                    path->points[i].position = path->points[i].position + start;
                for (int32_t i = 0; i < path->samplePositions->GetLength(); ++i)
                    path->samplePositions[i] = path->samplePositions[i] + start;
            }
        });
    }
    // Spawned and started on a pattern, as the group does.
    Ref<PartsEnemyTypeG> Start(int32_t pattern)
    {
        Ref<PartsEnemyTypeG> g = Spawn<PartsEnemyTypeG>();
        IPatternEnemy& started = *g;
        started.StartPattern(g, pattern);
        return g;
    }
};

TEST_F(TypeG, PatternFourArrivesFiresItsBurstGunAtOnceReddensAndExplodesWhenTheGunIsIdle)
{
    Ref<PartsEnemyTypeG> g = Start(4);
    ASSERT_TRUE(g);
    EXPECT_EQ(Vector3(40, 800, 100), g->m_LocalPosition) << "placed on the path start";
    int gliding = 0;
    while (g->Phase == 0 && gliding < 90) {
        Run(1);
        ++gliding;
    }
    // 1 s (60 frames, one more where the frame times sum just short of it): on the end point,
    // no wait, the burst gun started in the same frame.
    EXPECT_GE(gliding, 60);
    EXPECT_LE(gliding, 61);
    EXPECT_EQ(3, g->Phase);
    EXPECT_TRUE(g->BurstGun->get_IsBusy());
    EXPECT_NEAR(100, g->m_LocalPosition.x, 1e-3f);
    EXPECT_NEAR(800 - kDepth, g->m_LocalPosition.y, 1e-3f);
    const VorlaEngine::Color grey = DirectionTable::GetStatics().grey;
    const VorlaEngine::Color flash = DirectionTable::GetStatics().white;
    Ref<VorlaEngine::SpriteRenderer> look = g->CorePart->GetComponent<VorlaEngine::SpriteRenderer>();
    int frames = 0;
    float red = 0;
    while (g->BurstGun->get_IsBusy() && frames < 120) {
        const VorlaEngine::Color c = look->get_color();
        EXPECT_NEAR(VorlaEngine::Color::Lerp(grey, flash, g->StepTime / 1.5f).r, c.r, 1e-3f) << frames;
        EXPECT_GE(c.r, red);
        red = c.r;
        EXPECT_TRUE(g->IsActive());
        Run(1);
        ++frames;
    }
    // Ten volleys 0.083335 s apart: idle after about 0.77 s, the enemy gone in that frame's wake.
    EXPECT_NEAR(46, frames, 2);
    EXPECT_GT(red, 0.7f);
    EXPECT_EQ(0, m_Effects->ActiveCountInRow(PartsEnemyTypeG::kSelfBlast));
    Run(1);
    EXPECT_FALSE(g->IsActive());
    EXPECT_EQ(1, m_Effects->ActiveCountInRow(PartsEnemyTypeG::kSelfBlast)) << "its own blast";
}

TEST_F(TypeG, MovingRightBanksTowardMinusTenAndAtRestBackToLevel)
{
    Ref<PartsEnemyTypeG> g = Start(0);
    // Early in the glide it moves about 2 units a frame along +x.
    Run(15);
    EXPECT_LT(g->Tilt.z, -5);
    EXPECT_GE(g->Tilt.z, -10.001f);
    EXPECT_NEAR(0, g->Tilt.x, 1e-4f) << "no motion along z";
    EXPECT_NEAR(g->Tilt.z, g->CoreTransform->get_localEulerAngles().z - 360, 1e-3f);
    // Held at the end point from 1 s on: the bank smooths back to 0.
    Run(120);
    EXPECT_EQ(1, g->Phase);
    EXPECT_NEAR(0, g->Tilt.z, 0.05f);
}

TEST_F(TypeG, EnterAndFireWithALongFrameLandsOnTheEndAndStartsTheAimGunWithTheOvershootRun)
{
    Ref<PartsEnemyTypeG> g = Start(0);
    EXPECT_TRUE(g->Tick(0, 1.2f));
    EXPECT_EQ(1, g->Phase);
    EXPECT_NEAR(60, g->m_LocalPosition.x, 1e-3f);
    EXPECT_NEAR(800 - kDepth, g->m_LocalPosition.y, 1e-3f);
    EXPECT_TRUE(g->AimGun->get_IsBusy());
    EXPECT_TRUE(g->CorePart->IsCollisionEnabled());
    // Pattern 0 has no delay: started with the 0.2 s overshoot run, its first volley was due
    // 0.016667 s in and 0.183 s of the next 0.75 s interval ran; the part's update then ran
    // the gun through the whole 1.2 s frame once more (a second volley).
    const float interval = 0.75001496f;
    EXPECT_EQ(2, g->AimGun->m_VolleyCount);
    EXPECT_NEAR(interval - (0.2f - 0.016667f) - 1.2f + interval, g->AimGun->m_Timer, 1e-4f);
    // A pattern outside 0-5 changes nothing.
    const Vector3 before = g->m_LocalPosition;
    g->StartPattern(g, 6);
    EXPECT_EQ(before, g->m_LocalPosition);
    EXPECT_EQ(1, g->Steps->get_Count());
}

} // namespace
