// The pause menu's item lists as live UI objects under the overlay canvas, stepped from the
// player loop at the fixed step: the order the items open and close in, the gap items that
// stay closed, and the canvas that turns itself off.
#include <gtest/gtest.h>

#include <vector>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/ItemListPart.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace MenuUiTests {
namespace {

using Game::UI::ItemListPart;
using Game::UI::ItemListPartWithGap;
using Game::UI::MenuItem;
using GameTests::MakeUiChild;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;

class ItemLists : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Font = FixedFont();
        ::GameObject* canvas = static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0]));
        m_Canvas = Rect(canvas)->get_gameObject();
    }
    void TearDown() override
    {
        m_Part = nullptr;
        m_Canvas = nullptr;
        m_Font = nullptr;
        MenuUiTest::TearDown();
    }
    Ref<GameObject> Child(const char* name, Ref<GameObject> parent, Vector2 position, Vector2 size)
    {
        return MakeUiChild(name, parent, position, size);
    }
    Ref<VorlaEngine::UI::Image> AddImage(Ref<GameObject> object)
    {
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        return object->AddComponent<VorlaEngine::UI::Image>();
    }
    Ref<Game::TypewriterText> Line(Ref<GameObject> parent)
    {
        Ref<GameObject> object = Child("Line", parent, Vector2(0, 0), Vector2(400, 20));
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Text> text = object->AddComponent<VorlaEngine::UI::Text>();
        text->set_font(m_Font);
        text->set_fontSize(10);
        return object->AddComponent<Game::TypewriterText>();
    }
    // A part with its own canvas, a heading and `count` items, initialised, stepped by the
    // player loop.
    template <class P> void Build(int count)
    {
        Ref<GameObject> root = Keep(Child("List", m_Canvas, Vector2(0, 0), Vector2(640, 1136)));
        root->AddComponent<VorlaEngine::Canvas>();
        Ref<GameObject> heading = Child("Heading", root, Vector2(0, 400), Vector2(300, 40));
        heading->AddComponent<Game::UI::HeadingLabel>();
        AddImage(Child("Bar", heading, Vector2(0, 0), Vector2(300, 40)));
        Line(heading);
        for (int i = 0; i < count; ++i) {
            Ref<GameObject> object = Child("Item", root, Vector2(0, 200 - 100.0f * i), Vector2(300, 60));
            Ref<MenuItem> item = object->AddComponent<MenuItem>();
            item->image = AddImage(Child("Bar", object, Vector2(0, 0), Vector2(300, 60)));
            item->label = Line(object);
            item->subLabel = Line(object);
        }
        m_Part = root->AddComponent<P>();
        m_Part->Init();
        Ref<ItemListPart> part = m_Part;
        gAfterUpdate = [part] { part->Update(Game::kTick); };
    }
    bool CanvasOn() { return m_Part->canvas->get_enabled(); }
    float Width(int item) { return m_Part->items[item]->imageRect->get_sizeDelta().x; }
    // The frame at which each item's bar first moves (opening) or first shrinks (closing),
    // -1 for none, over `frames` frames.
    std::vector<int> FirstChange(int frames, bool opening)
    {
        const int count = m_Part->items->get_Length();
        std::vector<int> first(count, -1);
        std::vector<float> before(count);
        for (int i = 0; i < count; ++i)
            before[i] = Width(i);
        for (int frame = 1; frame <= frames; ++frame) {
            Step();
            for (int i = 0; i < count; ++i) {
                const float now = Width(i);
                if (first[i] < 0 && (opening ? now > before[i] : now < before[i]))
                    first[i] = frame;
            }
        }
        return first;
    }

    Ref<VorlaEngine::Font> m_Font;
    Ref<GameObject> m_Canvas;
    Ref<ItemListPart> m_Part;
};

TEST_F(ItemLists, TheLastItemOpensFourStepsAfterTheFirstAndClosesFirst)
{
    Build<ItemListPart>(4);
    EXPECT_FALSE(CanvasOn());
    m_Part->Open(0, false);
    EXPECT_TRUE(CanvasOn());
    // 0.066668 s apart: four frames each at the fixed step.
    EXPECT_EQ((std::vector<int>{1, 5, 9, 13}), FirstChange(40, true));
    EXPECT_FALSE(m_Part->IsBusy());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(300.0f, Width(i));
    // Labels 9, 10, 12, 72 as second lines.
    const int32_t labels[4] = {9, 10, 12, 72};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(tarnic_string_to_utf8(Game::GameConfig::GetTexts()[labels[i]].Get())) + '\0',
                  tarnic_string_to_utf8(m_Part->items[i]->subLabel->m_Text->get_text().Get()))
            << i;
    m_Part->Close(false);
    EXPECT_TRUE(m_Part->IsBusy());
    const std::vector<int> closing = FirstChange(60, false);
    EXPECT_LT(closing[3], closing[2]);
    EXPECT_LT(closing[2], closing[1]);
    EXPECT_LT(closing[1], closing[0]);
    EXPECT_EQ(12, closing[0] - closing[3]);
    // Everything has closed: the canvas went off in an Update after the last close.
    EXPECT_FALSE(CanvasOn());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MenuItem::kClosed, m_Part->items[i]->state);
}

TEST_F(ItemLists, GapItemsStayClosedAndTheOthersOpenWithConsecutiveLabels)
{
    Build<ItemListPartWithGap>(6);
    m_Part->Open(0, false);
    // 0.050001 s apart: three frames a step; items 3 and 4 never move.
    EXPECT_EQ((std::vector<int>{1, 4, 7, -1, -1, 16}), FirstChange(40, true));
    EXPECT_EQ(MenuItem::kClosed, m_Part->items[3]->state);
    EXPECT_EQ(MenuItem::kClosed, m_Part->items[4]->state);
    for (int i : {0, 1, 2, 5})
        EXPECT_EQ(std::string(tarnic_string_to_utf8(Game::GameConfig::GetTexts()[66 + i].Get())) + '\0',
                  tarnic_string_to_utf8(m_Part->items[i]->subLabel->m_Text->get_text().Get()))
            << i;
    m_Part->Close(false);
    const std::vector<int> closing = FirstChange(40, false);
    EXPECT_EQ(-1, closing[3]);
    EXPECT_EQ(-1, closing[4]);
    EXPECT_LT(closing[5], closing[2]);
    EXPECT_LT(closing[0] - closing[5], 17);
    EXPECT_EQ(MenuItem::kClosed, m_Part->items[5]->state);
    EXPECT_FALSE(CanvasOn());
    // Shown at once: the same items, at full width at once.
    m_Part->Open(0, true);
    EXPECT_EQ(300.0f, Width(5));
    EXPECT_EQ(0.0f, Width(3));
    m_Part->HideNow();
    EXPECT_FALSE(CanvasOn());
    EXPECT_FALSE(m_Part->items[5]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Part->items[3]->get_gameObject()->get_activeSelf());
}

TEST_F(ItemLists, UpdateWithTheCanvasOffAdvancesNothing)
{
    Build<ItemListPart>(4);
    m_Part->Open(0, false);
    m_Part->canvas->set_enabled(false);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_FALSE(m_Part->Step(1.0f));
    EXPECT_EQ(0.0f, Width(0));
    EXPECT_EQ(MenuItem::kOpening, m_Part->items[0]->state);
    // Turned on again, the items go on from where they were.
    m_Part->canvas->set_enabled(true);
    EXPECT_TRUE(m_Part->Step(Game::kTick));
    EXPECT_GT(Width(0), 0.0f);
}

} // namespace
} // namespace MenuUiTests
