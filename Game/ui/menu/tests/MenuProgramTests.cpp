// vorla-player on the default Data folder with a save file this program writes through the
// game's save codec: a finished game (progress flag 5) not yet asked about it shows the menu's
// question window over the main menu after the title's tap; a tap on its decide button closes
// it, and the save file the player wrote then holds the answer (flag 6).
#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/testing/GameTestDomain.h"
#include "Game/ui/menu/tests/MenuProgramFixture.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace MenuUiTests {

// Keeps the code and the record a load delivered.
class SaveProbe final : public System::Object
{
    TARNIC_CLASS(SaveProbe, System::Object)

    void OnDone(int32_t code, Game::FileStore::Request request)
    {
        m_Code = code;
        m_Item = request.item ? dynamic_cast<Game::SaveData*>(request.item.Get()) : nullptr;
    }

    int32_t m_Code = 0;
    Ref<Game::SaveData> m_Item;
};

} // namespace MenuUiTests

TARNIC_DEFINE_CLASS(MenuUiTests::SaveProbe, "MenuUiTests", "SaveProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MenuUiTests::SaveProbe, OnDone); })

namespace MenuUiTests {
namespace {

class MenuProgram : public MenuProgramTest
{
protected:
    // This program's own persistent folder holds what its file store writes and reads.
    fs::path OwnSave() { return fs::path(GameTestPersistentFolder()) / "save.dat"; }
    // The record written through the game's file store and its codec, given to the player.
    void GiveSave(Ref<Game::SaveData> record)
    {
        record->GetFilePath();
        Ref<Game::FileStore> store = TarnicNew<Game::FileStore>();
        store->Save(Ref<Game::IFileStoreItem>(record.Get()), nullptr, false);
        ASSERT_TRUE(fs::exists(OwnSave()));
        fs::copy_file(OwnSave(), m_PlayerSave, fs::copy_options::overwrite_existing);
    }
    // The player's save file read back through the file store.
    Ref<Game::SaveData> TakeSave()
    {
        fs::copy_file(m_PlayerSave, OwnSave(), fs::copy_options::overwrite_existing);
        Ref<Game::SaveData> place = TarnicNew<Game::SaveData>();
        place->GetFilePath();
        Ref<SaveProbe> probe = TarnicNew<SaveProbe>();
        Ref<Game::FileStore> store = TarnicNew<Game::FileStore>();
        store->Load(Ref<Game::IFileStoreItem>(place.Get()),
                    TarnicNewDelegate<Game::FileStore::Callback, &SaveProbe::OnDone>(probe.Get()), false);
        EXPECT_EQ(Game::FileStore::kRead, probe->m_Code);
        return probe->m_Item;
    }
};

TEST_F(MenuProgram, TheTitlesTapShowsTheMainMenuAndItsStartButtonLoadsThePlayScene)
{
    const Picture menu = Capture(560, "menu.png", kTitleTap);
    ASSERT_EQ(719, menu.width);
    ASSERT_EQ(1280, menu.height);
    // Five tiles: stage 1 chosen, large and blue; stages 2 to 5 locked, dark.
    EXPECT_GT(CountIn(menu, -240, -280, 45, 45, IsBlue), 5000) << "stage 1's tile";
    for (int stage = 2; stage <= 5; ++stage)
        EXPECT_GT(CountIn(menu, -240 + 120.0f * (stage - 1), -280, 35, 35, IsDark), 1500) << "stage " << stage;
    // The mode panel's pictures in the mode's red, and the four corners.
    EXPECT_GT(CountIn(menu, -100, 150, 80, 100, [](const uint8_t* p) { return p[0] > 120 && p[1] < 90; }), 10000)
        << "the mode panel";
    for (const auto& corner : {std::pair{-305, 555}, std::pair{305, 555}, std::pair{-305, -555}, std::pair{305, -555}})
        EXPECT_GT(CountIn(menu, corner.first, corner.second, 8, 8, IsDark), 50) << corner.first << " " << corner.second;
    // The same frame on a second run.
    EXPECT_EQ(menu.Hash(), Capture(560, "again.png", kTitleTap).Hash());

    // START: the camera flies out and the play scene's sea fills the screen.
    const std::string start = std::string(kTitleTap) + "600 touch 1 began 187 568\n602 touch 1 ended 187 568\n";
    const Picture play = Capture(900, "play.png", start);
    int sea = 0;
    for (int y = 0; y < play.height; y += 4)
        for (int x = 0; x < play.width; x += 4)
            sea += play.At(x, y)[2] > play.At(x, y)[0] + 40 ? 1 : 0;
    EXPECT_GT(sea, (play.width / 4) * (play.height / 4) / 2) << "the play scene's blue";
}

TEST_F(MenuProgram, AFinishedGameIsAskedOnceAndTheAnswerIsSaved)
{
    Ref<Game::SaveData> record = TarnicNew<Game::SaveData>();
    record->flags[5] = true;
    GiveSave(record);
    // The question window over the menu: its dark frame, the message and both buttons.
    const Picture asked = Capture(800, "asked.png", kTitleTap);
    ASSERT_EQ(719, asked.width);
    EXPECT_GT(CountIn(asked, 0, 0, 140, 100, IsDark), 20000) << "the window's frame";
    EXPECT_GT(CountIn(asked, 0, 40, 130, 25, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200; }), 300)
        << "the message";
    EXPECT_GT(CountIn(asked, 66, -40, 45, 15, IsBlue), 2000) << "the decide button";
    EXPECT_GT(CountIn(asked, -67, -40, 45, 15, [](const uint8_t* p) { return p[0] > 70 && p[0] < 110 && p[2] < 130; }),
              2000)
        << "the cancel button";
    // The four faint corner quads, centred on the frame's corners (its 150 x 113 half size),
    // lighten the frame inside their reach over the frame just beyond it.
    const auto brightness = [&asked](float cx, float cy) {
        int sum = 0, count = 0;
        for (int y = PixelY(cy + 5); y < PixelY(cy - 5); ++y)
            for (int x = PixelX(cx - 5); x < PixelX(cx + 5); ++x, ++count)
                sum += asked.At(x, y)[0] + asked.At(x, y)[1] + asked.At(x, y)[2];
        return count > 0 ? sum / count : 0;
    };
    for (const auto& corner : {std::pair{-1, 1}, std::pair{1, 1}, std::pair{1, -1}, std::pair{-1, -1}})
        EXPECT_GT(brightness(140.0f * corner.first, 103.0f * corner.second),
                  brightness(112.0f * corner.first, 103.0f * corner.second) + 8)
            << "corner " << corner.first << " " << corner.second;

    // A tap on decide closes it; the player's save then holds the answer.
    GiveSave(record);
    const std::string answer = std::string(kTitleTap) + "800 touch 1 began 226 357\n802 touch 1 ended 226 357\n";
    const Picture answered = Capture(900, "answered.png", answer);
    EXPECT_LT(CountIn(answered, 0, 0, 140, 100, IsDark), 2000) << "the window has gone";
    Ref<Game::SaveData> saved = TakeSave();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->flags[5]);
    EXPECT_TRUE(saved->flags[6]);
    EXPECT_FALSE(saved->optionFlag1);
}

} // namespace
} // namespace MenuUiTests
