// The reset confirmation page as live UI objects under the overlay canvas, stepped from the
// player loop at the fixed step: the confirming item's touch resets the root manager's save
// data and writes it through the file store into the program's persistent data folder,
// where a fresh record reads it back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "Game/framework/math/Easing.h"
#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/MenuText.h"
#include "Game/ui/menu/pages/ResetConfirmPage.h"
#include "Game/ui/menu/tests/PagesFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/events/EventData.h"

namespace MenuUiTests {

// Keeps the record a load delivered.
class LoadProbe final : public System::Object
{
    TARNIC_CLASS(LoadProbe, System::Object)

    void OnDone(int32_t code, Game::FileStore::Request request)
    {
        m_Code = code;
        m_Item = request.item ? dynamic_cast<Game::SaveData*>(request.item.Get()) : nullptr;
    }

    int32_t m_Code = 0;
    Ref<Game::SaveData> m_Item;
};

} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::LoadProbe, "MenuUiTests", "LoadProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MenuUiTests::LoadProbe, OnDone); })

namespace MenuUiTests {
namespace {

using Game::UI::ResetConfirmPage;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;

constexpr float kStep = ResetConfirmPage::kStep;
const Vector2 kFullA(400, 300);
const Vector2 kFullB(360, 200);
const Vector2 kFullBar(60, 500);

class ResetPage : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        Ref<GameObject> root = PageRoot("Reset Page");
        m_Page = root->AddComponent<ResetConfirmPage>();
        m_Page->pieceA = AddImage(Child("Piece A", root, Vector2(0, 0), kFullA))->get_rectTransform();
        m_Page->pieceB = AddImage(Child("Piece B", root, Vector2(0, 0), kFullB))->get_rectTransform();
        m_Page->bars = Array<Ref<VorlaEngine::RectTransform>>::New(2);
        m_Page->bands = Array<Ref<VorlaEngine::RectTransform>>::New(2);
        for (int i = 0; i < 2; ++i) {
            m_Page->bars[i] =
                AddImage(Child("Bar", root, Vector2(-250 + 500.0f * i, 0), kFullBar))->get_rectTransform();
            m_Page->bands[i] =
                AddImage(Child("Band", root, Vector2(-300 + 600.0f * i, 0), Vector2(20, 1200)))->get_rectTransform();
        }
        m_Page->message = Line(root, Vector2(0, 100));
        m_Page->message->get_gameObject()->AddComponent<Game::TextLetterSpacing>();
        Ref<GameObject> heading = Child("Heading", root, Vector2(0, 450), Vector2(300, 40));
        heading->AddComponent<Game::UI::HeadingLabel>();
        AddImage(Child("Bar", heading, Vector2(0, 0), Vector2(200, 30)));
        Line(heading, Vector2(0, 0));
        m_Item = Item(root, Vector2(0, -200), true);
        m_Page->Init(m_Owner);
        Ref<ResetConfirmPage> page = m_Page;
        gAfterUpdate = [page] { page->Update(Game::kTick); };
    }
    void TearDown() override
    {
        m_Page = nullptr;
        m_Item = nullptr;
        PagesTest::TearDown();
    }
    Vector2 SizeA() { return m_Page->pieceA->get_sizeDelta(); }
    Vector2 BarSize() { return m_Page->bars[1]->get_sizeDelta(); }

    Ref<ResetConfirmPage> m_Page;
    Ref<Game::UI::MenuItem> m_Item;
};

TEST_F(ResetPage, OpeningGrowsThePiecesThenShowsTheMessageAndOpensTheItem)
{
    EXPECT_EQ(kFullA, m_Page->fullSizeA);
    EXPECT_EQ(kFullBar, m_Page->fullBarSize);
    EXPECT_EQ(0.0f, m_Page->message->m_Text->GetComponent<Game::TextLetterSpacing>()->GetSpacing());
    m_Page->Open(false);
    EXPECT_EQ((std::vector<std::string>{"show 0 0 20 25"}), m_Owner->m_Calls);
    EXPECT_EQ(Vector2(0, 0), SizeA());
    EXPECT_EQ(Vector2(44, 0), BarSize());
    m_Page->Update(kStep / 2);
    // Halfway, OutQuad has three quarters of the way.
    EXPECT_NEAR(300.0f, SizeA().x, 1e-3f);
    EXPECT_NEAR(44 + 0.75f * 16, BarSize().x, 1e-3f);
    EXPECT_NEAR(375.0f, BarSize().y, 1e-3f);
    EXPECT_EQ(Game::UI::MenuItem::kClosed, m_Item->state);
    // Past the step: full sizes, the message whole, the item opening.
    m_Page->Update(kStep / 2 + 0.02f);
    EXPECT_EQ(ResetConfirmPage::kOpen, m_Page->state);
    EXPECT_EQ(kFullA, SizeA());
    EXPECT_EQ(kFullB, m_Page->pieceB->get_sizeDelta());
    EXPECT_EQ(kFullBar, BarSize());
    EXPECT_EQ(tarnic_string_to_utf8(Game::UI::MenuLanguageText(44).Get()), Shown(m_Page->message));
    EXPECT_TRUE(m_Item->subLabelAtOnce);
    EXPECT_NE(Game::UI::MenuItem::kClosed, m_Item->state);
}

TEST_F(ResetPage, ClosingDuringTheOpeningStartsPartWayAndTheCanvasGoesOffAtTheEnd)
{
    m_Page->Open(false);
    m_Page->Update(kStep / 4);
    const float opened = SizeA().x;
    EXPECT_NEAR(400.0f * Game::Easing::OutQuad(0, 1, 0.25f), opened, 1e-3f);
    m_Page->Close(false);
    EXPECT_EQ(ResetConfirmPage::kClosing, m_Page->state);
    EXPECT_FLOAT_EQ(kStep / 4, m_Page->timer);
    // The closing lerp goes on from the opening's timer: at a quarter plus a little it is
    // already near the closed end of a lerp from full to closed.
    m_Page->Update(0.01f);
    const float e = Game::Easing::OutQuad(0, 1, (kStep / 4 + 0.01f) / kStep);
    EXPECT_NEAR(400.0f * (1 - e), SizeA().x, 1e-3f);
    EXPECT_NEAR(44 + 16 * (1 - e), BarSize().x, 1e-3f);
    int frames = 0;
    while (m_Page->pageCanvas->get_enabled() && frames < 120) {
        Step();
        ++frames;
    }
    EXPECT_FALSE(m_Page->pageCanvas->get_enabled());
    EXPECT_EQ(ResetConfirmPage::kClosed, m_Page->state);
    EXPECT_EQ(Vector2(0, 0), SizeA());
    EXPECT_EQ(Vector2(44, 0), BarSize());
    EXPECT_FALSE(m_Page->Update(Game::kTick));
}

TEST_F(ResetPage, TheBandsDriftAndWrapByExactlyThirtyEightAndAHalf)
{
    m_Page->Open(true);
    const struct
    {
        int band;
        float from;
        float to;
    } cases[] = {
        {0, 0.0f, 0.1f},     // up 10 a second
        {0, 19.2f, -19.2f},  // past 19.25: down by 38.5
        {1, 0.0f, -0.1f},    // down 10 a second
        {1, -19.2f, 19.2f},  // below -19.25: up by 38.5
        {0, 19.15f, 19.25f}, // at the edge: no wrap yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        m_Page->bands[c.band]->set_anchoredPosition(Vector2(5, c.from));
        m_Page->Update(0.01f);
        EXPECT_NEAR(c.to, m_Page->bands[c.band]->get_anchoredPosition().y, 1e-4f);
        EXPECT_EQ(5.0f, m_Page->bands[c.band]->get_anchoredPosition().x);
    }
}

TEST_F(ResetPage, ConfirmingResetsEverythingWritesTheFileAndReturnsToThePageZero)
{
    Ref<Game::SaveData> save = Game::GameManager::GetSaveData();
    Ref<System::String> path = save->GetFilePath();
    m_Manager->m_FileStore = TarnicNew<Game::FileStore>();
    save->flags[5] = true;
    save->flags[200] = true;
    save->stage = 4;
    save->menuStage = 3;
    save->playMode[0] = 1;
    save->bestMode0[2] = 12345.0;
    save->bestMode1[4] = 99.0;
    save->musicVolume = 0.1f;
    save->optionScale = 0.3f;
    save->controlMode = 2;
    m_Page->Open(false);
    Steps(40);
    ASSERT_EQ(ResetConfirmPage::kOpen, m_Page->state);
    ASSERT_EQ(Game::UI::MenuItem::kOpen, m_Item->state);
    m_Owner->m_Calls.clear();

    // The item reports its index 1 to the page that opened it.
    Ref<VorlaEngine::EventSystems::PointerEventData> data =
        TarnicNew<VorlaEngine::EventSystems::PointerEventData>(VorlaEngine::EventSystems::EventSystem::get_current());
    m_Item->HandlePointerClick(data);
    EXPECT_EQ((std::vector<std::string>{"switch 0 0"}), m_Owner->m_Calls);
    const auto expectReset = [](const Ref<Game::SaveData>& d) {
        EXPECT_FALSE(d->flags[5]);
        EXPECT_FALSE(d->flags[200]);
        EXPECT_EQ(1, d->stage);
        EXPECT_EQ(1, d->menuStage);
        EXPECT_EQ(0, d->playMode[0]);
        EXPECT_EQ(0.0, d->bestMode0[2]);
        EXPECT_EQ(0.0, d->bestMode1[4]);
        EXPECT_FLOAT_EQ(0.4f, d->musicVolume);
        EXPECT_FLOAT_EQ(1.0f, d->optionScale);
        EXPECT_EQ(0, d->controlMode);
    };
    expectReset(save);
    // The file holds the reset record, and no temporary file is left beside it.
    Ref<Game::SaveData> probeItem = TarnicNew<Game::SaveData>();
    probeItem->filePath = path;
    Ref<LoadProbe> probe = TarnicNew<LoadProbe>();
    m_Manager->m_FileStore->Load(Ref<Game::IFileStoreItem>(probeItem.Get()),
                                 TarnicNewDelegate<Game::FileStore::Callback, &LoadProbe::OnDone>(probe.Get()), false);
    ASSERT_EQ(Game::FileStore::kRead, probe->m_Code);
    ASSERT_TRUE(probe->m_Item);
    expectReset(probe->m_Item);
    const std::string file = tarnic_string_to_utf8(path.Get());
    EXPECT_FALSE(std::ifstream(file + Game::FileStore::kTemporarySuffix).good());

    // The command goes back to the extras page; other indices do nothing.
    m_Owner->m_Calls.clear();
    m_Page->OnButton(0);
    m_Page->OnButton(3);
    EXPECT_EQ((std::vector<std::string>{"switch 5 0"}), m_Owner->m_Calls);
    probe->m_Item = nullptr;
}

TEST_F(ResetPage, InJapaneseTheMessageIsSpacedTogether)
{
    Game::GameManager::GetStatics().SystemLanguage = 22;
    m_Page->Init(m_Owner);
    EXPECT_EQ(-5.0f, m_Page->message->m_Text->GetComponent<Game::TextLetterSpacing>()->GetSpacing());
}

} // namespace
} // namespace MenuUiTests
