// The two-pattern gunship, a stage enemy taken from the hub's enemy pool over a prefab whose
// part carries three ring guns, two burst guns, a scatter gun and two sideways spreads, ticked
// by the pool every frame of the player loop: what Engage starts for each pattern, and its
// defeat.
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour061.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour062.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour063.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour068.h"
#include "Game/InGame/enemies/parts/e/PartsEnemyTypeE.h"

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class TypeE : public StageEnemyTests::StageEnemyTest
{
protected:
    void MakeGunship(int32_t pattern, bool shake)
    {
        MakeEnemies<PartsEnemyTypeE>([&](PartsEnemyTypeE& ship, Ref<GameObject> part) {
            ship.pattern = pattern;
            ship.shakeOnDefeat = shake;
            Ref<GameObject> body = Object("Body", part);
            auto gun = [&](auto* kind) {
                using T = std::remove_pointer_t<decltype(kind)>;
                Ref<T> b = Object("Gun", body)->template AddComponent<T>();
                b->m_GunPortCount = 1;
                b->m_GunPortOffsets = Array<Vector3>::New(1);
                b->m_GunPortOffsets[0] = Vector3(0, 0, -1);
            };
            for (int i = 0; i < 3; ++i)
                gun(static_cast<EnemyBehaviour061*>(nullptr));
            for (int i = 0; i < 2; ++i)
                gun(static_cast<EnemyBehaviour068*>(nullptr));
            gun(static_cast<EnemyBehaviour063*>(nullptr));
            for (int i = 0; i < 2; ++i)
                gun(static_cast<EnemyBehaviour062*>(nullptr));
        });
    }
};

TEST_F(TypeE, EngageStartsThePatternsAttacksStaggered)
{
    struct Case
    {
        int32_t pattern;
        std::vector<float> starts061, starts068, starts063, starts062;
    };
    const float frame = 0.016667f; // every begun timer runs a frame more
    const std::vector<Case> cases = {
        {0, {}, {}, {1.5000299f}, {0.50000995f, 1.0833549f}},
        {1, {0.50000995f, 2.5000498f, 4.5000896f}, {2.5167167f, 3.5167365f}, {}, {}},
        {2, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        MakeGunship(c.pattern, false);
        Ref<PartsEnemyTypeE> ship = Spawn<PartsEnemyTypeE>();
        ASSERT_TRUE(ship);
        Run(2);
        ASSERT_EQ(3, ship->behaviours061->GetLength());
        ship->Engage();
        EXPECT_TRUE(ship->get_Engaged()) << c.pattern;
        EXPECT_TRUE(ship->Parts[0]->IsCollisionEnabled()) << c.pattern << ": hittable";
        auto check = [&](auto& behaviours, const std::vector<float>& starts, const char* name) {
            for (int32_t i = 0; i < behaviours->GetLength(); ++i) {
                const bool begun = static_cast<size_t>(i) < starts.size();
                EXPECT_EQ(begun, behaviours[i]->get_IsBusy()) << c.pattern << " " << name << " " << i;
                if (begun) {
                    EXPECT_NEAR(starts[i] + frame, behaviours[i]->m_Timer, 1e-5f)
                        << c.pattern << " " << name << " " << i;
                }
            }
        };
        check(ship->behaviours061, c.starts061, "061");
        check(ship->behaviours068, c.starts068, "068");
        check(ship->behaviours063, c.starts063, "063");
        check(ship->behaviours062, c.starts062, "062");
        ship->Kill();
        Run(1);
        PatternTests::g_FrameHook = nullptr;
        DestroyRows(m_Enemies.Get());
        m_Enemies = nullptr;
    }
}

TEST_F(TypeE, EngagingNeedsTheEngageableFlag)
{
    MakeGunship(1, false);
    Ref<PartsEnemyTypeE> ship = Spawn<PartsEnemyTypeE>();
    ship->ClearFlag(PartsEnemyTypeE::kEngageable);
    ship->Engage();
    EXPECT_FALSE(ship->get_Engaged());
    EXPECT_FALSE(ship->Parts[0]->IsCollisionEnabled());
    EXPECT_FALSE(ship->behaviours061[0]->get_IsBusy());
}

TEST_F(TypeE, DefeatEndsItTheNextFrameAndShakesOnlyWhenAuthoredTo)
{
    for (bool shake : {false, true}) {
        MakeGunship(1, shake);
        Ref<PartsEnemyTypeE> ship = Spawn<PartsEnemyTypeE>();
        Run(1);
        ship->Engage();
        Run(5);
        Statics().control->shaking = false;
        Statics().control->voiceBlocked = true;
        m_Stage->waiting = true;
        ship->Destroy(-1, 1);
        EXPECT_EQ(shake, Statics().control->shaking) << shake;
        EXPECT_FALSE(Statics().control->voiceBlocked);
        EXPECT_FALSE(m_Stage->waiting) << "the scroll resumes";
        EXPECT_FALSE(ship->get_Engaged());
        EXPECT_EQ(1, m_Effects->ActiveCountInRow(PartsEnemyTypeE::kBlastKind));
        EXPECT_EQ(1, m_Effects->ActiveCountInRow(PartsEnemyTypeE::kBurstKind));
        Run(1);
        EXPECT_EQ(0, m_Enemies->ActiveCountInRow(0)) << "gone the next frame";
        m_Effects->DeactivateAll();
        PatternTests::g_FrameHook = nullptr;
        DestroyRows(m_Enemies.Get());
        m_Enemies = nullptr;
    }
}

} // namespace
