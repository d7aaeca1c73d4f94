#include "Classes/GameCenter/tests/GameCenterFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/textures/Texture2D.h"

std::vector<std::string> GameCenterTest::s_Focus;

namespace {
void RecordFocus(bool focus)
{
    GameCenterTest::s_Focus.push_back(focus ? "Focus(true)" : "Focus(false)");
}

int64_t FixedClock()
{
    return 1700000000;
}

std::vector<Object*> LiveTextures()
{
    dynamic_array<Object*> found(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Texture2D::kClassID, found, false);
    return std::vector<Object*>(found.begin(), found.end());
}

std::vector<Object*> g_TexturesBefore;
} // namespace

void GameCenterTest::SetUp()
{
    char folder[] = "/tmp/vorla-gamecenter-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_Folder = folder;
    g_TexturesBefore = LiveTextures();
    m_SavedCallbacks = GetPlayerLoopCallbacks();
    GameCenterInstallDispatchHook();
    GameCenterSetFocusSender(&RecordFocus);
    const GameCenterManagedClasses classes = GameCenterTests::TestClasses();
    GameCenterSetManagedClasses(&classes);
    Restart(Options());
    s_Focus.clear();
}

void GameCenterTest::TearDown()
{
    Settle();
    gamekit::GameServicesShutdown();
    GameCenterResetForTests();
    GameCenterSetManagedClasses(nullptr);
    GameCenterSetFocusSender(nullptr);
    GetPlayerLoopCallbacks() = m_SavedCallbacks;
    EXPECT_EQ(GcLeaderboardHolderCount(), 0);
    // The user images the test made: scripts would unload them.
    for (Object* texture : LiveTextures()) {
        if (std::find(g_TexturesBefore.begin(), g_TexturesBefore.end(), texture) == g_TexturesBefore.end())
            DestroySingleObject(texture);
    }
    std::system(("rm -rf '" + m_Folder + "'").c_str());
}

gamekit::GameServicesOptions GameCenterTest::Options() const
{
    gamekit::GameServicesOptions options;
    options.folder = m_Folder;
    options.alias = "tester";
    options.clock = &FixedClock;
    return options;
}

void GameCenterTest::Restart(const gamekit::GameServicesOptions& options)
{
    gamekit::GameServicesConfigure(options); // the old kit finishes its requests first
    GameCenterResetForTests();
    GameCenterTests::Calls().clear();
    GameCenterTests::Images().clear();
}

std::vector<GameCenterTest::Calls> GameCenterTest::Frames()
{
    std::vector<Calls> frames;
    for (int pass = 0; pass < 100; ++pass) {
        if (gamekit::GameServices* service = gamekit::GameServicesGet())
            service->Flush();
        if (GameCenterPendingCount() == 0)
            break;
        PlayerLoop();
        frames.push_back(Take());
    }
    return frames;
}

GameCenterTest::Calls GameCenterTest::Settle()
{
    Calls all = Take();
    for (const Calls& frame : Frames())
        all.insert(all.end(), frame.begin(), frame.end());
    return all;
}

void GameCenterTest::SignIn()
{
    GameCenterPlatformAuthenticate(GetGameCenterContext());
    ASSERT_EQ((Calls{"AuthenticateCallbackWrapper(1)"}), Settle());
    s_Focus.clear();
}

GameCenterTest::Calls GameCenterTest::Take()
{
    Calls calls;
    calls.swap(GameCenterTests::Calls());
    calls.insert(calls.end(), s_Focus.begin(), s_Focus.end());
    s_Focus.clear();
    return calls;
}

ScriptingObjectPtr NewLeaderboard()
{
    return ManagedObjectNew(GameCenterTests::GcLeaderboard::StaticClass());
}

ScriptingStringPtr ManagedText(const char* text)
{
    return ManagedStringFromUtf8(text);
}
