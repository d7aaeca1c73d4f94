// The ship page as live UI objects under the overlay canvas, stepped from the player loop at
// the fixed step: its owner's command boxes reach it as buttons, drags over the strip come
// from the shell's touches through the event system and the page canvas's raycaster.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/menu/pages/ShipCarousel.h"
#include "Game/ui/menu/pages/ShipSelectPage.h"
#include "Game/ui/menu/tests/PagesFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

TARNIC_DEFINE_CLASS(MenuUiTests::RecordingOwner, "MenuUiTests", "RecordingOwner", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuUiTests::RecordingOwner, Game::UI::IMenuOwner);
    TARNIC_IMPLEMENTS(b, MenuUiTests::RecordingOwner, Game::UI::IPageSwitcher);
    TarnicAddConstructor<MenuUiTests::RecordingOwner>(b);
})

namespace MenuUiTests {
namespace {

using Game::UI::ShipCarousel;
using Game::UI::ShipSelectPage;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;

std::string LanguageText(int32_t index)
{
    return tarnic_string_to_utf8(Game::GameConfig::GetTexts()[index].Get());
}

class ShipPage : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        Ref<GameObject> root = PageRoot("Ship Page");
        m_Page = root->AddComponent<ShipSelectPage>();
        Ref<GameObject> captionObject = Child("Caption", root, Vector2(0, 400), Vector2(400, 80));
        Ref<Game::UI::CaptionPanel> caption = captionObject->AddComponent<Game::UI::CaptionPanel>();
        caption->bars[0] =
            AddImage(Child("Bar A", captionObject, Vector2(0, 10), Vector2(300, 20)))->get_rectTransform();
        caption->bars[1] =
            AddImage(Child("Bar B", captionObject, Vector2(0, -10), Vector2(300, 20)))->get_rectTransform();
        caption->secondBar =
            AddImage(Child("Second", captionObject, Vector2(0, -30), Vector2(200, 20)))->get_rectTransform();
        caption->line1 = Line(captionObject, Vector2(-20, 10));
        caption->line2 = Line(captionObject, Vector2(-20, -10));
        m_Page->descriptionPanel =
            AddImage(Child("Description", root, Vector2(0, -300), Vector2(500, 160)))->get_rectTransform();
        m_Page->description = Line(m_Page->descriptionPanel->get_gameObject(), Vector2(0, 0));
        m_Page->nameText = AddText(Child("Name", root, Vector2(0, 300), Vector2(300, 40)));
        m_Page->picture = AddImage(Child("Picture", root, Vector2(0, 200), Vector2(10, 10)));
        m_Texture = TarnicNew<VorlaEngine::Texture2D>(64, 64);
        for (int i = 1; i <= 6; ++i)
            m_Page->pictures[i] = VorlaEngine::Sprite::Create(m_Texture, VorlaEngine::Rect(0, 0, 8.0f * i, 8),
                                                              Vector2(0.5f, 0.5f), 100.0f);
        // The strip: 484 wide, a touch target of all six pictures.
        Ref<GameObject> strip = Child("Strip", root, Vector2(0, 0), Vector2(484, 300));
        strip->AddComponent<ShipCarousel>();
        AddImage(Child("Pictures", strip, Vector2(0, 0), Vector2(3000, 300)), true);
        m_Page->Init(m_Owner);
        m_Carousel = m_Page->carousel;
        Ref<ShipSelectPage> page = m_Page;
        gAfterUpdate = [page] { page->Update(Game::kTick); };
    }
    void TearDown() override
    {
        for (int i = 1; i <= 6 && m_Page; ++i)
            VorlaEngine::Object::DestroyImmediate(m_Page->pictures[i]);
        VorlaEngine::Object::DestroyImmediate(m_Texture);
        m_Texture = nullptr;
        m_Page = nullptr;
        m_Carousel = nullptr;
        PagesTest::TearDown();
    }
    // Opens the page and steps until the caption is open.
    void OpenPage()
    {
        m_Page->Open(false);
        Steps(40);
        ASSERT_TRUE(m_Page->caption->IsOpen());
        m_Owner->m_Calls.clear();
    }
    float StripX() { return m_Carousel->strip->get_anchoredPosition().x; }
    std::string Name() { return tarnic_string_to_utf8(m_Page->nameText->get_text().Get()); }

    Ref<ShipSelectPage> m_Page;
    Ref<ShipCarousel> m_Carousel;
    Ref<VorlaEngine::Texture2D> m_Texture;
};

TEST_F(ShipPage, TheBoxesStepBetweenShipsRelabelAtTheEndsAndLeaveFromThem)
{
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
    m_Page->Open(false);
    EXPECT_EQ((std::vector<std::string>{"show 1 0 21 26", "show 2 1 23 28"}), m_Owner->m_Calls);
    EXPECT_EQ("ASTER", Name());
    EXPECT_EQ(m_Page->pictures[1].Get(), m_Page->picture->get_sprite().Get());
    EXPECT_EQ(8.0f, m_Page->picture->get_rectTransform()->get_sizeDelta().x);
    // While the caption opens the boxes do nothing.
    EXPECT_TRUE(m_Page->IsBusy());
    m_Page->OnButton(1);
    EXPECT_EQ(0, m_Page->GetSelected());
    Steps(40);
    ASSERT_FALSE(m_Page->IsBusy());
    m_Owner->m_Calls.clear();

    // On ship 0 the left box leaves; the right steps to ship 1 and gives the left its
    // stepping labels.
    m_Page->OnButton(0);
    EXPECT_EQ((std::vector<std::string>{"back"}), m_Owner->m_Calls);
    m_Owner->m_Calls.clear();
    m_Page->OnButton(1);
    EXPECT_EQ(1, m_Page->GetSelected());
    EXPECT_EQ((std::vector<std::string>{"show 1 0 22 27"}), m_Owner->m_Calls);
    EXPECT_EQ("BOREAS", Name());
    EXPECT_EQ(m_Page->pictures[2].Get(), m_Page->picture->get_sprite().Get());
    EXPECT_EQ(16.0f, m_Page->picture->get_rectTransform()->get_sizeDelta().x);
    EXPECT_EQ(LanguageText(51), Shown(m_Page->description));
    EXPECT_EQ(-484.0f, m_Carousel->target.x);
    // The strip glides there.
    Steps(60);
    EXPECT_NEAR(-484.0f, StripX(), 0.5f);
    m_Owner->m_Calls.clear();
    m_Page->OnButton(0);
    EXPECT_EQ(0, m_Page->GetSelected());
    EXPECT_EQ((std::vector<std::string>{"show 1 0 21 26"}), m_Owner->m_Calls);

    // Up to ship 5: the right box then leaves, and stepping back gives it 23/28 again.
    for (int i = 0; i < 5; ++i)
        m_Page->OnButton(1);
    EXPECT_EQ(5, m_Page->GetSelected());
    EXPECT_EQ("FORNAX", Name());
    EXPECT_EQ("show 2 1 21 26", m_Owner->m_Calls.back());
    m_Owner->m_Calls.clear();
    m_Page->OnButton(1);
    EXPECT_EQ(5, m_Page->GetSelected());
    EXPECT_EQ((std::vector<std::string>{"back"}), m_Owner->m_Calls);
    m_Owner->m_Calls.clear();
    m_Page->OnButton(0);
    EXPECT_EQ((std::vector<std::string>{"show 2 1 23 28"}), m_Owner->m_Calls);
    // Other buttons are ignored.
    m_Owner->m_Calls.clear();
    m_Page->OnButton(2);
    EXPECT_EQ(4, m_Page->GetSelected());
    EXPECT_TRUE(m_Owner->m_Calls.empty());

    // Opening again starts from ship 0.
    m_Page->Open(true);
    EXPECT_EQ(0, m_Page->GetSelected());
    EXPECT_EQ(0.0f, StripX());
    EXPECT_EQ(ShipSelectPage::kOpen, m_Page->panelState);
    EXPECT_EQ(LanguageText(48), Shown(m_Page->description));
}

TEST_F(ShipPage, ADragFollowsTheFingerAndStepsOnlyWhenFlickedOrPulledPastHalfTheStrip)
{
    OpenPage();
    // A slow short drag and a still release: the strip glides back, no step.
    Touch(0, 100, 0);
    for (int i = 1; i <= 10; ++i)
        Touch(1, 100 - 10.0f * i, 0);
    ASSERT_TRUE(m_Carousel->dragging);
    const float followed = StripX();
    EXPECT_LT(followed, -80.0f);
    EXPECT_GT(followed, -101.0f);
    Steps(3);
    Touch(3, 0, 0);
    EXPECT_FALSE(m_Carousel->dragging);
    EXPECT_EQ(0, m_Carousel->index);
    Steps(60);
    EXPECT_NEAR(0.0f, StripX(), 0.5f);

    // A slow drag of more than half the strip (242) to the left, held still, steps forward.
    Touch(0, 200, 0);
    for (int i = 1; i <= 30; ++i)
        Touch(1, 200 - 10.0f * i, 0);
    Steps(3);
    Touch(3, -100, 0);
    EXPECT_EQ(1, m_Carousel->index);
    EXPECT_EQ(1, m_Page->GetSelected());
    EXPECT_FALSE(m_Carousel->dragging);
    Steps(60);
    EXPECT_NEAR(-484.0f, StripX(), 0.5f);

    // A short quick flick to the left steps forward though it moved far less than half.
    Touch(0, 0, 0);
    Touch(1, -20, 0);
    Touch(1, -60, 0);
    Touch(1, -120, 0);
    Touch(3, -120, 0);
    EXPECT_EQ(2, m_Carousel->index);
    Steps(60);
    EXPECT_NEAR(-968.0f, StripX(), 0.5f);

    // A flick to the right steps back.
    Touch(0, 0, 0);
    Touch(1, 20, 0);
    Touch(1, 60, 0);
    Touch(1, 120, 0);
    Touch(3, 120, 0);
    EXPECT_EQ(1, m_Carousel->index);
}

TEST_F(ShipPage, AStepPastAnEndChangesNothing)
{
    OpenPage();
    // Ship 0, pulled to the right past half the strip: committed, but there is no ship -1.
    Touch(0, -200, 0);
    for (int i = 1; i <= 30; ++i)
        Touch(1, -200 + 10.0f * i, 0);
    Steps(3);
    Touch(3, 100, 0);
    EXPECT_FALSE(m_Carousel->dragging);
    EXPECT_EQ(0, m_Carousel->index);
    EXPECT_EQ(0, m_Page->GetSelected());
    EXPECT_TRUE(m_Owner->m_Calls.empty());
    Steps(60);
    EXPECT_NEAR(0.0f, StripX(), 0.5f);
    // Step and StepBy past the end do nothing either.
    m_Carousel->Step(false);
    m_Carousel->StepBy(false);
    EXPECT_EQ(0, m_Carousel->index);
    EXPECT_EQ(0.0f, m_Carousel->target.x);
    for (int i = 0; i < 7; ++i)
        m_Carousel->StepBy(true);
    EXPECT_EQ(5, m_Carousel->index);
    EXPECT_EQ(-5 * 484.0f, m_Carousel->target.x);
}

TEST_F(ShipPage, ThePanelUnfoldsThenTypesAndTheCanvasGoesOffOnlyAfterTheCaptionCloses)
{
    m_Page->Open(false);
    EXPECT_EQ(Vector2(0, 0), m_Page->descriptionPanel->get_sizeDelta());
    EXPECT_EQ("", Shown(m_Page->description));
    Steps(4);
    const Vector2 part = m_Page->descriptionPanel->get_sizeDelta();
    EXPECT_GT(part.x, 0.0f);
    EXPECT_LT(part.x, 500.0f);
    Steps(5);
    EXPECT_EQ(Vector2(500, 160), m_Page->descriptionPanel->get_sizeDelta());
    EXPECT_EQ(ShipSelectPage::kOpen, m_Page->panelState);
    Steps(40);
    EXPECT_EQ(LanguageText(48), Shown(m_Page->description));

    m_Owner->m_Calls.clear();
    m_Page->Close(false);
    EXPECT_EQ((std::vector<std::string>{"close -1"}), m_Owner->m_Calls);
    // The panel folds within its step; the canvas stays on while the caption still closes.
    Steps(9);
    EXPECT_EQ(ShipSelectPage::kFolded, m_Page->panelState);
    EXPECT_EQ(Vector2(0, 0), m_Page->descriptionPanel->get_sizeDelta());
    EXPECT_TRUE(m_Page->caption->IsAnimating());
    EXPECT_TRUE(m_Page->pageCanvas->get_enabled());
    int frames = 0;
    while (m_Page->pageCanvas->get_enabled() && frames < 120) {
        Step();
        ++frames;
    }
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
    EXPECT_FALSE(m_Page->caption->IsAnimating());
    EXPECT_FALSE(m_Page->Update(Game::kTick));

    // Closed at once: everything off in the call.
    m_Page->Open(true);
    m_Owner->m_Calls.clear();
    m_Page->Close(true);
    EXPECT_EQ((std::vector<std::string>{"hide -1"}), m_Owner->m_Calls);
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
}

} // namespace
} // namespace MenuUiTests
