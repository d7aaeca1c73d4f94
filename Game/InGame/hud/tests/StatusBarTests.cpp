// The device status strip on live scene objects: its texts and battery bar from a battery
// reader and a clock the test sets, the minute count-down of the clock, and the sorting
// layer reaching every sprite renderer below it.
#include <gtest/gtest.h>

#include "Game/InGame/hud/StatusBar.h"
#include "Game/InGame/hud/tests/HudFixture.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace {

using Game::StatusBar;

float gBattery = 0;
StatusBar::LocalTime gNow = {12, 34, 50};

float TestBattery()
{
    return gBattery;
}

StatusBar::LocalTime TestClock()
{
    return gNow;
}

class StatusStrip : public HudTests::HudScene
{
protected:
    void SetUp() override
    {
        HudTests::HudScene::SetUp();
        // The game's two layers, as the data builder stores them.
        GetTagManager().AddSortingLayer("Play", 0x6AD0AF09u);
        GetTagManager().AddSortingLayer("Overlay", 0xCFEF4BCBu);
        StatusBar::SetClock(&TestClock);
        StatusBar::SetBatteryReader(&TestBattery);
        gNow = {12, 34, 50};
        gBattery = 0.5f;
        m_Bar = Script<StatusBar>();
        Ref<VorlaEngine::Transform> root = m_Bar->get_transform();
        m_Bar->m_NetworkIcon = NewObject("Net", root)->AddComponent<VorlaEngine::SpriteRenderer>();
        m_Bar->m_HourText = Text("Hour", root);
        m_Bar->m_MinuteText = Text("Minute", root);
        m_Bar->m_BatteryText = Text("Battery", root);
        m_Bar->m_BatteryBar = NewObject("Bar", root)->get_transform();
        m_Hidden = NewObject("Hidden", m_Bar->m_BatteryBar);
        m_Hidden->AddComponent<VorlaEngine::SpriteRenderer>();
        m_Hidden->SetActive(false);
        m_Bar->Init();
    }
    void TearDown() override
    {
        StatusBar::SetClock(nullptr);
        StatusBar::SetBatteryReader(nullptr);
        m_Bar = nullptr;
        HudTests::HudScene::TearDown();
    }
    Ref<Game::SpriteText> Text(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        Ref<Game::SpriteText> text = Child<Game::SpriteText>(name, parent);
        text->m_DigitSprites = Digits(Game::SpriteText::kSpriteCount);
        text->SetDigitCount(3);
        return text;
    }

    Ref<StatusBar> m_Bar;
    Ref<VorlaEngine::GameObject> m_Hidden;
};

} // namespace

TEST_F(StatusStrip, TheBatteryShowsItsPercentAndScalesTheBar)
{
    struct Case
    {
        float level;
        int32_t percent;
        int32_t shown; // the text shows at least 0
        float barX;
    };
    const Case cases[] = {{1.0f, 100, 100, 24}, {-1.0f, -100, 0, -24}, {0.555f, 55, 55, 13.2f}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        gBattery = c.level;
        m_Bar->Refresh();
        EXPECT_EQ(c.percent, m_Bar->GetBatteryPercent());
        EXPECT_EQ(c.shown, m_Bar->m_BatteryText->GetValue());
        EXPECT_FLOAT_EQ(c.barX, m_Bar->m_BatteryBar->get_localScale().x);
        EXPECT_EQ(1.0f, m_Bar->m_BatteryBar->get_localScale().y);
    }
    // The network icon follows the reachability.
    EXPECT_EQ(VorlaEngine::Application::get_internetReachability() != 0, m_Bar->m_NetworkIcon->get_enabled());
    EXPECT_EQ(m_Bar->IsNetworkReachable(), m_Bar->m_NetworkIcon->get_enabled());
}

TEST_F(StatusStrip, AtTwelveThirtyFourFiftyTheClockNextChangesAfterTenSecondsThenEveryMinute)
{
    EXPECT_EQ(12, m_Bar->m_HourText->GetValue());
    EXPECT_EQ(34, m_Bar->m_MinuteText->GetValue());
    // The clock moves on, but the strip writes it only when its count-down has passed.
    std::vector<int> changes;
    int minute = 34;
    for (int frame = 1; frame <= 60 * 140; ++frame) {
        const float seconds = static_cast<float>(frame) / 60.0f;
        const int total = 12 * 3600 + 34 * 60 + 50 + static_cast<int>(seconds);
        gNow = {total / 3600 % 24, total / 60 % 60, total % 60};
        m_Bar->Tick(1.0f / 60.0f);
        if (m_Bar->m_MinuteText->GetValue() != minute) {
            minute = m_Bar->m_MinuteText->GetValue();
            changes.push_back(frame);
        }
    }
    ASSERT_EQ(3u, changes.size());
    EXPECT_NEAR(600, changes[0], 1);
    EXPECT_NEAR(600 + 3600, changes[1], 2);
    EXPECT_NEAR(600 + 7200, changes[2], 3);
    EXPECT_EQ(37, minute);
    EXPECT_GT(m_Bar->m_SecondsToNextMinute, 0.0f);
    EXPECT_LE(m_Bar->m_SecondsToNextMinute, 60.0f);
}

TEST_F(StatusStrip, TheSortingLayerReachesEveryRendererInactiveOnesIncluded)
{
    Ref<VorlaEngine::SpriteRenderer> hidden = m_Hidden->GetComponent<VorlaEngine::SpriteRenderer>();
    EXPECT_EQ(StatusBar::kStartLayer, hidden->get_sortingLayerID()) << "Init starts over everything";
    m_Bar->SetSortingLayer(0x6AD0AF09);
    EXPECT_EQ(0x6AD0AF09, hidden->get_sortingLayerID());
    EXPECT_EQ(0x6AD0AF09, m_Bar->m_NetworkIcon->get_sortingLayerID());
    EXPECT_EQ(0x6AD0AF09, m_Bar->m_HourText->m_GlyphRenderers[0]->get_sortingLayerID());
    // The parent changes, the local placement stays.
    m_Bar->get_transform()->set_localPosition(VorlaEngine::Vector3(3, 4, 0));
    Ref<VorlaEngine::GameObject> canvas = NewObject("Canvas");
    canvas->get_transform()->set_localPosition(VorlaEngine::Vector3(100, 0, 0));
    m_Bar->SetParent(canvas->get_transform());
    EXPECT_EQ(canvas->get_transform().Get(), m_Bar->get_transform()->get_parent().Get());
    EXPECT_EQ(VorlaEngine::Vector3(3, 4, 0), m_Bar->get_transform()->get_localPosition());
}
