// The hinged battery, a stage enemy taken from the hub's enemy pool over a prefab of four
// parts with their hinges, two forms and a cross gun under the first part, ticked by the pool
// every frame of the player loop at the fixed step.
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour069.h"
#include "Game/InGame/enemies/parts/c/PartsEnemyTypeC.h"

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class TypeC : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        MakeEnemies<PartsEnemyTypeC>([this](PartsEnemyTypeC& battery, Ref<GameObject> first) {
            Ref<GameObject> root = first->get_transform()->get_parent()->get_gameObject();
            std::vector<Ref<GameObject>> parts = {first};
            for (int i = 1; i < 4; ++i) {
                Ref<GameObject> part = Object("Part", root);
                part->AddComponent<VorlaEngine::SpriteRenderer>();
                part->AddComponent<EnemyPart>();
                Ref<Game::HitBoxSet> boxes = part->AddComponent<Game::HitBoxSet>();
                boxes->m_HitBoxes = Array<Game::HitBox>::New(1);
                boxes->m_HitBoxes[0] = Game::HitBox{0, 20, VorlaEngine::Vector2(0, 0), Vector3(0, 0, 0), 0};
                parts.push_back(part);
            }
            battery.hinges = Array<Ref<VorlaEngine::Transform>>::New(4);
            for (int i = 0; i < 4; ++i)
                battery.hinges[i] = Object("Hinge", root)->get_transform();
            battery.formA = Object("Form A", root);
            battery.formB = Object("Form B", root);
            Ref<GameObject> body = Object("Body", first);
            Ref<EnemyBehaviour069> cross = Object("Cross", body)->AddComponent<EnemyBehaviour069>();
            cross->m_GunPortCount = 1;
            cross->m_GunPortOffsets = Array<Vector3>::New(1);
        });
    }
    bool PartFollows(PartsEnemyTypeC& battery, float x)
    {
        battery.get_transform()->set_position(Vector3(x, 0, 0));
        Run(1);
        return std::fabs(battery.Parts[0]->m_WorldPosition.x - x) < 1e-4f;
    }
};

TEST_F(TypeC, AsleepUntilItsFormSwitchesOnceAndAttacksByThePartFought)
{
    Ref<PartsEnemyTypeC> battery = Spawn<PartsEnemyTypeC>();
    ASSERT_TRUE(battery);
    ASSERT_EQ(4, battery->PartCount);
    Ref<EnemyBehaviour069> cross = battery->behaviour069;
    ASSERT_TRUE(cross);
    EXPECT_FALSE(cross->get_IsBusy()) << "nothing attacks before Engage";
    EXPECT_FALSE(PartFollows(*battery, 0.5f)) << "before the form switch no part updates";
    EXPECT_FLOAT_EQ(90, battery->hingeAngles[0]);

    battery->Engage();
    EXPECT_TRUE(battery->get_Engaged());
    EXPECT_TRUE(cross->get_IsBusy());
    EXPECT_NEAR(0.50000995f + 0.016667f, cross->m_Timer, 1e-6f);

    battery->SwitchForm();
    EXPECT_TRUE(battery->get_Awake());
    EXPECT_FALSE(battery->formA->get_activeSelf());
    EXPECT_TRUE(battery->formB->get_activeSelf());
    EXPECT_TRUE(cross->m_Spinning);
    battery->awake = false;
    battery->SwitchForm();
    EXPECT_FALSE(battery->get_Awake()) << "a second SwitchForm does nothing";
    battery->awake = true;
    EXPECT_TRUE(PartFollows(*battery, 1.0f));

    // Past the third part, Engage makes the part hittable but starts nothing.
    cross->Stop();
    battery->currentPart = 3;
    battery->Engage();
    EXPECT_TRUE(battery->Parts[3]->IsCollisionEnabled());
    EXPECT_TRUE(battery->get_Engaged());
    EXPECT_FALSE(cross->get_IsBusy());
    battery->currentPart = 4;
    battery->Engage();
    EXPECT_FALSE(battery->get_Engaged()) << "every part gone: nothing to fight";
}

TEST_F(TypeC, ADestroyedPartSwingsDownOnItsHingeAndResumesTheScroll)
{
    Ref<PartsEnemyTypeC> battery = Spawn<PartsEnemyTypeC>();
    battery->SwitchForm();
    battery->Engage();
    Run(2);
    m_Stage->waiting = true;
    battery->Parts[0]->Destroy(true, 1);
    EXPECT_EQ(1, battery->currentPart);
    EXPECT_FALSE(m_Stage->waiting) << "each destroyed part resumes the scroll";
    Run(15);
    EXPECT_LT(battery->hingeAngles[0], 90.0f);
    EXPECT_GT(battery->hingeAngles[0], 80.0f);
    Run(16);
    EXPECT_FLOAT_EQ(80, battery->hingeAngles[0]) << "down in 0.5 s";
    Run(30);
    EXPECT_FLOAT_EQ(80, battery->hingeAngles[0]) << "and it stays";
    EXPECT_FLOAT_EQ(90, battery->hingeAngles[1]);
    const float z = battery->hinges[0]->get_localEulerAngles().z;
    EXPECT_NEAR(80, z, 1e-3f);
}

} // namespace
