// The records and item list pages as live UI objects under the overlay canvas: the records
// tabs are buttons whose stored click calls OnButton with the mode's number, tapped through
// the shell's touches, the event system and the page canvas's raycaster; the rows are filled
// from the save data of the root manager.
#include <gtest/gtest.h>

#include <string>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/ui/common/MenuText.h"
#include "Game/ui/menu/pages/ItemListPage.h"
#include "Game/ui/menu/pages/RecordsPage.h"
#include "Game/ui/menu/tests/PagesFixture.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/widgets/Button.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"

namespace MenuUiTests {
namespace {

using Game::UI::ItemListPage;
using Game::UI::MenuItem;
using Game::UI::RecordsPage;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;

constexpr uint64_t kUtcBit = uint64_t(1) << 62;
constexpr uint64_t kLocalBit = uint64_t(1) << 63;

std::string Text(const Ref<VorlaEngine::UI::Text>& text)
{
    return tarnic_string_to_utf8(text->get_text().Get());
}

// The button's click calls `method` on `target` with `argument` (int mode), as the scene
// stores it.
void AddIntClickCall(Ref<VorlaEngine::UI::Button> button, Ref<VorlaEngine::Object> target, const char* method,
                     int32_t argument)
{
    Ref<VorlaEngine::PersistentEventCall> call = TarnicNew<VorlaEngine::PersistentEventCall>();
    call->m_TargetObject = target;
    call->m_FunctionName = tarnic_string_new(method);
    call->m_CallMode = VorlaEngine::PersistentCallMode::Int;
    call->m_ArgumentCache->m_IntValue = argument;
    call->m_State = VorlaEngine::EventCallState::RuntimeOnly;
    button->get_onClick()->m_PersistentCallGroup->m_CallRecords->Add(call);
    button->get_onClick()->MarkPersistentCallsDirty();
}

int64_t UtcStamp(int year, int month, int day, int hour, int minute)
{
    return static_cast<int64_t>(
        kUtcBit | static_cast<uint64_t>(System::DateTime::FromParts(year, month, day, hour, minute).get_Ticks()));
}

class Records : public PagesTest
{
protected:
    static constexpr float kTabY = 400.0f;
    static float TabX(int tab) { return tab == 0 ? -150.0f : 150.0f; }

    void SetUp() override
    {
        PagesTest::SetUp();
        m_Save = Game::GameManager::GetSaveData();
        Ref<GameObject> root = PageRoot("Records Page");
        m_Page = root->AddComponent<RecordsPage>();
        m_Page->tabs = Array<Ref<VorlaEngine::Behaviour>>::New(2);
        for (int t = 0; t < 2; ++t) {
            // The tab's backing (element 0), its face (element 1) and the face's button (2).
            Ref<GameObject> tab = Child("Tab", root, Vector2(TabX(t), kTabY), Vector2(200, 60));
            m_Page->tabs[t] = AddImage(tab).Get();
            Ref<GameObject> face = Child("Face", tab, Vector2(0, 0), Vector2(200, 60));
            m_Faces[t] = AddImage(face, true);
            m_Buttons[t] = face->AddComponent<VorlaEngine::UI::Button>();
            AddIntClickCall(m_Buttons[t], m_Page.Get(), "OnButton", t + 1);
        }
        m_Page->rows = Array<Ref<GameObject>>::New(RecordsPage::kStageCount);
        for (int k = 0; k < RecordsPage::kStageCount; ++k) {
            Ref<GameObject> row = Child("Row", root, Vector2(0, 200 - 60.0f * k), Vector2(500, 50));
            m_Page->rows[k] = row;
            for (int p = 0; p < 3; ++p)
                AddText(Child("Cell", row, Vector2(-150 + 150.0f * p, 0), Vector2(140, 40)));
        }
        m_Page->Init(m_Owner);
        Ref<RecordsPage> page = m_Page;
        gAfterUpdate = [page] { page->Update(Game::kTick); };
    }
    void TearDown() override
    {
        m_Page = nullptr;
        m_Save = nullptr;
        for (int t = 0; t < 2; ++t) {
            m_Faces[t] = nullptr;
            m_Buttons[t] = nullptr;
        }
        PagesTest::TearDown();
    }
    // A left click on tab t's button, as the input module hands it over.
    void Click(int t)
    {
        Ref<VorlaEngine::EventSystems::PointerEventData> data = TarnicNew<VorlaEngine::EventSystems::PointerEventData>(
            VorlaEngine::EventSystems::EventSystem::get_current());
        m_Buttons[t]->HandlePointerClick(data);
    }
    std::string Best(int k) { return Text(m_Page->rowParts[k][1]); }
    std::string Date(int k) { return Text(m_Page->rowParts[k][2]); }

    Ref<RecordsPage> m_Page;
    Ref<Game::SaveData> m_Save;
    Ref<VorlaEngine::UI::Image> m_Faces[2];
    Ref<VorlaEngine::UI::Button> m_Buttons[2];
};

TEST_F(Records, DatesShowTheStoredStampOrTheNoRecordString)
{
    Game::GameManager::Statics& statics = Game::GameManager::GetStatics();
    const int64_t stamp = UtcStamp(2026, 3, 7, 9, 5);
    const struct
    {
        int32_t language;
        int64_t stamp;
        double best;
        const char* shown;
    } cases[] = {
        {1, stamp, 1234.0, "07/03/2026 09:05"},
        {22, stamp, 1234.0, "2026/03/07 09:05"},
        {1, stamp, 0.0, "NO RECORD"},
        {22, stamp, 0.0, "記録なし"},
        {1, stamp, -5.0, "NO RECORD"},
        // Ticks past the date-time range (a stamp of -1 has every bit set): no date.
        {1, -1, 1234.0, "NO RECORD"},
        {22, -1, 1234.0, "記録なし"},
        {1, static_cast<int64_t>(kUtcBit | uint64_t(System::DateTime::kMaxTicks + 1)), 1.0, "NO RECORD"},
        // A local stamp at the range's very start stays as stored rather than leave it.
        {1, static_cast<int64_t>(kLocalBit), 1.0, "01/01/0001 00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        statics.SystemLanguage = c.language;
        EXPECT_EQ(c.shown, tarnic_string_to_utf8(RecordsPage::FormatDate(c.stamp, c.best).Get()));
    }
}

TEST_F(Records, TheRowsShowTheModesBestsAndTheTabsSwitchTheModeShown)
{
    m_Save->playMode[0] = 0;
    for (int k = 0; k < 5; ++k) {
        m_Save->bestMode0[k] = k == 0 ? 0.0 : 1000.0 * k + 0.4;
        m_Save->bestMode0Time[k] = UtcStamp(2026, 1, k + 1, 12, 30);
        m_Save->bestMode1[k] = 77.0 + k;
        m_Save->bestMode1Time[k] = k == 2 ? -1 : UtcStamp(2025, 6, 10, 8, k);
    }
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
    m_Page->Open(false);
    EXPECT_TRUE(m_Page->pageCanvas->get_enabled());
    EXPECT_EQ((std::vector<std::string>{"show 0 0 21 26"}), m_Owner->m_Calls);
    // A best of 0: the number format and no date.
    EXPECT_EQ("0000000", Best(0));
    EXPECT_EQ("NO RECORD", Date(0));
    EXPECT_EQ("0002000", Best(2));
    EXPECT_EQ("03/01/2026 12:30", Date(2));
    EXPECT_EQ(Game::GameConfig::GetStatics().accentColours[0], m_Page->rowParts[1][1]->get_color());
    // The shown tab is whole and untouchable, the other half-faded and touchable.
    EXPECT_EQ(1.0f, m_Faces[0]->get_color().a);
    EXPECT_EQ(0.5f, m_Faces[1]->get_color().a);
    EXPECT_FALSE(m_Buttons[0]->get_enabled());
    EXPECT_TRUE(m_Buttons[1]->get_enabled());

    // A click on the second tab's button shows mode 1; the stored mode stays.
    Click(1);
    EXPECT_EQ(1, m_Page->GetMode());
    EXPECT_EQ(0, m_Save->playMode[0]);
    EXPECT_EQ("0000079", Best(2));
    EXPECT_EQ("NO RECORD", Date(2));
    EXPECT_EQ("10/06/2025 08:04", Date(4));
    EXPECT_EQ(Game::GameConfig::GetStatics().accentColours[1], m_Page->rowParts[1][1]->get_color());
    EXPECT_EQ(0.5f, m_Faces[0]->get_color().a);
    EXPECT_EQ(1.0f, m_Faces[1]->get_color().a);
    EXPECT_TRUE(m_Buttons[0]->get_enabled());
    EXPECT_FALSE(m_Buttons[1]->get_enabled());

    // The tab already shown changes nothing (its rows are not even written again).
    m_Page->rowParts[0][1]->set_text(tarnic_string_new("kept"));
    m_Page->OnButton(2);
    Click(1);
    EXPECT_EQ("kept", Best(0));
    EXPECT_EQ(1, m_Page->GetMode());
    EXPECT_EQ((std::vector<std::string>{"show 0 0 21 26"}), m_Owner->m_Calls);
    // Reopened, the page shows the stored mode again.
    m_Page->Close(true);
    m_Page->Open(true);
    EXPECT_EQ(0, m_Page->GetMode());
    EXPECT_EQ("0001000", Best(1));
}

TEST_F(Records, ButtonZeroGoesBackAndALeavingPageIgnoresButtonsUntilItOpens)
{
    m_Page->Open(true);
    EXPECT_TRUE(m_Page->Update(Game::kTick));
    EXPECT_FALSE(m_Page->IsBusy());
    m_Owner->m_Calls.clear();
    m_Page->OnButton(0);
    EXPECT_EQ((std::vector<std::string>{"back"}), m_Owner->m_Calls);
    m_Page->Close(false);
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
    EXPECT_FALSE(m_Page->Update(Game::kTick));
    m_Page->OnButton(0);
    m_Page->OnButton(2);
    EXPECT_EQ((std::vector<std::string>{"back", "close -1"}), m_Owner->m_Calls);
    EXPECT_EQ(0, m_Page->GetMode());
    m_Page->Open(false);
    m_Page->OnButton(0);
    EXPECT_EQ("back", m_Owner->m_Calls.back());
}

class ItemList : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        Ref<GameObject> root = PageRoot("Item List Page");
        m_Page = root->AddComponent<ItemListPage>();
        Item(root, Vector2(0, 100));
        Item(root, Vector2(0, 0));
        m_Page->Init(m_Owner);
        Ref<ItemListPage> page = m_Page;
        gAfterUpdate = [page] { page->Update(Game::kTick); };
    }
    void TearDown() override
    {
        m_Page = nullptr;
        PagesTest::TearDown();
    }
    Ref<MenuItem> At(int i) { return m_Page->items[i]; }

    Ref<ItemListPage> m_Page;
};

TEST_F(ItemList, TheSecondItemOpensAStepLaterAndTheyCloseInReverseOrder)
{
    ASSERT_EQ(2, m_Page->items->get_Length());
    EXPECT_EQ(1, At(0)->index);
    EXPECT_EQ(2, At(1)->index);
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
    EXPECT_FALSE(m_Page->Update(Game::kTick));

    m_Page->Open(false);
    EXPECT_EQ((std::vector<std::string>{"show 0 0 21 26"}), m_Owner->m_Calls);
    EXPECT_EQ(0.0f, At(0)->timer);
    EXPECT_FLOAT_EQ(-ItemListPage::kItemSpacing, At(1)->timer);
    // Busy while they open: the command is refused.
    EXPECT_TRUE(m_Page->IsBusy());
    m_Page->OnButton(0);
    EXPECT_EQ(1u, m_Owner->m_Calls.size());
    Steps(60);
    EXPECT_EQ(MenuItem::kOpen, At(0)->state);
    EXPECT_EQ(MenuItem::kOpen, At(1)->state);
    EXPECT_EQ(tarnic_string_to_utf8(Game::UI::MenuLanguageText(64).Get()), Shown(At(0)->subLabel));
    EXPECT_EQ(tarnic_string_to_utf8(Game::UI::MenuLanguageText(65).Get()), Shown(At(1)->subLabel));
    EXPECT_FALSE(m_Page->IsBusy());

    // Closing: the last item first, the first one step later.
    m_Page->Close(false);
    EXPECT_EQ("close -1", m_Owner->m_Calls.back());
    EXPECT_FLOAT_EQ(-ItemListPage::kItemSpacing, At(0)->timer);
    EXPECT_EQ(0.0f, At(1)->timer);
    int frames = 0;
    while (m_Page->pageCanvas->get_enabled() && frames < 120) {
        Step();
        ++frames;
    }
    EXPECT_EQ(MenuItem::kClosed, At(0)->state);
    EXPECT_EQ(MenuItem::kClosed, At(1)->state);
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
    EXPECT_FALSE(m_Page->Update(Game::kTick));
}

TEST_F(ItemList, ButtonZeroGoesBackOnceTheItemsAreStill)
{
    m_Page->Open(true);
    EXPECT_EQ((std::vector<std::string>{"now 0 0 21 26"}), m_Owner->m_Calls);
    EXPECT_FALSE(m_Page->IsBusy());
    m_Page->OnButton(1);
    m_Page->OnButton(2);
    m_Page->OnButton(7);
    EXPECT_EQ(1u, m_Owner->m_Calls.size());
    m_Page->OnButton(0);
    EXPECT_EQ("back", m_Owner->m_Calls.back());
    m_Page->Close(true);
    EXPECT_EQ("hide -1", m_Owner->m_Calls.back());
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
}

} // namespace
} // namespace MenuUiTests
