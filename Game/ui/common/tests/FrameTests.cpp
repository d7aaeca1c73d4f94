// The menu frame, the frame corners and the message ticker as live UI objects, stepped as
// their owner screen steps them; the corners' status bar is the root manager's.
#include <gtest/gtest.h>

#include <string>

#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/FrameCorners.h"
#include "Game/ui/common/MenuFrame.h"
#include "Game/ui/common/MessageTicker.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace MenuUiTests {
namespace {

using GameTests::MakeUiChild;
using VorlaEngine::Color;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Image;

Ref<Image> AddImage(Ref<VorlaEngine::GameObject> object)
{
    object->AddComponent<VorlaEngine::CanvasRenderer>();
    return object->AddComponent<Image>();
}

class Frame : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        Ref<VorlaEngine::GameObject> root = Keep(MakeUiChild("Menu Frame", nullptr, Vector2(0, 0), Vector2(640, 1136)));
        m_Frame = root->AddComponent<Game::UI::MenuFrame>();
        for (int i = 0; i < 6; ++i) {
            m_Panes[i] = AddImage(MakeUiChild("Pane", root, Vector2(0, 0), Vector2(1, 1)));
            m_Panes[i]->set_color(Color(0.2f, 0.3f, 0.4f, 1));
        }
        m_Frame->Init();
    }
    Vector2 Size(int i) { return m_Panes[i]->get_rectTransform()->get_sizeDelta(); }
    void Run(float seconds)
    {
        for (float t = 0; t < seconds - 1e-6f; t += 1.0f / 60)
            m_Frame->Update(1.0f / 60);
    }

    Ref<Game::UI::MenuFrame> m_Frame;
    Ref<Image> m_Panes[6];
};

TEST_F(Frame, RevealOpensTheIrisAndLeavesEveryGraphicOff)
{
    const Vector2 full[6] = {Vector2(0, 0),     Vector2(320, 1136), Vector2(320, 1136),
                             Vector2(640, 568), Vector2(640, 568),  Vector2(320, 1136)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(full[i], Size(i)) << i;
    m_Frame->Reveal(false);
    EXPECT_TRUE(m_Frame->IsAnimating());
    // At 0.125 s: InCubic(0, 1, 0.5) = 0.125, a square 362.5 wide; the bars lose half of it.
    m_Frame->Update(0.125f);
    EXPECT_FLOAT_EQ(0.125f, m_Frame->GetProgress());
    EXPECT_EQ(Vector2(362.5f, 362.5f), Size(0));
    EXPECT_EQ(Vector2(320 - 181.25f, 1136), Size(1));
    EXPECT_EQ(Vector2(640, 568 - 181.25f), Size(4));
    EXPECT_EQ(full[5], Size(5));
    EXPECT_TRUE(m_Panes[0]->get_enabled());
    m_Frame->Update(0.125f);
    EXPECT_FALSE(m_Frame->IsAnimating());
    EXPECT_EQ(1.0f, m_Frame->GetProgress());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(m_Panes[i]->get_enabled()) << i;
    EXPECT_FALSE(m_Frame->IsVisible());

    // At once: off, and every rectangle 0 by 0.
    m_Frame->Cover(true);
    m_Frame->Reveal(true);
    EXPECT_FALSE(m_Frame->IsAnimating());
    EXPECT_EQ(Vector2(0, 0), Size(1));
    EXPECT_EQ(Vector2(0, 0), Size(5));
    EXPECT_FALSE(m_Panes[3]->get_enabled());
}

TEST_F(Frame, CoverClosesToFullSizesWithTheSquareShut)
{
    m_Frame->Reveal(true);
    m_Frame->Cover(false);
    EXPECT_EQ(0.0f, m_Frame->GetProgress());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(m_Panes[i]->get_enabled()) << i;
    // The eased value runs from 1 down to 0: at 0.05 s, 0.8 of the opening.
    m_Frame->Update(0.05f);
    EXPECT_FLOAT_EQ(0.8f, m_Frame->GetProgress());
    EXPECT_NEAR(2320.0f, Size(0).x, 1e-2f);
    Run(0.25f);
    EXPECT_FALSE(m_Frame->IsAnimating());
    EXPECT_EQ(1.0f, m_Frame->GetProgress());
    EXPECT_EQ(Vector2(0, 0), Size(0));
    EXPECT_EQ(Vector2(320, 1136), Size(2));
    EXPECT_EQ(Vector2(640, 568), Size(3));
    EXPECT_TRUE(m_Panes[0]->get_enabled());
    // SetProgress applies the cubic opening directly.
    m_Frame->SetProgress(0.5f);
    EXPECT_EQ(Vector2(362.5f, 362.5f), Size(0));
}

TEST_F(Frame, AlphaAndVisibilityReachOnlyTheirPanes)
{
    m_Panes[5]->set_color(Color(1, 0, 0, 0.5f));
    m_Frame->SetAlpha(0.25f);
    EXPECT_EQ(0.25f, m_Frame->GetAlpha());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Color(0.2f, 0.3f, 0.4f, 0.25f), m_Panes[i]->get_color()) << i;
    EXPECT_EQ(Color(1, 0, 0, 0.5f), m_Panes[5]->get_color());
    m_Frame->SetVisible(false);
    EXPECT_FALSE(m_Panes[0]->get_enabled());
    EXPECT_TRUE(m_Panes[1]->get_enabled());
    EXPECT_FALSE(m_Frame->IsVisible());
}

class Corners : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Root = Keep(MakeUiChild("Corners", nullptr, Vector2(0, 0), Vector2(640, 1136)));
        m_Corners = m_Root->AddComponent<Game::UI::FrameCorners>();
        m_Corners->corners = Array<Ref<VorlaEngine::UI::Graphic>>::New(4);
        const Vector2 places[4] = {Vector2(-300, 540), Vector2(300, 540), Vector2(-300, -540), Vector2(300, -540)};
        for (int i = 0; i < 4; ++i) {
            Ref<Image> image = AddImage(MakeUiChild("Corner", m_Root, places[i], Vector2(40, 40)));
            m_Corners->corners[i] = image;
        }
        // A renderer below the status bar, to read its sorting layer.
        Ref<VorlaEngine::GameObject> clock = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Clock"));
        clock->get_transform()->SetParent(m_StatusBarObject->get_transform(), false);
        m_Clock = clock->AddComponent<VorlaEngine::SpriteRenderer>();
        m_Manager->m_StatusBar->Init();
        TagManager& tags = GetTagManager();
        if (!tags.IsSortingLayerIDValid(Game::UI::FrameCorners::kMenuFrontLayer))
            tags.AddSortingLayer("MenuFront", Game::UI::FrameCorners::kMenuFrontLayer);
    }
    Vector3 Place(int i) { return m_Corners->corners[i]->get_rectTransform()->get_localPosition(); }

    Ref<VorlaEngine::GameObject> m_Root;
    Ref<Game::UI::FrameCorners> m_Corners;
    Ref<VorlaEngine::SpriteRenderer> m_Clock;
};

TEST_F(Corners, TheCornersFlyInDiagonallyToTheirPlaces)
{
    m_Corners->Init();
    m_Corners->Open(0, false);
    EXPECT_TRUE(m_Corners->IsBusy());
    EXPECT_EQ(Vector3(-368, 608, 0), Place(0));
    // OutQuad(1, 0, 0.5) = 0.25 of the 68-unit offsets.
    m_Corners->Update(0.1f);
    const Vector3 expected[4] = {Vector3(-317, 557, 0), Vector3(317, 557, 0), Vector3(-317, -557, 0),
                                 Vector3(317, -557, 0)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, Place(i).x, 1e-3f);
        EXPECT_NEAR(expected[i].y, Place(i).y, 1e-3f);
    }
    m_Corners->Update(0.1f);
    EXPECT_FALSE(m_Corners->IsBusy());
    EXPECT_EQ(Vector3(300, -540, 0), Place(3));
    EXPECT_EQ(0.0f, m_Corners->GetProgress());
    // At once: at rest; beyond 1 the corners go further out.
    m_Corners->Open(0, true);
    EXPECT_FALSE(m_Corners->IsBusy());
    m_Corners->SetProgress(2);
    EXPECT_EQ(Vector3(-436, 676, 0), Place(0));
}

TEST_F(Corners, TheTintMixesWhiteTowardTheColourByTheFirstCornersRed)
{
    const struct
    {
        float firstRed;
        Color expected;
    } cases[] = {
        {1.0f, Color(1, 1, 1, 1)}, {0.0f, Color(0.2f, 0.4f, 0.6f, 0.8f)}, {0.5f, Color(0.6f, 0.7f, 0.8f, 0.9f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstRed);
        m_Corners->corners[0]->set_color(Color(c.firstRed, 1, 1, 1));
        m_Corners->Init();
        m_Corners->SetTint(0.2f, 0.4f, 0.6f, 0.8f);
        for (int i = 0; i < 4; ++i) {
            const Color got = m_Corners->corners[i]->get_color();
            EXPECT_NEAR(c.expected.r, got.r, 1e-6f);
            EXPECT_NEAR(c.expected.g, got.g, 1e-6f);
            EXPECT_NEAR(c.expected.b, got.b, 1e-6f);
            EXPECT_NEAR(c.expected.a, got.a, 1e-6f);
        }
        EXPECT_EQ(m_Corners->corners[0]->get_color(), m_Corners->GetColor());
    }
}

TEST_F(Corners, InTheMenuSceneTheCornersHoldTheStatusBarUntilExit)
{
    const struct
    {
        int32_t scene;
        bool takes;
    } cases[] = {{2, true}, {1, false}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        m_Manager->m_Scenes->m_SceneIndex = c.scene;
        m_Clock->set_sortingLayerID(0);
        Ref<Game::UI::FrameCorners> corners = m_Root->AddComponent<Game::UI::FrameCorners>();
        corners->corners = m_Corners->corners;
        corners->Init();
        Ref<VorlaEngine::Transform> parent = m_StatusBarObject->get_transform()->get_parent();
        EXPECT_EQ(c.takes ? m_Root->get_transform().Get() : nullptr, parent.Get());
        EXPECT_EQ(c.takes ? Game::UI::FrameCorners::kMenuFrontLayer : 0, m_Clock->get_sortingLayerID());
        corners->Exit();
        EXPECT_FALSE(m_StatusBarObject->get_transform()->get_parent());
        VorlaEngine::Object::DestroyImmediate(corners);
    }
}

class Ticker : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        Ref<VorlaEngine::Font> font = FixedFont();
        Ref<VorlaEngine::GameObject> root = Keep(MakeUiChild("Ticker", nullptr, Vector2(0, 0), Vector2(640, 60)));
        m_Ticker = root->AddComponent<Game::UI::MessageTicker>();
        Ref<VorlaEngine::GameObject> bar = MakeUiChild("Bar", root, Vector2(0, 0), Vector2(520, 40));
        m_Ticker->bar = bar->GetComponent<VorlaEngine::RectTransform>();
        m_Ticker->icons = Array<Ref<VorlaEngine::Transform>>::New(1);
        m_Ticker->icons[0] = MakeUiChild("Icon", root, Vector2(-280, 0), Vector2(30, 30))->get_transform();
        Ref<VorlaEngine::GameObject> window = MakeUiChild("Window", root, Vector2(0, 0), Vector2(500, 40));
        Ref<VorlaEngine::GameObject> line = MakeUiChild("Line", window, Vector2(0, 0), Vector2(10, 40));
        line->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Text> text = line->AddComponent<VorlaEngine::UI::Text>();
        text->set_font(font);
        text->set_fontSize(10);
        m_Ticker->Init(tarnic_string_new(std::string(30, 'o').c_str()));
    }
    void TearDown() override
    {
        m_Ticker = nullptr;
        MenuUiTest::TearDown();
    }
    float TextX() { return m_Ticker->textRect->get_localPosition().x; }
    // Seconds of 1/60 s updates.
    void Run(float seconds)
    {
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i)
            m_Ticker->Update(1.0f / 60);
    }

    Ref<Game::UI::MessageTicker> m_Ticker;
};

TEST_F(Ticker, TheMessageSlidesInRestsScrollsOutAndComesAgain)
{
    // Thirty 10-unit glyphs: a 300-wide message resting at 0 in a 500-wide window.
    EXPECT_EQ(300.0f, m_Ticker->textRect->get_sizeDelta().x);
    EXPECT_EQ(-300.0f, m_Ticker->endX);
    m_Ticker->Open();
    EXPECT_EQ(Vector2(0, 0), m_Ticker->bar->get_sizeDelta());
    EXPECT_EQ(Vector3(0, 0, 0), m_Ticker->icons[0]->get_localScale());
    m_Ticker->Update(0.1f);
    EXPECT_NEAR(520.0f * 0.75f, m_Ticker->bar->get_sizeDelta().x, 1e-3f);
    EXPECT_EQ(40.0f, m_Ticker->bar->get_sizeDelta().y);
    m_Ticker->Update(0.1f);
    EXPECT_EQ(Game::UI::MessageTicker::kSliding, m_Ticker->state);
    EXPECT_EQ(Vector2(520, 40), m_Ticker->bar->get_sizeDelta());
    EXPECT_EQ(Vector3(1, 1, 1), m_Ticker->icons[0]->get_localScale());
    // The slide starts from the right edge: 500, eased to 0 over 1 s.
    m_Ticker->Update(0);
    EXPECT_EQ(500.0f, TextX());
    m_Ticker->Update(0.5f);
    EXPECT_NEAR(125.0f, TextX(), 1e-3f);
    m_Ticker->Update(0.5f);
    EXPECT_EQ(0.0f, TextX());
    EXPECT_EQ(Game::UI::MessageTicker::kResting, m_Ticker->state);
    m_Ticker->Update(1.0f);
    EXPECT_EQ(Game::UI::MessageTicker::kScrolling, m_Ticker->state);
    // 60 units a second: -300 after 5 s, then in again from 500.
    Run(2.5f);
    EXPECT_NEAR(-150.0f, TextX(), 0.1f);
    int frames = 150;
    while (m_Ticker->state == Game::UI::MessageTicker::kScrolling && frames < 400) {
        m_Ticker->Update(1.0f / 60);
        ++frames;
    }
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 301);
    EXPECT_EQ(Game::UI::MessageTicker::kSliding, m_Ticker->state);
    EXPECT_EQ(500.0f, TextX());
}

TEST_F(Ticker, ALongFrameEndsTheSlideAndSpendsTheRestOfItResting)
{
    m_Ticker->ShowImmediate();
    EXPECT_EQ(Vector2(520, 40), m_Ticker->bar->get_sizeDelta());
    EXPECT_EQ(0.0f, TextX());
    m_Ticker->state = Game::UI::MessageTicker::kSliding;
    m_Ticker->Update(1.5f);
    EXPECT_EQ(Game::UI::MessageTicker::kResting, m_Ticker->state);
    EXPECT_NEAR(0.5f, m_Ticker->time, 1e-5f);
    EXPECT_EQ(0.0f, TextX());
    // A new text moves the end and rests the message again.
    m_Ticker->SetText(tarnic_string_new("oooo"));
    EXPECT_EQ(-40.0f, m_Ticker->endX);
    EXPECT_EQ(0.0f, m_Ticker->time);
    EXPECT_EQ(std::string("oooo"), tarnic_string_to_utf8(m_Ticker->GetText().Get()));
    // Closing hides the holder at once; the unseen fold still runs.
    m_Ticker->Close();
    EXPECT_FALSE(m_Ticker->get_gameObject()->get_activeSelf());
    m_Ticker->Update(0.25f);
    EXPECT_EQ(Game::UI::MessageTicker::kClosed, m_Ticker->state);
    EXPECT_EQ(Vector2(0, 0), m_Ticker->bar->get_sizeDelta());
}

} // namespace
} // namespace MenuUiTests
