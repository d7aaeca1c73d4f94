// Boss E's sprite group as boss E drives it: set up once, shown, revealed and animated each
// frame of the player loop at the fixed step, then hidden.
#include <cmath>

#include "Game/InGame/enemies/bosses/e/BossESprites.h"
#include "Game/InGame/enemies/tests/PatternFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::BossESprites;
using VorlaEngine::GameObject;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

class BossESpriteGroup : public PatternTests::PatternTest
{
protected:
    // boss -> group -> `sprites` children with a sprite renderer each, at (10 i, 20 i, 0).
    Ref<BossESprites> MakeGroup(int sprites)
    {
        Ref<GameObject> boss = TarnicNew<GameObject>(tarnic_string_new("Boss"));
        m_Roots.push_back(boss->GetInstanceID());
        boss->get_transform()->set_position(Vector3(3, 4, 0));
        Ref<GameObject> group = TarnicNew<GameObject>(tarnic_string_new("Sprites"));
        // Detached by Setup: destroyed as a root of its own.
        m_Roots.push_back(group->GetInstanceID());
        group->get_transform()->SetParent(boss->get_transform(), false);
        for (int i = 0; i < sprites; ++i) {
            Ref<GameObject> child = TarnicNew<GameObject>(tarnic_string_new("Sprite"));
            child->get_transform()->SetParent(group->get_transform(), false);
            child->get_transform()->set_localPosition(Vector3(10.0f * i, 20.0f * i, 0));
            m_Renderers.push_back(child->AddComponent<SpriteRenderer>());
        }
        Ref<BossESprites> component = group->AddComponent<BossESprites>();
        PatternTests::g_FrameHook = [component](float dt) { component->Animate(dt); };
        return component;
    }
    float Alpha(int i) { return m_Renderers[static_cast<size_t>(i)]->get_color().a; }
    Vector3 Local(int i) { return m_Renderers[static_cast<size_t>(i)]->get_transform()->get_localPosition(); }

    std::vector<Ref<SpriteRenderer>> m_Renderers;
};

TEST_F(BossESpriteGroup, AppearsFadingInAndRisingThenRevealsTheSecondSprite)
{
    Ref<BossESprites> group = MakeGroup(2);
    group->Setup();
    EXPECT_FALSE(group->get_transform()->get_parent()) << "detached from the boss";
    EXPECT_NEAR(0, group->get_transform()->get_localPosition().get_magnitude(), 1e-6f);
    EXPECT_FALSE(group->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(group->get_enabled());

    // Hidden, the frames change nothing.
    const float alpha = Alpha(0);
    Run(30);
    EXPECT_EQ(0, group->m_Timer);
    EXPECT_EQ(alpha, Alpha(0));

    group->Appear();
    EXPECT_TRUE(group->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(group->get_enabled());
    EXPECT_EQ(0, Alpha(0));
    EXPECT_FALSE(m_Renderers[1]->get_enabled());
    EXPECT_NEAR(1.4f, m_Renderers[0]->get_transform()->get_localScale().x, 1e-6f);
    Run(120);
    EXPECT_NEAR(0.5f, Alpha(0), 0.01f) << "halfway through the 4 s fade";
    EXPECT_EQ(BossESprites::kFadingIn, group->m_State);
    Run(121);
    EXPECT_EQ(BossESprites::kIdle, group->m_State);
    EXPECT_EQ(1, Alpha(0));
    EXPECT_EQ(1, Alpha(1)) << "every sprite takes the group colour";
    const float scale = m_Renderers[0]->get_transform()->get_localScale().x;
    EXPECT_GT(scale, 1.35f) << "25 s of smoothing: still near the start scale";
    EXPECT_LT(scale, 1.4f);
    // Sprite 0 starts 150 below its place and rises 2.5 a second.
    EXPECT_NEAR(-150 + 2.5f * 241 * PatternTests::kStep, Local(0).y, 0.01f);

    group->SetColor();
    EXPECT_TRUE(m_Renderers[1]->get_enabled());
    EXPECT_EQ(0, Alpha(1));
    Run(30);
    EXPECT_NEAR(std::sin(M_PI / 4), Alpha(1), 0.01f) << "half a second into the reveal";
    // Sliding in from -50 toward -18, plus this frame's drift.
    EXPECT_NEAR(-50 + 32 * std::sin(M_PI / 4) + 4 * PatternTests::kStep, Local(1).x, 0.05f);
    Run(40);
    EXPECT_EQ(1, Alpha(1));
    const float x = Local(1).x;
    Run(60);
    EXPECT_NEAR(x + 4 * 60 * PatternTests::kStep, Local(1).x, 0.01f) << "then it drifts on at 4 a second";
    EXPECT_EQ(0, Local(1).y);

    group->Hide();
    EXPECT_FALSE(group->get_gameObject()->get_activeSelf());
    const float y = Local(0).y;
    Run(10);
    EXPECT_EQ(y, Local(0).y);
}

TEST_F(BossESpriteGroup, AGroupWithFewerThanTwoSpritesSaysSoOnceAndStaysStill)
{
    for (int sprites : {0, 1}) {
        m_Renderers.clear();
        Ref<BossESprites> group = MakeGroup(sprites);
        LogCapture log;
        group->Setup();
        EXPECT_EQ(1, log.Count("needs two sprites")) << sprites;
        group->Appear();
        group->SetColor();
        Run(10);
        group->Animate(0.5f);
        EXPECT_FALSE(group->get_gameObject()->get_activeSelf()) << sprites;
        EXPECT_EQ(0, group->m_Timer);
        EXPECT_EQ(1, log.Count("needs two sprites")) << "once, at Setup";
        if (sprites == 1) {
            EXPECT_EQ(0, Local(0).y) << "sprite 0 stays where it was";
        }
    }
}

} // namespace
