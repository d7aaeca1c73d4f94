// vorla-player on the default Data folder with a save file this program writes through the
// game's save codec: a finished game (progress flag 5) not yet asked about it shows the menu's
// question window over the main menu after the title's tap; a tap on its decide button closes
// it, and the save file the player wrote then holds the answer (flag 6). Scripted drags open
// the three slide-in panels on their first pages.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"
#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/testing/GameTestDomain.h"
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

using namespace PlayerProgram;
namespace fs = std::filesystem;

// The canvas's 640 x 1136 units on the capped 719 x 1280 screen, centred.
constexpr float kPixelsPerUnit = 1280.0f / 1136.0f;

int PixelX(float x)
{
    return static_cast<int>(719 / 2.0f + x * kPixelsPerUnit);
}

int PixelY(float y)
{
    return static_cast<int>(1280 / 2.0f - y * kPixelsPerUnit);
}

// Pixels in the canvas rectangle (units, centre and half size) that `test` accepts.
template <class Test> int CountIn(const Picture& picture, float cx, float cy, float hw, float hh, Test test)
{
    int count = 0;
    for (int y = PixelY(cy + hh); y < PixelY(cy - hh); ++y)
        for (int x = PixelX(cx - hw); x < PixelX(cx + hw); ++x)
            count += test(picture.At(x, y)) ? 1 : 0;
    return count;
}

class MenuProgram : public PlayerProgramTest
{
protected:
    void SetUp() override
    {
        PlayerProgramTest::SetUp();
        // In sanitized builds the processes' leaks are not this test's to find.
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_AsanOptions = asan != nullptr ? asan : "";
        m_HadAsanOptions = asan != nullptr;
        setenv("ASAN_OPTIONS", (m_AsanOptions + (m_AsanOptions.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        std::string folder = (m_Bundle / "Data").string();
        char* argv[] = {const_cast<char*>(VORLA_DATA_BUILDER_PROGRAM), folder.data(), nullptr};
        pid_t pid = -1;
        int status = -1;
        ASSERT_EQ(0, posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ));
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The player's persistent data folder: <XDG_DATA_HOME>/vorla/Documents.
        const char* data = std::getenv("XDG_DATA_HOME");
        m_HadDataHome = data != nullptr;
        m_DataHome = data != nullptr ? data : "";
        setenv("XDG_DATA_HOME", (m_Bundle / "user").c_str(), 1);
        m_PlayerSave = m_Bundle / "user" / "vorla" / "Documents" / "save.dat";
        fs::create_directories(m_PlayerSave.parent_path());
    }
    void TearDown() override
    {
        unsetenv("SDL_AUDIODRIVER");
        if (m_HadAsanOptions)
            setenv("ASAN_OPTIONS", m_AsanOptions.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        if (m_HadDataHome)
            setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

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
    Picture Capture(int frames, const std::string& name, const std::string& input)
    {
        const std::string file = (m_Bundle / name).string();
        const std::string path = (m_Bundle / "input.txt").string();
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(input.c_str(), f);
            std::fclose(f);
        }
        const PlayerRun run = Start({"-headless", "-frames", std::to_string(frames), "-capture", file, "-input", path});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
        return ReadPicture(file);
    }

    std::string m_AsanOptions;
    bool m_HadAsanOptions = false;
    std::string m_DataHome;
    bool m_HadDataHome = false;
    fs::path m_PlayerSave;
};

// The title's tap once its captions shimmer, as the title's own program test taps it.
constexpr const char* kTitleTap = "330 touch 1 began 187 333\n332 touch 1 ended 187 333\n";

bool IsDark(const uint8_t* p)
{
    return p[0] + p[1] + p[2] < 200;
}

bool IsBlue(const uint8_t* p)
{
    return p[2] > 180 && p[0] < 100;
}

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

// A finger that goes down at (x, y) points at `frame`, moves 30 times by (dx, dy) a frame
// and lets go. The menu has arrived by frame 500 of a counted run (the title's tap at 330),
// so a drag from 600 on finds its handles whatever the machine's load.
std::string Drag(int frame, int x, int y, int dx, int dy)
{
    std::string input = std::to_string(frame) + " touch 1 began " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int i = 1; i <= 30; ++i)
        input += std::to_string(frame + i) + " touch 1 moved " + std::to_string(x + dx * i) + " " +
                 std::to_string(y + dy * i) + "\n";
    input += std::to_string(frame + 31) + " touch 1 ended " + std::to_string(x + dx * 30) + " " +
             std::to_string(y + dy * 30) + "\n";
    return input;
}

constexpr int kDragFrame = 600;
// The panel has glided home and its first page has opened.
constexpr int kOpenFrame = 720;

// The menu items' bar colour (0.2, 0.45, 0.85) as drawn.
bool IsItemBar(const uint8_t* p)
{
    return p[0] == 51 && p[1] == 114 && p[2] == 216;
}

bool IsRed(const uint8_t* p)
{
    return p[0] > 180 && p[1] < 130 && p[2] < 130;
}

bool IsWhite(const uint8_t* p)
{
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}

// A drag from the left edge opens the settings panel on its top page with its five items
// and the back command box; a tap on the box slides the panel home to the main menu.
TEST_F(MenuProgram, ADragOpensTheSettingsPanelAndTheCommandBoxSlidesItHome)
{
    const std::string drag = std::string(kTitleTap) + Drag(kDragFrame, 15, 333, 9, 0);
    const Picture open = Capture(kOpenFrame, "settings.png", drag);
    ASSERT_EQ(719, open.width);
    ASSERT_EQ(1280, open.height);
    // The five items, 120 units apart from 260 units above the centre, with gaps between.
    for (int k = 0; k < 5; ++k) {
        EXPECT_GT(CountIn(open, 0, 260 - 120.0f * k, 140, 25, IsItemBar), 10000) << "item " << k;
        EXPECT_EQ(0, CountIn(open, 0, 200 - 120.0f * k, 140, 10, IsItemBar)) << "below item " << k;
    }
    // The command box at the foot: its light top edge over the dark body.
    EXPECT_GT(CountIn(open, 0, -370, 110, 2, [](const uint8_t* p) { return p[2] > 240 && p[1] > 200 && p[0] < 140; }),
              300)
        << "the command box's edge";
    EXPECT_GT(CountIn(open, 0, -419, 110, 40, IsDark), 15000) << "the command box";
    EXPECT_LT(CountIn(open, -240, -280, 45, 45, IsBlue), 500) << "the main menu is covered";

    // The box's tap: the panel slides home and the main menu is bare again.
    const Picture home =
        Capture(kOpenFrame + 110, "home.png", drag + "730 touch 1 began 187 578\n732 touch 1 ended 187 578\n");
    EXPECT_EQ(0, CountIn(home, 0, 20, 140, 300, IsItemBar)) << "the top page has gone";
    EXPECT_GT(CountIn(home, -240, -280, 45, 45, IsBlue), 5000) << "stage 1's tile";
}

// The other two panels open on their first pages: a drag up from the bottom edge shows the
// ship page (caption, name, the first ship's picture, two command boxes), a drag from the
// right edge the records page (the first tab chosen, five rows of "0000000").
TEST_F(MenuProgram, TheShipAndRecordsPanelsOpenOnTheirFirstPages)
{
    const Picture ship = Capture(kOpenFrame, "ship.png", std::string(kTitleTap) + Drag(kDragFrame, 187, 660, 0, -9));
    ASSERT_EQ(719, ship.width);
    EXPECT_GT(CountIn(ship, 0, 90, 160, 160, IsRed), 40000) << "the first ship's picture";
    // The strip where the carousel puts it: the picture reaches up towards the name, clear of
    // the description panel below.
    EXPECT_GT(CountIn(ship, 0, 190, 160, 40, IsRed), 3000) << "the ship picture's top";
    EXPECT_GT(CountIn(ship, 0, 290, 60, 20, IsDark), 300) << "the ship's name";
    for (const float x : {-125.0f, 125.0f})
        EXPECT_GT(CountIn(ship, x, -419, 100, 40, IsDark), 12000) << "the command box at " << x;

    const Picture records =
        Capture(kOpenFrame, "records.png", std::string(kTitleTap) + Drag(kDragFrame, 360, 333, -9, 0));
    EXPECT_GT(CountIn(records, -130, 400, 100, 20, IsWhite), 6000) << "the first tab";
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(CountIn(records, 60, 284 - 120.0f * row, 80, 20, IsRed), 500) << "row " << row << "'s best";
}

} // namespace
} // namespace MenuUiTests
