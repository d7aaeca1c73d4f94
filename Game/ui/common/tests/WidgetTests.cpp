// The menu widgets as live UI objects under the overlay canvas: their owner page steps them
// from the player loop at the fixed step; taps come from the shell's touches through the
// scene's event system, its touch input module and the canvas's graphic raycaster.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/testing/TestBlinkGroup.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/CommandPanel.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IScenePart.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/common/MenuSlider.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/widgets/Slider.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace MenuUiTests {

// Keeps what its widgets report (a managed object runs no destructor: the test empties its
// lists).
class RecordingPage : public System::Object, public virtual Game::UI::IMenuPage
{
    TARNIC_CLASS_WITH_CTORS(RecordingPage, System::Object)
    RecordingPage() = default;
    void Init(Ref<Game::UI::IMenuOwner>) override {}
    void Exit() override {}
    bool Update(float) override { return true; }
    void Open(bool) override {}
    void Close(bool) override {}
    void OnButton(int32_t index) override { m_Buttons.push_back(index); }
    void OnSlider(int32_t index, float value) override { m_Sliders.emplace_back(index, value); }
    bool IsBusy() override { return false; }

    std::vector<int32_t> m_Buttons;
    std::vector<std::pair<int32_t, float>> m_Sliders;
};

// The page's owner, busy while the test says so.
class BusyOwner : public System::Object, public virtual Game::UI::IScenePart
{
    TARNIC_CLASS_WITH_CTORS(BusyOwner, System::Object)
    BusyOwner() = default;
    void Init() override {}
    void Exit() override {}
    void HideNow() override {}
    void Update(float) override {}
    void Open(int32_t, bool) override {}
    void Close(bool) override {}
    bool IsBusy() override { return m_Busy; }

    bool m_Busy = false;
};

} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::RecordingPage, "MenuUiTests", "RecordingPage", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuUiTests::RecordingPage, Game::UI::IMenuPage);
    TarnicAddConstructor<MenuUiTests::RecordingPage>(b);
})
TARNIC_DEFINE_CLASS(MenuUiTests::BusyOwner, "MenuUiTests", "BusyOwner", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuUiTests::BusyOwner, Game::UI::IScenePart);
    TarnicAddConstructor<MenuUiTests::BusyOwner>(b);
})

namespace MenuUiTests {
namespace {

using Game::TypewriterText;
using GameTests::MakeUiChild;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::UI::Image;

// The line's text without the typewriter's closing code-0 character.
std::string Shown(const Ref<TypewriterText>& line)
{
    std::string text = tarnic_string_to_utf8(line->m_Text->get_text().Get());
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

std::string LanguageText(int32_t index)
{
    return tarnic_string_to_utf8(Game::GameConfig::GetTexts()[index].Get());
}

class Widgets : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Font = FixedFont();
        ::GameObject* canvas = static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0]));
        m_Canvas = Rect(canvas)->get_gameObject();
        m_Canvas->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
        Ref<GameObject> events = Keep(MakeUiChild("Events", nullptr, Vector2(0, 0), Vector2(0, 0)));
        events->AddComponent<VorlaEngine::EventSystems::EventSystem>();
        events->AddComponent<VorlaEngine::EventSystems::TouchInputModule>();
        m_Page = TarnicNew<RecordingPage>();
    }
    void TearDown() override
    {
        std::vector<int32_t>().swap(m_Page->m_Buttons);
        std::vector<std::pair<int32_t, float>>().swap(m_Page->m_Sliders);
        m_Page = nullptr;
        m_Canvas = nullptr;
        MenuUiTest::TearDown();
    }
    Ref<GameObject> Child(const char* name, Ref<GameObject> parent, Vector2 position, Vector2 size)
    {
        Ref<GameObject> object = MakeUiChild(name, parent ? parent : m_Canvas, position, size);
        if (!parent)
            Keep(object);
        return object;
    }
    Ref<Image> AddImage(Ref<GameObject> object)
    {
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        return object->AddComponent<Image>();
    }
    // A typewriter line in the fixed font, its text `shown` until Init.
    Ref<TypewriterText> Line(Ref<GameObject> parent, Vector2 position, const char* shown = "")
    {
        Ref<GameObject> object = Child("Line", parent, position, Vector2(400, 20));
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Text> text = object->AddComponent<VorlaEngine::UI::Text>();
        text->set_font(m_Font);
        text->set_fontSize(10);
        text->set_raycastTarget(false);
        text->set_text(tarnic_string_new(shown));
        return object->AddComponent<TypewriterText>();
    }
    // Steps `widget` with the fixed frame time inside every frame's Update.
    template <class W> void Drive(Ref<W> widget)
    {
        gAfterUpdate = [widget] { widget->Update(Game::kTick); };
    }
    // A tap at the screen's centre: down one frame, up the next.
    void Tap()
    {
        ShellInputTouch(1, 0, 187.5, 333.5);
        Step();
        ShellInputTouch(1, 3, 187.5, 333.5);
        Step();
        Step();
    }

    Ref<VorlaEngine::Font> m_Font;
    Ref<GameObject> m_Canvas;
    Ref<RecordingPage> m_Page;
};

TEST_F(Widgets, AHeadingWaitsGrowsItsBarThenTypesAndErasesWithinTheBarStep)
{
    Ref<GameObject> root = Child("Heading", nullptr, Vector2(0, 200), Vector2(300, 40));
    Ref<Game::UI::HeadingLabel> heading = root->AddComponent<Game::UI::HeadingLabel>();
    Ref<Image> bar = AddImage(Child("Bar", root, Vector2(0, 0), Vector2(200, 30)));
    Ref<TypewriterText> line = Line(root, Vector2(0, 0), "Old");
    heading->Init();
    EXPECT_FALSE(heading->Update(0.1f));
    heading->Open(10, 0.5f);
    const auto barWidth = [&] { return bar->get_rectTransform()->get_sizeDelta().x; };
    EXPECT_EQ(0.0f, barWidth());
    EXPECT_EQ("", Shown(line));
    // The delay: nothing shown, the bar at 0.
    EXPECT_TRUE(heading->Update(0.25f));
    EXPECT_TRUE(heading->Update(0.25f));
    EXPECT_EQ(0.0f, barWidth());
    EXPECT_EQ("", Shown(line));
    EXPECT_TRUE(heading->IsAnimating());
    // Halfway through the bar step: OutQuad gives three quarters of the width.
    heading->Update(Game::UI::HeadingLabel::kBarStep / 2);
    EXPECT_NEAR(150.0f, barWidth(), 1e-3f);
    EXPECT_EQ("", Shown(line));
    // The step ends; the typing starts with the frame's time.
    heading->Update(Game::UI::HeadingLabel::kBarStep / 2 - 1e-4f);
    EXPECT_EQ("", Shown(line));
    heading->Update(2e-4f);
    EXPECT_NEAR(200.0f, barWidth(), 1e-4f);
    EXPECT_EQ("", Shown(line));
    EXPECT_FALSE(heading->IsAnimating());
    // Then one character each 0.0083335 s.
    for (size_t n = 1; n <= 3; ++n) {
        heading->Update(Game::UI::HeadingLabel::kTypeInterval);
        EXPECT_EQ(LanguageText(10).substr(0, n), Shown(line)) << n;
    }
    heading->Update(0.5f);
    EXPECT_EQ(LanguageText(10), Shown(line));

    // The erase interval: at most 0.0083335 s, the whole text within the bar step.
    const struct
    {
        int characters;
        float interval;
    } cases[] = {{7, 0.0083335f}, {30, 0.133336f / 62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        heading->ShowImmediate(0);
        line->SetTextImmediate(tarnic_string_new(std::string(c.characters, 'o').c_str()));
        heading->Close(0);
        EXPECT_FLOAT_EQ(c.interval, line->m_Interval);
        EXPECT_TRUE(heading->Update(0.1f));
        EXPECT_FALSE(heading->Update(0.1f));
        EXPECT_EQ(0.0f, barWidth());
        EXPECT_EQ("", Shown(line));
    }
    // Hide alone clears the look and keeps the state.
    heading->ShowImmediate(3);
    EXPECT_EQ(LanguageText(3), Shown(line));
    heading->Hide();
    EXPECT_EQ("", Shown(line));
    EXPECT_EQ(0.0f, barWidth());
    EXPECT_TRUE(heading->Update(0.1f));
}

TEST_F(Widgets, ACaptionsLongFrameFinishesTheBarsAndTypesLineTwoForTheRest)
{
    Ref<GameObject> root = Child("Caption", nullptr, Vector2(0, 100), Vector2(400, 80));
    Ref<Game::UI::CaptionPanel> caption = root->AddComponent<Game::UI::CaptionPanel>();
    caption->bars[0] = AddImage(Child("Bar A", root, Vector2(0, 10), Vector2(300, 20)))->get_rectTransform();
    caption->bars[1] = AddImage(Child("Bar B", root, Vector2(0, -10), Vector2(300, 20)))->get_rectTransform();
    caption->secondBar = AddImage(Child("Second", root, Vector2(0, -30), Vector2(200, 20)))->get_rectTransform();
    caption->line1 = Line(root, Vector2(-20, 10), "First");
    caption->line2 = Line(root, Vector2(-20, -10), "Second");
    caption->Init();
    EXPECT_EQ(60.0f, caption->line2Width);

    caption->Open(1, 12, 0);
    const float rest = 0.05f;
    EXPECT_TRUE(caption->Update(Game::UI::CaptionPanel::kBarStep + rest));
    EXPECT_EQ(300.0f, caption->bars[1]->get_sizeDelta().x);
    EXPECT_EQ(Game::UI::CaptionPanel::kSecondOpening, caption->state);
    // Line 2 has typed for the 0.05 s left: three characters at 0.016667 s.
    EXPECT_EQ(LanguageText(12).substr(0, 3), Shown(caption->line2));
    EXPECT_NEAR(Game::Easing::OutQuad(0, 200, rest / Game::UI::CaptionPanel::kBarStep),
                caption->secondBar->get_sizeDelta().x, 1e-2f);
    caption->Update(0.2f);
    EXPECT_TRUE(caption->IsOpen());

    // Line 1 keeps its text and place; line 2 takes text 5 ("Text 5", 60 wide) and moves by
    // half its width change.
    caption->ShowImmediate(1, 5);
    const Vector2 before1 = caption->line1Rect->get_anchoredPosition();
    const Vector2 before2 = caption->line2Rect->get_anchoredPosition();
    caption->line2Width = 100;
    caption->ShowImmediate(0, 5);
    EXPECT_EQ(before1, caption->line1Rect->get_anchoredPosition());
    EXPECT_EQ(LanguageText(1), Shown(caption->line1));
    EXPECT_EQ(LanguageText(5), Shown(caption->line2));
    EXPECT_EQ(before2.x + 20.0f, caption->line2Rect->get_anchoredPosition().x);
    EXPECT_EQ(before2.y, caption->line2Rect->get_anchoredPosition().y);

    // Closing runs back: the second bar, then the bars; Update is false once it ends.
    caption->Close(0);
    EXPECT_TRUE(caption->Update(0.1f));
    EXPECT_TRUE(caption->Update(0.1f));
    EXPECT_EQ(0.0f, caption->secondBar->get_sizeDelta().x);
    EXPECT_FALSE(caption->Update(0.1f));
    EXPECT_EQ(0.0f, caption->bars[0]->get_sizeDelta().x);
    EXPECT_EQ("", Shown(caption->line1));
}

class CommandBox : public Widgets
{
protected:
    void SetUp() override
    {
        Widgets::SetUp();
        Ref<GameObject> root = Child("Command", nullptr, Vector2(0, 0), Vector2(240, 100));
        m_Box = root->AddComponent<Game::UI::CommandPanel>();
        m_Box->bar = AddImage(Child("Bar", root, Vector2(0, 50), Vector2(0, 4)))->get_rectTransform();
        m_Box->panel = AddImage(Child("Panel", root, Vector2(0, 0), Vector2(4, 38.5f)))->get_rectTransform();
        m_Box->title = Line(root, Vector2(0, 30));
        m_Box->body = Line(root, Vector2(0, -10));
        for (int i = 0; i < 3; ++i)
            m_Shaders[i] =
                Child("Shader", root, Vector2(0, 0), Vector2(10, 10))->AddComponent<GameTests::TestPanelDecoration>();
        m_Blink = Child("Blink", root, Vector2(0, 0), Vector2(10, 10))->AddComponent<GameTests::TestBlinkGroup>();
        m_Box->Init(2);
        Drive(m_Box);
    }

    Ref<Game::UI::CommandPanel> m_Box;
    Ref<GameTests::TestPanelDecoration> m_Shaders[3];
    Ref<GameTests::TestBlinkGroup> m_Blink;
};

TEST_F(CommandBox, ATapReachesTheOwnerOnlyOnceTheBoxIsOpen)
{
    EXPECT_FALSE(m_Box->get_gameObject()->get_activeSelf());
    EXPECT_EQ(1, m_Blink->m_Inits);
    EXPECT_FLOAT_EQ(2 * 0.7853982f, m_Shaders[1]->m_OffsetB);
    EXPECT_FLOAT_EQ(0.7853982f, m_Shaders[1]->m_OffsetA);
    EXPECT_EQ(18, m_Box->body->m_Text->get_fontSize());
    m_Box->Open(m_Page, 1, 12);
    EXPECT_TRUE(m_Box->get_gameObject()->get_activeSelf());
    // A tap while the box opens does nothing.
    Tap();
    EXPECT_TRUE(m_Page->m_Buttons.empty());
    // Open after the bar and the panel (2 x 0.16667 s) and the body's typing.
    const float expected = 2 * 0.16667f + static_cast<float>(m_Box->body->GetLength()) * 0.016667f;
    int frames = 3;
    while (m_Box->GetState() != Game::UI::CommandPanel::kOpen && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(expected, frames * Game::kTick, 2.5f * Game::kTick);
    EXPECT_NEAR(232.0f, m_Box->bar->get_sizeDelta().x, 1e-3f);
    EXPECT_NEAR(236.0f, m_Box->panel->get_sizeDelta().x, 1e-3f);
    EXPECT_NEAR(92.0f, m_Box->panel->get_sizeDelta().y, 1e-3f);
    const float alphas[3] = {0.06f, 0.057f, 0.05415f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(alphas[i], m_Shaders[i]->m_Alpha, 1e-6f) << i;
    EXPECT_EQ(LanguageText(12), Shown(m_Box->body));
    Tap();
    EXPECT_EQ(std::vector<int32_t>{2}, m_Page->m_Buttons);

    // Closing: a second Close is ignored; the box ends hidden and Update false.
    m_Box->Close();
    EXPECT_EQ("", Shown(m_Box->body));
    EXPECT_FALSE(m_Shaders[0]->m_Visible);
    Step();
    Step();
    m_Box->Close();
    EXPECT_EQ(Game::UI::CommandPanel::kPanelShrinking, m_Box->GetState());
    EXPECT_GT(m_Box->time, 0.0f);
    int closing = 0;
    while (m_Box->GetState() != Game::UI::CommandPanel::kClosed && closing < 60) {
        Step();
        ++closing;
    }
    EXPECT_LE(closing + 2, 21);
    EXPECT_FALSE(m_Box->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Box->Update(0.1f));
    // Shown at once, it answers at once; Hide makes Update false straight away.
    m_Box->ShowImmediate(m_Page, 1, 2);
    EXPECT_TRUE(m_Box->Update(0));
    m_Box->Hide();
    EXPECT_FALSE(m_Box->Update(0));
    EXPECT_FALSE(m_Box->get_gameObject()->get_activeSelf());
}

TEST_F(CommandBox, InJapaneseTheBodyKeepsItsFontAtSize22)
{
    const VorlaEngine::Font* designed = m_Box->body->m_Text->get_font().Get();
    Game::GameManager::GetStatics().SystemLanguage = Game::GameManager::kLanguageJapanese;
    m_Box->Init(0);
    EXPECT_EQ(22, m_Box->body->m_Text->get_fontSize());
    EXPECT_EQ(designed, m_Box->body->m_Text->get_font().Get());
    EXPECT_EQ(10, m_Box->title->m_Text->get_fontSize());
}

class Item : public Widgets
{
protected:
    void SetUp() override
    {
        Widgets::SetUp();
        Ref<GameObject> root = Child("Item", nullptr, Vector2(0, 0), Vector2(300, 60));
        m_Item = root->AddComponent<Game::UI::MenuItem>();
        m_Image = AddImage(Child("Bar", root, Vector2(0, 0), Vector2(300, 60)));
        m_Item->image = m_Image;
        m_Item->label = Line(root, Vector2(0, 10));
        m_Item->subLabel = Line(root, Vector2(0, -10));
        for (int i = 0; i < 2; ++i)
            m_Shaders[i] =
                Child("Shader", root, Vector2(0, 0), Vector2(10, 10))->AddComponent<GameTests::TestPanelDecoration>();
        m_Blink = Child("Blink", root, Vector2(0, 0), Vector2(10, 10))->AddComponent<GameTests::TestBlinkGroup>();
        m_Item->Init(4);
    }
    float Width() { return m_Image->get_rectTransform()->get_sizeDelta().x; }

    Ref<Game::UI::MenuItem> m_Item;
    Ref<Image> m_Image;
    Ref<GameTests::TestPanelDecoration> m_Shaders[2];
    Ref<GameTests::TestBlinkGroup> m_Blink;
};

TEST_F(Item, NothingMovesBeforeTheDelayAndALongFrameCarriesIntoTheFade)
{
    EXPECT_EQ(Vector2(0, 0), m_Image->get_rectTransform()->get_sizeDelta());
    EXPECT_EQ(16, m_Item->subLabel->m_Text->get_fontSize());
    m_Item->Open(m_Page, 1, 2, 0.3f);
    m_Item->Update(0.2f);
    EXPECT_EQ(0.0f, Width());
    EXPECT_EQ("", Shown(m_Item->label));
    EXPECT_EQ(Game::UI::MenuItem::kOpening, m_Item->state);
    // Closing while opening is ignored.
    m_Item->Close(0);
    EXPECT_EQ(Game::UI::MenuItem::kOpening, m_Item->state);
    // 0.1 s of delay left, the bar step, and 0.05 s more: the bar completes and the fade runs.
    m_Item->Update(0.1f + Game::UI::MenuItem::kStep + 0.05f);
    EXPECT_EQ(300.0f, Width());
    EXPECT_EQ(Game::UI::MenuItem::kFadingIn, m_Item->state);
    EXPECT_NEAR(0.06f * 0.05f / Game::UI::MenuItem::kStep, m_Shaders[0]->m_Alpha, 1e-5f);
    EXPECT_NEAR(0.06f * 0.95f * 0.05f / Game::UI::MenuItem::kStep, m_Shaders[1]->m_Alpha, 1e-5f);
    m_Item->Update(0.1f);
    EXPECT_FALSE(m_Item->IsAnimating());
    // Closing: fade, the delay, then the bar shrinks; Update false at the end.
    m_Item->Close(0.1f);
    EXPECT_EQ("", Shown(m_Item->subLabel));
    m_Item->Update(Game::UI::MenuItem::kStep + 0.001f);
    EXPECT_EQ(Game::UI::MenuItem::kWaiting, m_Item->state);
    m_Item->Update(0.1f);
    EXPECT_FALSE(m_Shaders[0]->m_Visible);
    EXPECT_FALSE(m_Item->Update(0.2f));
    EXPECT_EQ(0.0f, Width());
}

TEST_F(Item, SelectionSwapsOnlyTheSpriteAndATapReportsTheItem)
{
    Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(4, 4);
    Ref<VorlaEngine::Sprite> off =
        VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 4.0f);
    m_Item->offSprite = off;
    Drive(m_Item);
    m_Item->ShowImmediate(m_Page, 0, 2);
    EXPECT_EQ("", Shown(m_Item->label));
    EXPECT_EQ(LanguageText(2), Shown(m_Item->subLabel));
    m_Item->SetSelected(false);
    EXPECT_EQ(off.Get(), m_Image->get_sprite().Get());
    EXPECT_EQ(Game::UI::MenuItem::kOpen, m_Item->state);
    m_Item->SetSelected(true);
    EXPECT_FALSE(m_Image->get_sprite());
    EXPECT_EQ(300.0f, Width());
    Tap();
    EXPECT_EQ(std::vector<int32_t>{4}, m_Page->m_Buttons);
    EXPECT_EQ(1, m_Blink->m_Stops);
    // The click reaches the item while it opens too: the pages filter it.
    m_Item->Close(0);
    m_Item->Update(1.0f);
    m_Item->Open(m_Page, 1, 2, 0);
    Tap();
    EXPECT_EQ((std::vector<int32_t>{4, 4}), m_Page->m_Buttons);
    gAfterUpdate = nullptr;
    VorlaEngine::Object::DestroyImmediate(off);
    VorlaEngine::Object::DestroyImmediate(texture);
}

TEST_F(Item, TheSecondLinesLayoutFollowsTheLanguage)
{
    Ref<Game::TextLetterSpacing> spacing = m_Item->subLabel->get_gameObject()->AddComponent<Game::TextLetterSpacing>();
    m_Item->jpLayout = VorlaEngine::Vector3(-12, 5, 21);
    m_Item->enLayout = VorlaEngine::Vector3(8, 2, 16);
    const struct
    {
        int32_t language;
        float x, spacing;
        int size;
    } cases[] = {{Game::GameManager::kLanguageJapanese, -12, 5, 21}, {1, 8, 2, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Game::GameManager::GetStatics().SystemLanguage = c.language;
        m_Item->Init(4);
        EXPECT_EQ(c.size, m_Item->subLabel->m_Text->get_fontSize());
        EXPECT_EQ(c.spacing, spacing->GetSpacing());
        EXPECT_EQ(c.x, m_Item->subLabel->get_transform()->get_localPosition().x);
        EXPECT_EQ(-10.0f, m_Item->subLabel->get_transform()->get_localPosition().y);
    }
}

class SliderRow : public Widgets
{
protected:
    void SetUp() override
    {
        Widgets::SetUp();
        Ref<GameObject> root = Child("Row", nullptr, Vector2(0, 0), Vector2(400, 60));
        m_Row = root->AddComponent<Game::UI::MenuSlider>();
        m_Row->bar = AddImage(Child("Bar", root, Vector2(0, 20), Vector2(360, 6)))->get_rectTransform();
        m_Row->frame = AddImage(Child("Frame", root, Vector2(0, 0), Vector2(320, 40)))->get_rectTransform();
        m_Row->label = Line(root, Vector2(0, 24));
        // The slider: 300 units across the screen's centre, its handle in a stretched area.
        Ref<GameObject> track = Child("Slider", root, Vector2(0, 0), Vector2(300, 40));
        AddImage(track);
        Ref<GameObject> fill = Stretch(Child("Fill", Stretch(Child("Fill Area", track, Vector2(0, 0), Vector2(0, 0))),
                                             Vector2(0, 0), Vector2(0, 0)));
        Ref<GameObject> handleArea = Stretch(Child("Handle Area", track, Vector2(0, 0), Vector2(0, 0)));
        Ref<GameObject> handle = Stretch(Child("Handle", handleArea, Vector2(0, 0), Vector2(0, 0)));
        handle->GetComponent<VorlaEngine::RectTransform>()->set_sizeDelta(Vector2(20, 0));
        AddImage(fill);
        AddImage(handle);
        m_Slider = track->AddComponent<VorlaEngine::UI::Slider>();
        m_Slider->set_fill(fill->GetComponent<VorlaEngine::RectTransform>());
        m_Slider->set_handle(handle->GetComponent<VorlaEngine::RectTransform>());
        m_Slider->get_onValueChanged()->AddListener(
            TarnicNewDelegate<VorlaEngine::UI::Slider::ValueChangedEvent::Action,
                              &Game::UI::MenuSlider::OnValueChanged>(m_Row));
        m_Owner = TarnicNew<BusyOwner>();
        m_Row->Init(3, m_Owner);
        Drive(m_Row);
    }
    static Ref<GameObject> Stretch(Ref<GameObject> object)
    {
        Ref<VorlaEngine::RectTransform> rect = object->GetComponent<VorlaEngine::RectTransform>();
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        rect->set_sizeDelta(Vector2(0, 0));
        return object;
    }

    void TearDown() override
    {
        m_Owner = nullptr;
        Widgets::TearDown();
    }

    Ref<Game::UI::MenuSlider> m_Row;
    Ref<VorlaEngine::UI::Slider> m_Slider;
    Ref<BusyOwner> m_Owner;
};

TEST_F(SliderRow, DraggingTheHandleReachesThePageOnlyWhileTheOwnerIsIdle)
{
    EXPECT_EQ(Vector2(0, 0), m_Row->frame->get_sizeDelta());
    m_Row->ShowImmediate(m_Page, 6);
    EXPECT_EQ(Vector2(320, 40), m_Row->frame->get_sizeDelta());
    EXPECT_EQ(LanguageText(6), Shown(m_Row->label));
    Step();
    // A drag from the centre 50 pixels to the right: the value follows the finger (0.5 -> 2/3).
    const struct
    {
        bool busy;
        bool passed;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.busy);
        m_Page->m_Sliders.clear();
        m_Owner->m_Busy = c.busy;
        m_Row->SetValue(0.5f);
        m_Page->m_Sliders.clear();
        ShellInputTouch(1, 0, 187.5, 333.5);
        Step();
        ShellInputTouch(1, 1, 200.0, 333.5);
        Step();
        ShellInputTouch(1, 1, 212.5, 333.5);
        Step();
        ShellInputTouch(1, 3, 212.5, 333.5);
        Step();
        Step();
        EXPECT_NEAR(2.0f / 3, m_Row->GetValue(), 0.02f);
        if (c.passed) {
            ASSERT_FALSE(m_Page->m_Sliders.empty());
            EXPECT_EQ(3, m_Page->m_Sliders.back().first);
            EXPECT_EQ(m_Row->GetValue(), m_Page->m_Sliders.back().second);
        } else {
            EXPECT_TRUE(m_Page->m_Sliders.empty());
        }
    }
}

TEST_F(SliderRow, TheLabelIsSizedForTheLanguage)
{
    EXPECT_EQ(18, m_Row->label->m_Text->get_fontSize());
    Game::GameManager::GetStatics().SystemLanguage = Game::GameManager::kLanguageJapanese;
    m_Row->bar->set_sizeDelta(Vector2(360, 6));
    m_Row->frame->set_sizeDelta(Vector2(320, 40));
    m_Row->Init(3, m_Owner);
    EXPECT_EQ(22, m_Row->label->m_Text->get_fontSize());
    EXPECT_EQ(m_Slider.Get(), m_Row->slider.Get());
}

TEST_F(SliderRow, OpeningGrowsTheBarThenTheFrameAndClosingIgnoresASecondClose)
{
    gAfterUpdate = nullptr;
    m_Row->Open(m_Page, 6, 0.1f);
    EXPECT_TRUE(m_Row->get_gameObject()->get_activeSelf());
    m_Row->Update(0.1f);
    EXPECT_EQ(0.0f, m_Row->bar->get_sizeDelta().x);
    m_Row->Update(Game::UI::MenuSlider::kStep + 0.01f);
    EXPECT_EQ(360.0f, m_Row->bar->get_sizeDelta().x);
    EXPECT_EQ(Game::UI::MenuSlider::kFrameOpening, m_Row->state);
    // Closing during the opening starts the close from the full sizes.
    m_Row->Close(0);
    EXPECT_EQ(Game::UI::MenuSlider::kFrameClosing, m_Row->state);
    EXPECT_EQ("", Shown(m_Row->label));
    m_Row->Update(0.05f);
    const float timer = m_Row->timer;
    m_Row->Close(0.5f);
    EXPECT_EQ(timer, m_Row->timer);
    EXPECT_TRUE(m_Row->Update(0.1f));
    EXPECT_EQ(Game::UI::MenuSlider::kBarClosing, m_Row->state);
    EXPECT_FALSE(m_Row->Update(0.2f));
    EXPECT_EQ(Vector2(0, 0), m_Row->bar->get_sizeDelta());
}

} // namespace
} // namespace MenuUiTests
