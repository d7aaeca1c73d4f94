// vorla-player on a stage 1 Data folder (a fresh save): paused in play, the settings item, the
// volume item and a tap on the music slider move its handle at once; the panel's back box and
// the settings list's back then write the save file once, which this program reads back
// through the game's file store: the new music volume beside the unchanged others.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include "Game/framework/save/SaveData.h"
#include "Game/testing/GameTestDomain.h"
#include "Game/testing/StoredSave.h"
#include "Game/ui/menu/tests/MenuProgramFixture.h"

namespace MenuUiTests {
namespace {

// Screen points of the virtual screen's units (640 x 1136 about the centre of 375 x 667).
std::string Tap(int frame, float x, float y)
{
    const std::string at = std::to_string(static_cast<int>(187.5f + x * 375.0f / 640.0f)) + " " +
                           std::to_string(static_cast<int>(333.5f - y * 667.0f / 1136.0f));
    return std::to_string(frame) + " touch 1 began " + at + "\n" + std::to_string(frame + 2) + " touch 1 ended " + at +
           "\n";
}

// Pause (the HUD's button), the pause menu's settings item, then the settings list's volume
// item, which opens the in-game panel on its volume page.
const std::string kToVolume = Tap(300, 230, 503) + Tap(360, 0, 20) + Tap(420, 0, 20);
// The music slider's track runs 360 units about x = 0 at y = 210: a fifth of the way along.
const std::string kMusicAtTwo = Tap(500, -108, 210);
// The volume page's back box (command position 2), then the settings list's back item.
const std::string kPanelBack = Tap(540, 125, -419);
const std::string kListBack = Tap(620, 0, -310);

class SettingsInPlay : public MenuProgramTest
{
protected:
    std::vector<std::string> BuilderArguments() const override { return {"-stage", "1"}; }
    void SetUp() override
    {
        MenuProgramTest::SetUp();
        // The file store writes a temporary file and renames it over the save: one rename a write.
        m_Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(m_Watch, 0);
        ASSERT_GE(inotify_add_watch(m_Watch, m_PlayerSave.parent_path().c_str(), IN_MOVED_TO), 0);
    }
    void TearDown() override
    {
        if (m_Watch >= 0)
            close(m_Watch);
        MenuProgramTest::TearDown();
    }
    fs::path OwnSave() { return fs::path(GameTestPersistentFolder()) / "save.dat"; }
    // The save files renamed into place since the last call.
    int Writes()
    {
        int writes = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(m_Watch, buffer, sizeof(buffer))) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::string(event->name) == "save.dat")
                    ++writes;
                at += sizeof(inotify_event) + event->len;
            }
        }
        EXPECT_EQ(EAGAIN, errno);
        return writes;
    }
    // The player's save file read back through the game's file store.
    Ref<Game::SaveData> TakeSave()
    {
        fs::copy_file(m_PlayerSave, OwnSave(), fs::copy_options::overwrite_existing);
        return GameTests::LoadStoredSave();
    }

    int m_Watch = -1;
};

bool IsFill(const uint8_t* p)
{
    return p[2] > 180 && p[0] < 100;
}

bool IsTrack(const uint8_t* p)
{
    return p[0] > 60 && p[0] < 100 && p[2] > 80 && p[2] < 120 && p[1] > 60;
}

TEST_F(SettingsInPlay, TheMusicVolumeMovesAtOnceAndTheSettingsListsBackWritesItOnce)
{
    // A stage started on its own plays a fresh save: its sound values are the reset ones.
    Ref<Game::SaveData> fresh = TarnicNew<Game::SaveData>();
    fresh->Reset();
    ASSERT_FLOAT_EQ(0.4f, fresh->musicVolume);
    // The tap moves the music slider's handle from 0.4 to 0.2 in the same frame's run: the fill
    // ends before x = -100 and the track shows where the fill of 0.4 was.
    const Picture moved = Capture(530, "moved.png", kToVolume + kMusicAtTwo);
    ASSERT_EQ(719, moved.width);
    EXPECT_GT(CountIn(moved, -150, 210, 20, 8, IsFill), 400) << "the fill up to 0.2";
    EXPECT_GT(CountIn(moved, -70, 210, 20, 8, IsTrack), 400) << "the track past 0.2";
    EXPECT_EQ(0, Writes()) << "a slider writes nothing";
    EXPECT_FALSE(fs::exists(m_PlayerSave));

    // The panel's back box, then the settings list's back item: one write in the whole run
    // (none for the slider or the panel's closing), with the new music volume and the
    // others as they were.
    Capture(700, "main.png", kToVolume + kMusicAtTwo + kPanelBack + kListBack);
    EXPECT_EQ(1, Writes());
    Ref<Game::SaveData> saved = TakeSave();
    ASSERT_TRUE(saved);
    EXPECT_FLOAT_EQ(0.2f, saved->musicVolume);
    EXPECT_FLOAT_EQ(fresh->seVolume, saved->seVolume);
    EXPECT_FLOAT_EQ(fresh->voiceVolume, saved->voiceVolume);
}

} // namespace
} // namespace MenuUiTests
