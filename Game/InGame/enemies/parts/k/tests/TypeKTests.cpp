// The banking craft K from the hub's enemy pool (row 52), ticked by the pool every frame of
// the player loop at the fixed step: the dive it flies when nobody launches it, the placement
// of a launch with dt 0, the shot-down wreck of pattern 3 and the side pieces per play mode.
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/parts/k/tests/FlyerFixture.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using FlyerTests::kRowK;
using VorlaEngine::Vector3;

class TypeK : public FlyerTests::FlyerTest
{
protected:
    void SetUp() override
    {
        FlyerTest::SetUp();
        MakeEnemyPool(false);
    }
    Ref<PartsEnemyTypeK> Spawn(Vector3 at) { return SpawnRow<PartsEnemyTypeK>(kRowK, at); }
};

void ExpectNear(Vector3 expected, Vector3 actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

TEST_F(TypeK, WithoutLaunchItDivesFromBelowThePathStartThenFliesThePathInASecondAndEnds)
{
    Ref<PartsEnemyTypeK> k = Spawn(Vector3(0, 5, 0));
    Run(1);
    // Placed below the path start (40, 0, 200): its x, its own height, z -30.
    ExpectNear(Vector3(40, 5, -30), k->m_LocalPosition, 1e-4f, "first frame");
    EXPECT_EQ(1, k->phase);
    Run(54);
    EXPECT_FLOAT_EQ(40, k->m_LocalPosition.x) << "the approach is straight up the screen";
    EXPECT_GT(k->m_LocalPosition.z, -30);
    EXPECT_LT(k->m_LocalPosition.z, 200);
    // 1.8 s after the placement it sits on the path start; the path then takes 1 s.
    Run(53);
    EXPECT_EQ(1, k->phase);
    Run(1);
    EXPECT_EQ(2, k->phase);
    ExpectNear(m_PathK->get_StartPoint(), k->m_LocalPosition, 1e-4f, "path start");
    Run(30);
    EXPECT_GT(k->m_LocalPosition.x, 40);
    EXPECT_LT(k->m_LocalPosition.x, 240);
    Run(29);
    EXPECT_TRUE(k->IsActive());
    EXPECT_GT(k->m_LocalPosition.x, 230) << "near the path's end (240, 0, 200)";
    Run(1);
    EXPECT_FALSE(k->IsActive()) << "the path's end ends the craft";
    EXPECT_EQ(0, k->phase);
}

TEST_F(TypeK, LaunchWithZeroStepPlacesItInTheSameFrameWithoutAdvancingATimer)
{
    struct Case
    {
        int32_t pattern;
        Vector3 place;
        float timer;
    };
    const Vector3 at(10, 0, 50);
    const Vector3 offset = PartsEnemyTypeK::GetStatics().approachOffset;
    ExpectNear(Vector3(34.20201f, 0, -93.96926f), offset, 1e-4f, "approach offset");
    for (const Case& c : {Case{0, Vector3(40, 0, -30), 0}, Case{1, Vector3(40, 0, 200), -0.5f},
                          Case{2, Vector3(40, 0, 200), 0}, Case{3, at + offset, -0.2f}}) {
        Ref<PartsEnemyTypeK> k = Spawn(at);
        EXPECT_TRUE(k->Launch(c.pattern, 0)) << c.pattern;
        EXPECT_EQ(c.pattern, k->patternIndex);
        EXPECT_EQ(1, k->phase) << c.pattern;
        EXPECT_FLOAT_EQ(c.timer, k->timer) << c.pattern;
        ExpectNear(c.place, k->m_LocalPosition, 1e-4f, "placed");
        ExpectNear(c.place, k->get_transform()->get_localPosition(), 1e-4f, "applied to the transform");
        k->Kill();
        Run(1);
    }
}

TEST_F(TypeK, PatternThreeIsShotDownWithoutScoreBlocksTheVoiceAndDriftsAsAWreck)
{
    Ref<PartsEnemyTypeK> k = Spawn(Vector3(10, 0, 50));
    k->Score = 500;
    k->Launch(3, 0);
    EXPECT_TRUE(k->glowRenderer->get_enabled()) << "the glow shows during the slide";
    Statics().control->voiceBlocked = false;
    // 0.2 s wait, then a 0.3 s slide to the launch point.
    Run(12);
    ExpectNear(Vector3(10, 0, 50) + PartsEnemyTypeK::GetStatics().approachOffset, k->m_LocalPosition, 0.5f,
               "still waiting");
    int frames = 12;
    while (k->phase == 1 && frames < 60) {
        Run(1);
        ++frames;
    }
    ASSERT_EQ(2, k->phase);
    EXPECT_NEAR(30, frames, 1) << "shot down 0.5 s after the launch";
    EXPECT_TRUE(k->HasFlag(PartsEnemy::kDestroyed));
    EXPECT_EQ(0, Statics().score->get_Score()) << "no points for a K shot down by the scene";
    EXPECT_TRUE(Statics().control->voiceBlocked);
    EXPECT_FALSE(k->glowRenderer->get_enabled());
    const VorlaEngine::Color wreck = DirectionTable::GetStatics().brown;
    EXPECT_NEAR(110 / 255.0f, wreck.r, 1e-3f);
    EXPECT_EQ(wreck, k->spriteRenderer->get_color());
    // The wreck closes on (-35, 0, 70) without passing it, so it stays on.
    Run(240);
    EXPECT_TRUE(k->IsActive());
    ExpectNear(Vector3(-35, 0, 70), k->m_LocalPosition, 0.01f, "drifted");
    EXPECT_GT(k->m_LocalPosition.x, -40);
}

TEST_F(TypeK, InLevelClipsTheSidePiecesSitAtTheModesSpacing)
{
    struct Case
    {
        int32_t mode;
        float spacing;
        float yaw;
    };
    for (const Case& c : {Case{0, 13, 10}, Case{1, 16, 15}}) {
        m_Save->playMode[0] = c.mode;
        Ref<PartsEnemyTypeK> k = Spawn(Vector3(0, 0, 0));
        EXPECT_EQ(c.mode, k->modeIndex);
        EXPECT_EQ(k->animators[c.mode]->GetRenderer(), k->spriteRenderer) << "the look of the mode";
        EXPECT_EQ(PartsEnemyTypeK::GetStatics().spriteTint, k->spriteRenderer->get_color());
        ExpectNear(Vector3(0, 0, -32), k->body->get_localPosition(), 1e-5f, "body");
        EXPECT_NEAR(180 + c.yaw, k->sideA->get_localEulerAngles().y, 1e-3f) << c.mode;
        EXPECT_NEAR(180 - c.yaw, k->sideB->get_localEulerAngles().y, 1e-3f) << c.mode;
        // Pattern 1 waits 0.5 s at the path start: no sideways motion, the level clip.
        k->Launch(1, 0);
        Run(10);
        EXPECT_EQ(0, k->animators[c.mode]->GetClip());
        ExpectNear(Vector3(-c.spacing, 0, 0), k->sideA->get_localPosition(), 1e-5f, "side A");
        ExpectNear(Vector3(c.spacing, 0, 0), k->sideB->get_localPosition(), 1e-5f, "side B");
        k->Kill();
        Run(1);
    }
}

} // namespace
