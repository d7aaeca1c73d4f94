// The screens' graphic effects on live scene objects under the root manager: the shimmer's
// offsets, period and flash, the blink group's pulse and its fade back, the panel shader's
// phases and its play-scene switch, and the empty graphic's mesh and hit.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/panels/tests/PanelFixture.h"
#include "Game/framework/math/Easing.h"
#include "Game/ui/effects/BlinkGroup.h"
#include "Game/ui/effects/EmptyGraphic.h"
#include "Game/ui/effects/PanelShader.h"
#include "Game/ui/effects/ShimmerText.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

TARNIC_DEFINE_CLASS(PanelTests::PanelDriver, "PanelTests", "PanelDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, PanelTests::PanelDriver, Update);
    TARNIC_METHOD(b, PanelTests::PanelDriver, LateUpdate);
})

namespace {

using Game::UI::BlinkGroup;
using Game::UI::EmptyGraphic;
using Game::UI::PanelShader;
using Game::UI::ShimmerText;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Graphic;

constexpr float kNear = 1e-4f;

class Effects : public PanelTests::PanelScene
{
protected:
    void SetUp() override
    {
        PanelTests::PanelScene::SetUp();
        UseBuiltinShaders({"UI/Default"});
        m_Canvas = NewObject("Canvas");
        m_Canvas->AddComponent<VorlaEngine::RectTransform>();
        m_Canvas->AddComponent<VorlaEngine::Canvas>();
    }
    void TearDown() override
    {
        m_Canvas = nullptr;
        // The canvases' default material the graphics drew with: an asset nothing else
        // destroys.
        if (::Object* material = UI::Canvas::GetDefaultCanvasMaterial())
            DestroyObjectImmediate(material);
        PanelTests::PanelScene::TearDown();
    }
    Ref<GameObject> UiObject(const char* name, Ref<GameObject> parent, float x = 0)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->AddComponent<VorlaEngine::RectTransform>();
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        object->get_transform()->SetParent(parent->get_transform(), false);
        object->get_transform()->set_localPosition(Vector3(x, 0, 0));
        return object;
    }
    // A row of image letters at the given x positions (an inactive one after them).
    Ref<GameObject> Row(std::initializer_list<float> xs)
    {
        Ref<GameObject> row = UiObject("Row", m_Canvas);
        for (float x : xs)
            UiObject("Letter", row, x)->AddComponent<VorlaEngine::UI::Image>();
        UiObject("Hidden", row, 1000)->SetActive(false);
        return row;
    }
    Ref<PanelShader> Panel()
    {
        Ref<GameObject> object = NewObject("Panel");
        object->AddComponent<VorlaEngine::SpriteRenderer>();
        Ref<PanelShader> panel = AddScript<PanelShader>(object);
        panel->Init(0.7853982f, 2 * 0.7853982f, 0.5f);
        return panel;
    }

    Ref<GameObject> m_Canvas;
};

// Start offsets by the letters' x: evenly spaced letters start `spread` apart after `lead`,
// letters sharing one x (a single one too) all start after `lead`; inactive letters do not
// count.
TEST_F(Effects, ShimmerOffsetsFollowTheLettersPositions)
{
    const struct
    {
        const char* name;
        std::initializer_list<float> xs;
        std::vector<float> offsets;
        float period;
    } cases[] = {
        {"five even letters", {0, 10, 20, 30, 40}, {-0.2f, -0.45f, -0.7f, -0.95f, -1.2f}, 2.4f},
        {"uneven letters", {0, 30, 40}, {-0.2f, -0.95f, -1.2f}, 2.4f},
        {"letters on one x", {5, 5, 5}, {-0.2f, -0.2f, -0.2f}, 1.4f},
        {"one letter", {5}, {-0.2f}, 1.4f},
    };
    for (const auto& c : cases) {
        Ref<ShimmerText> shimmer = AddScript<ShimmerText>(Row(c.xs));
        shimmer->Init(2, 1.0f, 0.2f);
        ASSERT_EQ(static_cast<int32_t>(c.offsets.size()), shimmer->m_Count) << c.name;
        for (int32_t i = 0; i < shimmer->m_Count; ++i) {
            EXPECT_NEAR(c.offsets[i], shimmer->m_Offsets[i], kNear) << c.name << " letter " << i;
            EXPECT_EQ(0, shimmer->m_Letters[i]->get_color().a) << c.name;
        }
        EXPECT_NEAR(c.period, shimmer->m_Period, kNear) << c.name;
    }
}

// Each letter flashes to 0.9 and back within 1 / waves s from its start; the cycle wraps.
TEST_F(Effects, ShimmerFlashesEachLetterInTurnAndWraps)
{
    Ref<ShimmerText> shimmer = AddScript<ShimmerText>(Row({0, 10, 20, 30, 40}));
    shimmer->Init(2, 1.0f, 0.2f);
    EXPECT_FALSE(shimmer->Update(0.1f)) << "not playing";
    shimmer->Play(0.5f);
    EXPECT_TRUE(shimmer->Update(0.5f + 0.2f + 0.25f)); // the first letter mid-flash
    EXPECT_NEAR(0.9f, shimmer->m_Letters[0]->get_color().a, 1e-3f);
    EXPECT_NEAR(0.0f, shimmer->m_Letters[1]->get_color().a, 1e-3f) << "starts 0.25 s later";
    EXPECT_NEAR(0.0f, shimmer->m_Letters[4]->get_color().a, 1e-3f);
    shimmer->Update(1.0f);
    EXPECT_NEAR(0.9f, shimmer->m_Letters[4]->get_color().a, 1e-3f);
    EXPECT_NEAR(0.0f, shimmer->m_Letters[0]->get_color().a, 1e-3f) << "done";
    shimmer->Update(1.5f);
    EXPECT_NEAR(2.95f - 2.4f, shimmer->m_Time, kNear) << "wrapped by the period";
    shimmer->Stop();
    EXPECT_FALSE(shimmer->IsPlaying());
    EXPECT_EQ(0, shimmer->m_Letters[4]->get_color().a);
    // No letters: playing all the same.
    Ref<ShimmerText> empty = AddScript<ShimmerText>(UiObject("Empty", m_Canvas));
    empty->Init(2, 1.0f, 0.2f);
    empty->Play(0);
    EXPECT_TRUE(empty->Update(0.1f));
}

// The pulse runs from 1 down to 0.3 and back each second; StopBlink at 0.3 eases back to 1
// within 0.2 s; StartBlink while blinking keeps the cycle, StopBlink while idle does nothing.
TEST_F(Effects, BlinkGroupPulsesAndFadesBackWhenStopped)
{
    Ref<BlinkGroup> group = AddScript<BlinkGroup>(Row({0, 10}));
    group->Init();
    group->StopBlink();
    EXPECT_EQ(BlinkGroup::kIdle, group->GetState());
    group->StartBlink();
    group->Update(0.25f);
    group->StartBlink();
    group->Update(0.25f);
    EXPECT_NEAR(0.3f, group->GetAlpha(), kNear) << "half a cycle, not restarted";
    EXPECT_NEAR(0.3f, group->m_Graphics[1]->get_color().a, kNear);
    group->StopBlink();
    EXPECT_EQ(BlinkGroup::kFadingBack, group->GetState());
    group->Update(0.1f);
    EXPECT_NEAR(Game::Easing::OutQuad(0.3f, 1, 0.5f), group->GetAlpha(), kNear);
    group->StopBlink();
    EXPECT_EQ(BlinkGroup::kFadingBack, group->GetState()) << "fading already";
    group->Update(0.1f);
    EXPECT_EQ(1, group->GetAlpha());
    EXPECT_EQ(1, group->m_Graphics[0]->get_color().a);
    EXPECT_EQ(BlinkGroup::kIdle, group->GetState());
}

// The phases run on at 0.5 and 0.2 per second and stay within [0, 2 pi) however long the
// step; the offsets stay as Init gave them.
TEST_F(Effects, PanelShaderPhasesStayWithinATurn)
{
    Ref<PanelShader> panel = Panel();
    for (float dt : {0.5f, 13.0f, 1000.0f, 6.2831855f * 2}) {
        panel->Scroll(dt);
        EXPECT_GE(panel->m_PhaseX, 0.0f) << dt;
        EXPECT_LT(panel->m_PhaseX, PanelShader::kTwoPi) << dt;
        EXPECT_GE(panel->m_PhaseY, 0.0f) << dt;
        EXPECT_LT(panel->m_PhaseY, PanelShader::kTwoPi) << dt;
    }
    EXPECT_NEAR(0.7853982f, panel->m_OffsetA, kNear);
    EXPECT_NEAR(0.5f, panel->GetAlpha(), kNear);
    panel->SetFloat(0.25f);
    EXPECT_EQ(0.25f, panel->GetFloat()) << "stored; the -1 property id sets nothing";
}

// Shown everywhere but on the play scene (build index 4) with the effects-off flag set.
TEST_F(Effects, PanelShaderHidesInPlayOnlyWithEffectsOff)
{
    Ref<PanelShader> panel = Panel();
    const struct
    {
        int32_t scene;
        bool effectsOff;
        bool visible;
    } cases[] = {{2, false, true}, {2, true, true}, {4, false, true}, {4, true, false}};
    for (const auto& c : cases) {
        m_Manager->m_Scenes->m_SceneIndex = c.scene;
        Game::InGame::InGameSystem::GetStatics().control->effectsOff = c.effectsOff;
        panel->SetAlphaInGame(0.75f);
        EXPECT_EQ(c.visible, panel->IsVisible()) << "scene " << c.scene << " effects off " << c.effectsOff;
        EXPECT_NEAR(0.75f, panel->GetAlpha(), kNear);
    }
}

// An empty graphic builds no vertices in the graphic pass but is still a raycast target
// over its rectangle; an image beside it builds its quad.
TEST_F(Effects, AnEmptyGraphicHasNoVerticesAndIsStillHit)
{
    Ref<GameObject> object = UiObject("Touch Area", m_Canvas);
    object->GetComponent<VorlaEngine::RectTransform>()->set_sizeDelta(VorlaEngine::Vector2(40, 40));
    Ref<EmptyGraphic> empty = AddScript<EmptyGraphic>(object);
    Ref<Graphic> image = UiObject("Image", m_Canvas)->AddComponent<VorlaEngine::UI::Image>().Get();
    Ref<VorlaEngine::UI::VertexHelper> helper = TarnicNew<VorlaEngine::UI::VertexHelper>();
    static_cast<Graphic*>(empty.Get())->OnPopulateMesh(helper);
    EXPECT_EQ(0, helper->get_vertexCount());
    image->OnPopulateMesh(helper);
    EXPECT_EQ(4, helper->get_vertexCount());
    Frames(2);
    EXPECT_TRUE(empty->get_raycastTarget());
    EXPECT_TRUE(empty->Raycast(VorlaEngine::Vector2(0, 0), nullptr));
}

} // namespace

// The menu's widgets find their pulse and panel backgrounds by the interfaces they ask of
// them: the blink group and the panel shader answer as those, and calls through them act.
TEST_F(Effects, TheBlinkGroupAndPanelShaderServeTheWidgetsInterfaces)
{
    Ref<BlinkGroup> group = AddScript<BlinkGroup>(Row({0, 10}));
    Ref<Game::UI::IBlinkGroup> blink = group->GetComponentInChildren<Game::UI::IBlinkGroup>(true);
    ASSERT_TRUE(blink);
    blink->Init();
    blink->StartBlink();
    blink->Update(0.5f);
    EXPECT_NEAR(0.3f, group->GetAlpha(), kNear);

    Ref<PanelShader> panel = Panel();
    Ref<Game::UI::IPanelDecoration> decoration = panel->GetComponentInChildren<Game::UI::IPanelDecoration>(true);
    ASSERT_TRUE(decoration);
    decoration->SetAlpha(0.25f);
    EXPECT_NEAR(0.25f, panel->GetAlpha(), kNear);
}
