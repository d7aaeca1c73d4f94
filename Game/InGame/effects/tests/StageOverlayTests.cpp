// The two stage overlays kept by the in-game controller, spawned from the effect pool and
// ticked by the hub's world update in the player loop at the fixed step.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/effects/StageOverlays.h"
#include "Game/InGame/effects/tests/EffectFixture.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/framework/math/Easing.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace {

using EffectTests::EffectLevel;
using Game::Actor;
using Game::InGame::ScrollingOverlay;
using Game::InGame::SpritePairFader;
using Game::InGame::StageEnvironment;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

class StageOverlays : public EffectLevel
{
protected:
    static constexpr int32_t kFaderRow = 0;
    static constexpr int32_t kOverlayRow = 1;

    void SetUp() override
    {
        EffectLevel::SetUp();
        Ref<GameObject> root = TarnicNew<GameObject>(tarnic_string_new("StageRoot"));
        m_Roots.push_back(root->GetInstanceID());
        root->get_transform()->set_position(Vector3(10, 20, 30));
        m_Control->stageRoot = root->get_transform();
        m_Stage = TarnicNew<StageEnvironment>();
        Game::InGame::InGameSystem::GetStatics().stageEnvironment = m_Stage;
        MakePool({FaderPrefab(), OverlayPrefab()});
    }
    void TearDown() override
    {
        m_Stage = nullptr;
        EffectLevel::TearDown();
    }
    Ref<GameObject> FaderPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Fader"));
        Ref<SpritePairFader> fader = prefab->AddComponent<SpritePairFader>();
        fader->spriteA = Child(prefab, "A")->AddComponent<VorlaEngine::SpriteRenderer>();
        fader->spriteB = Child(prefab, "B")->AddComponent<VorlaEngine::SpriteRenderer>();
        fader->spriteA->set_sprite(m_Sprites[0]);
        fader->spriteB->set_sprite(m_Sprites[1]);
        return prefab;
    }
    // Three stacked layers and a particle system, whose renderer is no layer.
    Ref<GameObject> OverlayPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Overlay"));
        for (const char* name : {"Layer0", "Layer1", "Layer2"})
            Child(prefab, name)->AddComponent<VorlaEngine::MeshRenderer>();
        AddSystem(prefab, 0);
        prefab->AddComponent<ScrollingOverlay>()->scrollSpeed = 0.5f;
        return prefab;
    }
    static Vector3 Local(Ref<Actor> a) { return a->get_transform()->get_localPosition(); }

    Ref<StageEnvironment> m_Stage;
};

TEST_F(StageOverlays, BothHangUnderTheStageRootAtTheDepthAndGoBackToTheirParentAtTheEnd)
{
    for (int32_t row : {kFaderRow, kOverlayRow}) {
        SCOPED_TRACE(row);
        // Every waiting instance of the row hangs under one holder.
        Ref<GameObject> holder = TarnicNew<GameObject>(tarnic_string_new("Holder"));
        m_Roots.push_back(holder->GetInstanceID());
        Ref<Transform> home = holder->get_transform();
        Ref<Array<Ref<Actor>>> all = m_Pool->GetRowInstances(row);
        for (int32_t i = 0; i < all->GetLength(); ++i)
            all[i]->get_transform()->SetParent(home, true);
        Ref<Actor> a = Spawn<Actor>(row, 5, 6, 7);
        ASSERT_TRUE(a);
        Frames(1);
        EXPECT_EQ(m_Control->stageRoot.Get(), a->get_transform()->get_parent().Get());
        EXPECT_NEAR(0, Local(a).x, 1e-3f);
        EXPECT_NEAR(-748.246f, Local(a).y, 1e-3f);
        EXPECT_NEAR(0, Local(a).z, 1e-3f);
        if (row == kFaderRow) {
            Ref<SpritePairFader> f = TarnicCast<SpritePairFader>(a.Get());
            EXPECT_FALSE(f->spriteA->get_enabled());
            EXPECT_FALSE(f->spriteB->get_enabled());
            f->FadeIn(false, 0.1f, 1, 0, 0);
            f->FadeOut(false, 0.1f);
        } else {
            TarnicCast<ScrollingOverlay>(a.Get())->FadeOut(0.1f);
        }
        Frames(8);
        EXPECT_FALSE(a->IsActive());
        EXPECT_EQ(home.Get(), a->get_transform()->get_parent().Get());
    }
}

TEST_F(StageOverlays, AFaderFadesInByInCubicAndAFadeOutRightAfterStartsFromTheAlphaReached)
{
    Ref<SpritePairFader> f = Spawn<SpritePairFader>(kFaderRow);
    ASSERT_TRUE(f);
    f->FadeIn(true, 1.0f, 0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(f->spriteA->get_enabled());
    EXPECT_FALSE(f->spriteB->get_enabled());
    EXPECT_TRUE(f->get_UsesA());
    Frames(30);
    const float reached = f->spriteA->get_color().a;
    EXPECT_NEAR(Game::Easing::InCubic(0, 1, f->get_Progress()), reached, 1e-4f);
    EXPECT_GT(f->get_Progress(), 0.4f);
    EXPECT_LT(f->get_Progress(), 0.6f);
    EXPECT_NEAR(0.2f, f->spriteA->get_color().r, 1e-5f);

    f->FadeOut(f->get_UsesA(), 1.0f);
    Frames(1);
    const float first = f->spriteA->get_color().a;
    EXPECT_LE(first, reached);
    EXPECT_GT(first, reached * 0.9f);
    EXPECT_NEAR(0.6f, f->spriteA->get_color().b, 1e-5f);
    Frames(58);
    EXPECT_TRUE(f->IsActive());
    EXPECT_LT(f->spriteA->get_color().a, first * 0.01f);
    Frames(3);
    EXPECT_FALSE(f->IsActive());
    EXPECT_FALSE(f->spriteA->get_enabled());
    EXPECT_FLOAT_EQ(1.0f, f->get_Progress());
}

TEST_F(StageOverlays, ASecondFadeInCrossFadesTheColourAndKeepsTheLayers)
{
    Ref<ScrollingOverlay> o = Spawn<ScrollingOverlay>(kOverlayRow);
    ASSERT_TRUE(o);
    ASSERT_EQ(3, o->rendererCount);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(o->renderers[i]->get_enabled());
    const Color red(1, 0, 0, 0.8f), blue(0, 0, 1, 0.4f);
    o->FadeIn(2, 1.0f, red);
    Frames(30);
    EXPECT_GT(o->currentColor.a, 0.1f);
    EXPECT_LT(o->currentColor.a, 0.4f);
    Frames(31);
    EXPECT_EQ(ScrollingOverlay::kIdle, o->mode);
    EXPECT_FLOAT_EQ(0.8f, o->currentColor.a);

    o->FadeIn(3, 1.0f, blue);
    EXPECT_EQ(ScrollingOverlay::kChangingColor, o->mode);
    Frames(30);
    EXPECT_NEAR(0.5f, o->currentColor.r, 0.03f);
    EXPECT_NEAR(0.5f, o->currentColor.b, 0.03f);
    EXPECT_NEAR(0.6f, o->currentColor.a, 0.01f);
    Frames(31);
    EXPECT_EQ(ScrollingOverlay::kIdle, o->mode);
    EXPECT_FLOAT_EQ(1.0f, o->currentColor.b);
    EXPECT_EQ(2, o->layerCount);
    EXPECT_TRUE(o->renderers[0]->get_enabled());
    EXPECT_TRUE(o->renderers[1]->get_enabled());
    EXPECT_FALSE(o->renderers[2]->get_enabled());
}

TEST_F(StageOverlays, TheOverlayScrollsAgainstTheStageWhileIdleAndEndsOnlyAtTheEndOfAFadeOut)
{
    Ref<ScrollingOverlay> o = Spawn<ScrollingOverlay>(kOverlayRow);
    ASSERT_TRUE(o);
    o->FadeIn(3, 0.1f, Color(1, 1, 1, 1));
    o->scrollDirection = VorlaEngine::Vector2(0, -1);
    m_Stage->frameDisplacement = Vector3(1, 5, 2);
    Frames(10);
    ASSERT_EQ(ScrollingOverlay::kIdle, o->mode);
    const VorlaEngine::Vector2 before = o->scrollOffset;
    Frames(600);
    EXPECT_TRUE(o->IsActive());
    // (direction - (v.x, v.z)) * speed * dt is taken off each frame; v.y plays no part.
    EXPECT_NEAR(before.x + 600 * 0.5f * Game::kTick, o->scrollOffset.x, 1e-2f);
    EXPECT_NEAR(before.y + 600 * 1.5f * Game::kTick, o->scrollOffset.y, 1e-2f);

    o->FadeOut(0.5f);
    Frames(29);
    EXPECT_TRUE(o->IsActive());
    EXPECT_GT(o->fade, 0);
    Frames(3);
    EXPECT_FALSE(o->IsActive());
    EXPECT_FLOAT_EQ(0, o->fade);
}

} // namespace
