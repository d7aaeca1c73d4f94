// The scenery fly-by I from the hub's enemy pool over a prefab (enemy -> visual -> two flyers;
// an effect root holding one particle system), ticked by the pool every frame of the player
// loop at the fixed step, with a stand-in for the particle is-alive hook.
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/i/PartsEnemyTypeI.h"
#include "Game/framework/core/HxUtility.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace FlyByTests {

// Answers the is-alive hook with a value the test sets.
class AliveProbe final : public System::Object
{
    TARNIC_CLASS(AliveProbe, System::Object)
public:
    bool IsAlive(Ref<VorlaEngine::Component>) { return alive; }
    bool alive = true;
};

} // namespace FlyByTests

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})
TARNIC_DEFINE_CLASS(FlyByTests::AliveProbe, "GameTests", "AliveProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, FlyByTests::AliveProbe, IsAlive); })

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;

class TypeI : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        m_Hook = HxLib::HxUtility::GetStatics().IsParticleAlive;
        m_Probe = TarnicNew<FlyByTests::AliveProbe>();
        HxLib::HxUtility::GetStatics().IsParticleAlive =
            TarnicNewDelegate<Game::GameCallback, &FlyByTests::AliveProbe::IsAlive>(m_Probe.Get());
        MakeEnemies<PartsEnemyTypeI>([this](PartsEnemyTypeI& i, Ref<GameObject> part) {
            Ref<GameObject> enemy(part->get_transform()->get_parent()->get_gameObject());
            i.Visual = Object("Visual", enemy);
            i.FlyerA = Object("Flyer A", i.Visual)->get_transform();
            i.FlyerB = Object("Flyer B", i.Visual)->get_transform();
            Ref<GameObject> effects = Object("Effects", enemy);
            Object("Smoke", effects)->AddComponent<VorlaEngine::ParticleSystem>();
            i.EffectRoot = effects->get_transform();
        });
    }
    void TearDown() override
    {
        HxLib::HxUtility::GetStatics().IsParticleAlive = m_Hook;
        StageEnemyTest::TearDown();
    }
    Ref<Game::GameCallback> m_Hook;
    Ref<FlyByTests::AliveProbe> m_Probe;
};

TEST_F(TypeI, FlyerAReachesTheTriggerDepthAfterFourPointFiveFiveSecondsThenItWaitsForItsEffects)
{
    Ref<PartsEnemyTypeI> i = Spawn<PartsEnemyTypeI>();
    EXPECT_EQ(VorlaEngine::Vector3(4283, -533, 5000), i->get_transform()->get_localPosition());
    EXPECT_FLOAT_EQ(0.5f, i->get_transform()->get_localScale().x);
    EXPECT_EQ(1, i->Effects->GetLength());
    EXPECT_FLOAT_EQ(290, i->FlyerB->get_localPosition().x);
    int frames = 0;
    while (i->Phase == 0 && frames < 400) {
        EXPECT_TRUE(i->Visual->get_activeSelf());
        Run(1);
        ++frames;
    }
    // 18200 / 4000 = 4.55 s: 273 frames.
    EXPECT_NEAR(273, frames, 1);
    EXPECT_GE(i->FlyerA->get_localPosition().z, 18200);
    EXPECT_NEAR(i->FlyerA->get_localPosition().z * 4200 / 4000, i->FlyerB->get_localPosition().z, 1);
    EXPECT_FALSE(i->Visual->get_activeSelf());
    Run(30);
    EXPECT_TRUE(i->IsActive()) << "its effect is alive";
    m_Probe->alive = false;
    Run(1);
    EXPECT_FALSE(i->IsActive()) << "retired with its last effect";
}

} // namespace
