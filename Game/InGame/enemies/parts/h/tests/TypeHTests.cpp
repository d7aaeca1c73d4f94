// The turret carrier H from the hub's enemy pool over a prefab (enemy -> core part -> body ->
// two orb guns and two aimed guns), ticked by the pool every frame of the player loop at the
// fixed step: its opening delays, its death chain and its retirement by the stage's counter.
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/h/EnemyBehaviour028.h"
#include "Game/InGame/enemies/parts/h/EnemyBehaviour029.h"
#include "Game/InGame/enemies/parts/h/PartsEnemyTypeH.h"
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

class TypeH : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        MakeEnemies<PartsEnemyTypeH>([this](PartsEnemyTypeH& h, Ref<GameObject> part) {
            h.TypeHitPoints = 300;
            Ref<GameObject> body = Object("Body", part);
            Object("Orb Gun 0", body)->AddComponent<EnemyBehaviour028>();
            Object("Orb Gun 1", body)->AddComponent<EnemyBehaviour028>();
            Object("Aimed Gun 0", body)->AddComponent<EnemyBehaviour029>();
            Object("Aimed Gun 1", body)->AddComponent<EnemyBehaviour029>();
        });
    }
    Ref<PartsEnemyTypeH> Spawn() { return StageEnemyTest::Spawn<PartsEnemyTypeH>(); }
};

TEST_F(TypeH, ItsOrbGunsOpenAfterTenAndAHalfAndElevenAndAHalfSeconds)
{
    Ref<PartsEnemyTypeH> h = Spawn();
    ASSERT_EQ(2, h->GunsA->GetLength());
    ASSERT_EQ(2, h->GunsB->GetLength());
    EXPECT_EQ(300, h->HitPoints);
    EXPECT_EQ(PartsEnemyTypeH::kModeA, h->Mode);
    // Begin(0, delay) counts down from the delay and one frame.
    EXPECT_FLOAT_EQ(10.5f + 0.016667f, h->GunsA[0]->m_Timer);
    EXPECT_FLOAT_EQ(11.50002f + 0.016667f, h->GunsA[1]->m_Timer);
    EXPECT_TRUE(h->CorePart->HasState(EnemyPart::kDeferDestroy)) << "the core outlives the enemy";
    EXPECT_TRUE(h->CorePart->IsCollisionEnabled());
}

TEST_F(TypeH, DeathChainIsTwelveBurstsApartThenTheFinalExplosionAfterAPause)
{
    Ref<PartsEnemyTypeH> h = Spawn();
    Run(2);
    h->Destroy(-1, 1);
    EXPECT_EQ(PartsEnemyTypeH::kModeDying, h->Mode);
    std::vector<int> bursts;
    int finalFrame = -1;
    for (int frame = 1; frame <= 240; ++frame) {
        const int before = h->BurstCount;
        Run(1);
        if (h->BurstCount != before)
            bursts.push_back(frame);
        if (finalFrame < 0 && h->Mode == PartsEnemyTypeH::kModeIdle)
            finalFrame = frame;
    }
    ASSERT_EQ(12u, bursts.size()) << "exactly twelve bursts";
    EXPECT_EQ(1, bursts[0]) << "the first in the first frame of the chain";
    // 0.133336 s apart: eight frames of 0.016667 s.
    for (size_t i = 1; i < bursts.size(); ++i)
        EXPECT_NEAR(8, bursts[i] - bursts[i - 1], 1) << i;
    EXPECT_NEAR(bursts.back() + 40, finalFrame, 1) << "the final explosion 0.66668 s after the twelfth";
    EXPECT_TRUE(h->CorePart->HasState(EnemyPart::kStopped)) << "the core part is destroyed";
}

TEST_F(TypeH, PastProgressSixItIsRetiredUnlessDying)
{
    struct Case
    {
        bool dying;
        bool active;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        m_Stage->loopCounter = 0;
        Ref<PartsEnemyTypeH> h = Spawn();
        Run(3);
        EXPECT_TRUE(h->IsActive());
        if (c.dying)
            h->Destroy(-1, 1);
        m_Stage->loopCounter = 6;
        Run(1);
        EXPECT_TRUE(h->IsActive()) << "6 is not past 6";
        m_Stage->loopCounter = 7;
        Run(1);
        EXPECT_EQ(c.active, h->IsActive()) << c.dying;
        h->Kill();
        Run(1);
    }
}

} // namespace
