// The title screen's objects as the title scene holds them (a canvas of images and texts,
// two ring renderers, a logo circle of four parts, two message lines with letter nodes, two
// shimmering captions of one-letter texts, a camera tagged "MainCamera"), under a root
// tagged as the scene root: the root manager's scene loader finds it in the first frame and
// drives it at the fixed step. Touches come from the shell's touch table.
#pragma once

#include <vector>

#include "Classes/TouchInput.h"
#include "Game/InGame/panels/tests/PanelFixture.h"
#include "Game/ui/effects/ShimmerText.h"
#include "Game/ui/title/TitleLogoRing.h"
#include "Game/ui/title/TitleRingGlow.h"
#include "Game/ui/title/TitleScreen.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace TitleTests {

class TitleScene : public PanelTests::PanelScene
{
protected:
    using TitleScreen = Game::UI::TitleScreen;
    using GameObject = VorlaEngine::GameObject;
    using Graphic = VorlaEngine::UI::Graphic;

    static constexpr int32_t kMessageLetters = 5;

    void SetUp() override
    {
        PanelTests::PanelScene::SetUp();
        ResetTouches();
        UseBuiltinShaders({"UI/Default"});
        Build();
    }
    void TearDown() override
    {
        for (UITouch* touch : m_Touches)
            touch->Release();
        m_Touches.clear();
        ResetTouches();
        // The gradient's native record goes with its finalizer: nothing may hold it when
        // the fixture collects.
        if (m_Title)
            m_Title->m_GlowGradient = nullptr;
        m_Title = nullptr;
        m_Canvas = nullptr;
        DestroyDefaultUIMaterial();
        PanelTests::PanelScene::TearDown();
    }

    // The canvases' default material the graphics drew with, made on first use: an asset
    // nothing else destroys.
    static void DestroyDefaultUIMaterial()
    {
        if (::Object* material = UI::Canvas::GetDefaultCanvasMaterial())
            DestroyObjectImmediate(material);
    }

    Ref<GameObject> UiObject(const char* name, Ref<GameObject> parent, float x = 0)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->AddComponent<VorlaEngine::RectTransform>();
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        object->get_transform()->SetParent(parent->get_transform(), false);
        object->get_transform()->set_localPosition(VorlaEngine::Vector3(x, 0, 0));
        return object;
    }
    Ref<Graphic> Image(const char* name, Ref<GameObject> parent = nullptr, float x = 0)
    {
        return UiObject(name, parent ? parent : m_Canvas, x)->AddComponent<VorlaEngine::UI::Image>().Get();
    }
    Ref<Game::UI::ShimmerText> Caption(const char* name, const char* letters)
    {
        Ref<GameObject> row = UiObject(name, m_Canvas);
        for (int32_t i = 0; letters[i] != '\0'; ++i) {
            char one[2] = {letters[i], '\0'};
            Ref<VorlaEngine::UI::Text> letter =
                UiObject(one, row, 26.0f * static_cast<float>(i))->AddComponent<VorlaEngine::UI::Text>();
            letter->set_text(tarnic_string_new(one));
        }
        return AddScript<Game::UI::ShimmerText>(row);
    }

    void Build()
    {
        Ref<GameObject> camera = NewObject("Title Camera");
        camera->AddComponent<VorlaEngine::Camera>();
        camera->set_tag(tarnic_string_new(TitleScreen::kCameraTag));
        m_Canvas = NewObject("Title Canvas");
        m_Canvas->AddComponent<VorlaEngine::RectTransform>();
        m_Canvas->AddComponent<VorlaEngine::Canvas>();

        Ref<GameObject> root = NewObject("Title Root");
        root->set_tag(tarnic_string_new(Game::SceneLoader::kSceneRootTag));
        m_Title = AddScript<TitleScreen>(root);
        TitleScreen& t = *m_Title;
        t.m_Backdrop = Image("Backdrop");
        t.m_VersionLabel = UiObject("Version", m_Canvas)->AddComponent<VorlaEngine::UI::Text>();
        t.m_NoticeLabel = UiObject("Notice", m_Canvas)->AddComponent<VorlaEngine::UI::Text>().Get();
        t.m_FirstPortrait = Image("Portrait A", nullptr, 88.5f);
        t.m_SecondPortrait = Image("Portrait B", nullptr, -47.5f);
        Ref<GameObject> circle = UiObject("Logo Circle", m_Canvas);
        t.m_LogoCircle = AddScript<Game::UI::TitleLogoRing>(circle);
        t.m_LogoCircle->m_Parts = Array<Ref<VorlaEngine::Transform>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            t.m_LogoCircle->m_Parts[i] = Image("Logo Ring", circle)->get_transform();
        for (int32_t i = 0; i < 2; ++i) {
            Ref<GameObject> ring = NewObject("Entry Ring");
            Ref<VorlaEngine::SpriteRenderer> renderer = ring->AddComponent<VorlaEngine::SpriteRenderer>();
            t.m_EntryRings[i] = AddScript<Game::UI::TitleRingGlow>(ring);
            t.m_EntryRings[i]->m_Renderer = renderer.Get();
        }
        t.m_EntryCircle = Image("Entry Circle");
        t.m_EntryGlow = Image("Entry Glow");
        t.m_TopWipe = Image("Top Wipe");
        t.m_BottomWipe = Image("Bottom Wipe");
        t.m_LeftSweepLine = Image("Left Sweep Line");
        t.m_RightSweepLine = Image("Right Sweep Line");
        t.m_LeftThinLine = Image("Left Thin Line");
        t.m_RightThinLine = Image("Right Thin Line");
        t.m_SmallCircle0 = Image("Small Circle 0");
        t.m_SmallCircle1 = Image("Small Circle 1");
        t.m_Logo = Image("Logo", circle);
        t.m_MessageLines = Array<Ref<VorlaEngine::Transform>>::New(2);
        t.m_MessageNodes = Array<Ref<GameObject>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            t.m_MessageLines[i] = Image("Message Line")->get_transform();
            Ref<GameObject> node = UiObject("Message Node", m_Canvas);
            for (int32_t k = 0; k < kMessageLetters; ++k)
                Image("Letter", node, 20.0f * static_cast<float>(k));
            t.m_MessageNodes[i] = node;
        }
        t.m_TouchCaption = Caption("Touch Caption", "TOUCH");
        t.m_AccessCaption = Caption("Access Caption", "ACCESS");
    }

    // One frame at the fixed step, the shell's touches published first.
    void Step()
    {
        ShellUpdateTouches();
        Frame(1.0 / 60);
    }
    // Steps until the title's state is `state` (false after `limit` frames).
    bool StepUntil(int32_t state, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            if (m_Title->GetState() == state)
                return true;
            Step();
        }
        return m_Title->GetState() == state;
    }

    void FingerDown()
    {
        UITouch* touch = UITouch::Create();
        touch->location = touch->previousLocation = {187, 333};
        touch->phase = 0;
        touch->timestamp = 0.01;
        m_Touches.push_back(touch);
        ShellProcessTouches({touch}, {touch});
    }

    Ref<GameTests::TestFader> Fader(int32_t index)
    {
        return dynamic_cast<GameTests::TestFader*>(m_Manager->m_States->m_States[index].Get());
    }

    Ref<TitleScreen> m_Title;
    Ref<GameObject> m_Canvas;
    std::vector<UITouch*> m_Touches;
};

} // namespace TitleTests
