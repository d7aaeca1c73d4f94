// The spinning wreck, a stage enemy taken from the hub's enemy pool over a prefab (enemy ->
// part with hit boxes -> the spinning element authored at -30 degrees) and ticked by the pool
// every frame of the player loop at the fixed step, with an effect pool that takes its
// explosions and a stage environment whose wait its defeat ends.
#include <cmath>

#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/b/PartsEnemyTypeB.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using PatternTests::g_Frame;
using VorlaEngine::GameObject;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

class TypeB : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        MakeEnemies<PartsEnemyTypeB>([this](PartsEnemyTypeB& wreck, Ref<GameObject> part) {
            Ref<GameObject> spinner = Object("Rotor", part);
            spinner->get_transform()->set_localRotation(Quaternion::Euler(-30, 0, 0));
            wreck.spinner = spinner->get_transform();
        });
    }
    Ref<PartsEnemyTypeB> Spawn() { return StageEnemyTest::Spawn<PartsEnemyTypeB>(); }
    int32_t Explosions() { return m_Effects->ActiveCountInRow(2) + m_Effects->ActiveCountInRow(3); }
    // The spinner's pitch, signed.
    static float Pitch(PartsEnemyTypeB& wreck)
    {
        float x = wreck.spinner->get_localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
};

TEST_F(TypeB, SpinsUnhittableUntilEngagedAndEngagingTwiceChangesNothing)
{
    Ref<PartsEnemyTypeB> wreck = Spawn();
    ASSERT_TRUE(wreck);
    EXPECT_FLOAT_EQ(690, wreck->restAngle) << "authored at -30 degrees";
    EXPECT_EQ(10000, wreck->HitPoints);
    Ref<EnemyPart> part = wreck->Parts[0];
    EXPECT_EQ(StageEnemy::kStageBits, part->GetState() & StageEnemy::kStageBits);
    Run(1);
    const float before = Pitch(*wreck);
    Run(15);
    // 15 frames at 120 degrees a second: 30 degrees on about its own x axis.
    EXPECT_NEAR(before + 30, Pitch(*wreck), 0.05f);
    EXPECT_FALSE(wreck->get_Engaged());
    EXPECT_FALSE(part->IsCollisionEnabled());
    IStageCue& cue = *wreck;
    cue.Engage();
    EXPECT_TRUE(wreck->get_Engaged());
    EXPECT_TRUE(part->IsCollisionEnabled());
    part->DisableCollision();
    cue.Engage();
    EXPECT_FALSE(part->IsCollisionEnabled()) << "a second Engage does not enable collision again";
    Run(2);
    EXPECT_TRUE(wreck->IsActive());
}

TEST_F(TypeB, DefeatResumesTheScrollHoldsThenSpinsDownWithExplosionsToRest)
{
    struct Case
    {
        bool waiting;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        m_Stage->waiting = c.waiting;
        m_Stage->progress = 0.25f;
        Ref<PartsEnemyTypeB> wreck = Spawn();
        wreck->Engage();
        Run(3);
        wreck->Destroy(-1, 1);
        // Apply ends the wait; with no point pending it changes nothing else.
        EXPECT_FALSE(m_Stage->waiting) << c.waiting;
        EXPECT_FLOAT_EQ(0.25f, m_Stage->progress) << c.waiting;
        EXPECT_FALSE(wreck->get_Engaged());
        // Still for 0.2 s: the twelfth frame (0.200004 s) ends the delay and explodes at once.
        for (int i = 1; i <= 12; ++i) {
            Run(1);
            EXPECT_EQ(i < 12 ? 0 : 1, Explosions()) << "frame " << i << " after the defeat";
        }
        EXPECT_EQ(1, m_Effects->ActiveCountInRow(7));
        // Then from 0 toward 690, never faster than 120 degrees a second, with a blast about
        // every 0.133336 s, until it rests there and the enemy is finished.
        float previous = wreck->angle;
        int frames = 0;
        while (wreck->IsActive() && frames < 1200) {
            Run(1);
            ++frames;
            EXPECT_LE(wreck->angle - previous, 120 * PatternTests::kStep + 1e-3f) << "frame " << frames;
            EXPECT_GE(wreck->angle, previous);
            previous = wreck->angle;
        }
        EXPECT_FALSE(wreck->IsActive()) << "it ends at its rest angle";
        EXPECT_GT(frames, static_cast<int>(690 / 120.0 / PatternTests::kStep));
        EXPECT_NEAR(-30, Pitch(*wreck), 0.1f);
        m_Effects->DeactivateAll();
        Run(1);
    }
}

} // namespace
