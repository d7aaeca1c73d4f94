// The passive target, a stage enemy taken from the hub's enemy pool and ticked by the pool
// every frame of the player loop at the fixed step: still until engaged, holding the voices
// while engaged, and its defeat's blast, voices and scroll.
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/d/PartsEnemyTypeD.h"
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

class TypeD : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        MakeEnemies<PartsEnemyTypeD>([](PartsEnemyTypeD&, Ref<GameObject>) {});
    }
    // Whether a frame updated the part: its cached world position follows a moved enemy.
    bool PartFollows(PartsEnemyTypeD& target, float x)
    {
        target.get_transform()->set_position(Vector3(x, 0, 0));
        Run(1);
        return std::fabs(target.Parts[0]->m_WorldPosition.x - x) < 1e-4f;
    }
};

TEST_F(TypeD, StandsStillUntilEngagedHoldsTheVoicesAndStaysPutAfterDefeat)
{
    Ref<PartsEnemyTypeD> target = Spawn<PartsEnemyTypeD>();
    ASSERT_TRUE(target);
    EXPECT_EQ(StageEnemy::kStageBits, target->StateFlags & StageEnemy::kStageBits);
    EXPECT_EQ(10000, target->HitPoints);
    Run(3);
    EXPECT_TRUE(target->IsActive());
    EXPECT_FALSE(PartFollows(*target, 0.5f)) << "not engaged: the parts are not updated";
    EXPECT_FALSE(target->Parts[0]->IsCollisionEnabled());

    IStageCue& cue = *target;
    cue.Engage();
    EXPECT_TRUE(target->get_Engaged());
    EXPECT_TRUE(Statics().control->voiceBlocked);
    EXPECT_TRUE(target->Parts[0]->IsCollisionEnabled());
    EXPECT_TRUE(PartFollows(*target, 1.0f));
    Statics().control->voiceBlocked = false;
    cue.Engage();
    EXPECT_FALSE(Statics().control->voiceBlocked) << "a second Engage does nothing";

    Statics().control->voiceBlocked = true;
    m_Stage->waiting = true;
    Run(20);
    target->Destroy(-1, 1);
    EXPECT_FALSE(target->get_Engaged());
    EXPECT_FALSE(Statics().control->voiceBlocked);
    EXPECT_FALSE(m_Stage->waiting) << "the scroll resumes";
    EXPECT_EQ(1, m_Effects->ActiveCountInRow(PartsEnemyTypeD::kBlastKind));
    EXPECT_FLOAT_EQ(0, target->m_Age);
    EXPECT_FALSE(PartFollows(*target, 1.5f)) << "defeated: the parts are not updated";
    Run(30);
    EXPECT_TRUE(target->IsActive()) << "it stays until deactivated from outside";
}

} // namespace
