// The scripts' GameCenterPlatform and GcLeaderboard internal calls, resolved by their full
// names as compiled code resolves them, over the game-service kit stand-in.
#include <set>
#include <string>

#include "Classes/GameCenter/tests/GameCenterFixture.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

typedef std::vector<std::string> Calls;

#define GC_PLATFORM "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
#define GC_LEADERBOARD "VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::"

// What compiled code of the managed classes calls.
namespace Script {
bool Authenticated()
{
    return TARNIC_ICALL(int32_t(*)(), GC_PLATFORM "Internal_Authenticated()")() != 0;
}
void Authenticate()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_Authenticate()")();
}
ScriptingStringPtr UserName()
{
    return TARNIC_ICALL(ScriptingStringPtr(*)(), GC_PLATFORM "Internal_UserName()")();
}
ScriptingStringPtr UserID()
{
    return TARNIC_ICALL(ScriptingStringPtr(*)(), GC_PLATFORM "Internal_UserID()")();
}
void ReportScore(int64_t score, ScriptingStringPtr board)
{
    TARNIC_ICALL(void (*)(int64_t, ScriptingStringPtr), GC_PLATFORM "Internal_ReportScore(System.Int64,System.String)")
    (score, board);
}
void LoadScores(ScriptingStringPtr board)
{
    TARNIC_ICALL(void (*)(ScriptingStringPtr), GC_PLATFORM "Internal_LoadScores(System.String)")(board);
}
void LeaderboardLoadScores(ScriptingObjectPtr self, ScriptingStringPtr board)
{
    typedef void (*Native)(ScriptingObjectPtr, ScriptingStringPtr, int32_t, int32_t, ScriptingArrayPtr, int32_t,
                           int32_t);
    TARNIC_ICALL(Native, GC_LEADERBOARD "Internal_LoadScores(System.String,System.Int32,System.Int32,System.String[],"
                                        "System.Int32,System.Int32)")
    (self, board, 1, 10, nullptr, 0, 2);
}
bool LeaderboardLoading(ScriptingObjectPtr self)
{
    return TARNIC_ICALL(int32_t(*)(ScriptingObjectPtr), GC_LEADERBOARD "Loading()")(self) != 0;
}
void LeaderboardDispose(ScriptingObjectPtr self)
{
    TARNIC_ICALL(void (*)(ScriptingObjectPtr), GC_LEADERBOARD "Dispose()")(self);
}
} // namespace Script

std::string Text(ScriptingStringPtr text)
{
    return text != nullptr ? ManagedStringToUtf8(text).c_str() : "<null>";
}

TEST(GameCenterBindings, EveryNameResolvesToItsOwnFunction)
{
    const char* const names[] = {
        GC_PLATFORM "Internal_Authenticate",
        GC_PLATFORM "Internal_Authenticated",
        GC_PLATFORM "Internal_UserName",
        GC_PLATFORM "Internal_UserID",
        GC_PLATFORM "Internal_Underage",
        GC_PLATFORM "Internal_UserImage",
        GC_PLATFORM "Internal_LoadFriends",
        GC_PLATFORM "Internal_LoadAchievementDescriptions",
        GC_PLATFORM "Internal_LoadAchievements",
        GC_PLATFORM "Internal_ReportProgress",
        GC_PLATFORM "Internal_ReportScore",
        GC_PLATFORM "Internal_LoadScores",
        GC_PLATFORM "Internal_ShowAchievementsUI",
        GC_PLATFORM "Internal_ShowLeaderboardUI",
        GC_PLATFORM "Internal_LoadUsers",
        GC_PLATFORM "Internal_ResetAllAchievements",
        GC_PLATFORM "Internal_ShowDefaultAchievementBanner",
        GC_PLATFORM "Internal_ShowSpecificLeaderboardUI",
        GC_LEADERBOARD "Internal_LoadScores",
        GC_LEADERBOARD "Loading",
        GC_LEADERBOARD "Dispose",
        "VorlaEngine.iOS.ADBannerView::Native_DestroyBanner",
        "VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
        "VorlaEngine.iOS.Device::get_generation",
        "VorlaEngine.iOS.LocalNotification::InitWrapper",
        "VorlaEngine.iOS.LocalNotification::Destroy",
        "VorlaEngine.iOS.LocalNotification::GetFireDate",
        "VorlaEngine.iOS.LocalNotification::SetFireDate",
        "VorlaEngine.iOS.LocalNotification::get_timeZone",
        "VorlaEngine.iOS.LocalNotification::set_timeZone",
        "VorlaEngine.iOS.LocalNotification::get_repeatInterval",
        "VorlaEngine.iOS.LocalNotification::set_repeatInterval",
        "VorlaEngine.iOS.LocalNotification::get_repeatCalendar",
        "VorlaEngine.iOS.LocalNotification::set_repeatCalendar",
        "VorlaEngine.iOS.LocalNotification::get_alertBody",
        "VorlaEngine.iOS.LocalNotification::set_alertBody",
        "VorlaEngine.iOS.LocalNotification::get_alertAction",
        "VorlaEngine.iOS.LocalNotification::set_alertAction",
        "VorlaEngine.iOS.LocalNotification::get_hasAction",
        "VorlaEngine.iOS.LocalNotification::set_hasAction",
        "VorlaEngine.iOS.LocalNotification::get_alertLaunchImage",
        "VorlaEngine.iOS.LocalNotification::set_alertLaunchImage",
        "VorlaEngine.iOS.LocalNotification::get_applicationIconBadgeNumber",
        "VorlaEngine.iOS.LocalNotification::set_applicationIconBadgeNumber",
        "VorlaEngine.iOS.LocalNotification::get_soundName",
        "VorlaEngine.iOS.LocalNotification::set_soundName",
        "VorlaEngine.iOS.LocalNotification::get_defaultSoundName",
        "VorlaEngine.iOS.LocalNotification::get_userInfo",
        "VorlaEngine.iOS.LocalNotification::set_userInfo",
        "VorlaEngine.iOS.RemoteNotification::get_alertBody",
        "VorlaEngine.iOS.RemoteNotification::get_hasAction",
        "VorlaEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber",
        "VorlaEngine.iOS.RemoteNotification::get_soundName",
        "VorlaEngine.iOS.RemoteNotification::get_userInfo",
        "VorlaEngine.iOS.RemoteNotification::Destroy",
    };
    // A name copied onto the wrong function shows as two names sharing one.
    std::set<std::string> seenNames;
    std::set<const void*> seenFunctions;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(seenNames.insert(name).second) << "listed twice";
        const void* function = tarnic_codegen_resolve_icall(name);
        ASSERT_NE(nullptr, function);
        EXPECT_TRUE(seenFunctions.insert(function).second) << "shares its function with another name";
    }
}

TEST_F(GameCenterTest, WithoutTheKitTheLocalPlayerIsNotSignedIn)
{
    gamekit::GameServicesOptions options = Options();
    options.available = false;
    Restart(options);
    EXPECT_FALSE(Script::Authenticated());
    EXPECT_EQ("", Text(Script::UserName()));
    Script::Authenticate();
    EXPECT_EQ((Calls{"AuthenticateCallbackWrapper(0)"}), Take());
    EXPECT_FALSE(Script::Authenticated());
}

TEST_F(GameCenterTest, SignInThroughTheCallsGivesTheKitsPlayer)
{
    EXPECT_FALSE(Script::Authenticated());
    Script::Authenticate();
    EXPECT_EQ((Calls{"AuthenticateCallbackWrapper(1)"}), Settle());
    EXPECT_TRUE(Script::Authenticated());
    EXPECT_EQ(Service().Alias(), Text(Script::UserName()));
    EXPECT_EQ(Service().PlayerID(), Text(Script::UserID()));
}

TEST_F(GameCenterTest, ScoresReachTheKitUnchangedAndANullBoardIsTheEmptyOne)
{
    SignIn();
    const std::string id = Service().PlayerID();
    Script::ReportScore((int64_t(1) << 32) + 5, ManagedText("board"));
    EXPECT_EQ((Calls{"ScoreCallbackWrapper(1)"}), Settle());
    Script::LoadScores(ManagedText("board"));
    EXPECT_EQ((Calls{"ScoreLoaderCallbackWrapper[board:5:1:4294967301:" + id + "#1]"}), Settle());

    // A null board is the empty identifier, which the kit refuses as it refuses "".
    Script::ReportScore(9, nullptr);
    EXPECT_EQ((Calls{"ScoreCallbackWrapper(0)"}), Settle());
    Script::LoadScores(nullptr);
    EXPECT_EQ((Calls{"ScoreLoaderCallbackWrapper[]"}), Settle());
    EXPECT_EQ("", Service().LastLeaderboardRequest().identifier);
}

TEST_F(GameCenterTest, ALeaderboardLoadedTwiceAndDisposedTwiceLeavesNoHolder)
{
    SignIn();
    ScriptingObjectPtr leaderboard = NewLeaderboard();
    EXPECT_FALSE(Script::LeaderboardLoading(leaderboard)) << "never loaded";
    Script::LeaderboardLoadScores(leaderboard, ManagedText("board"));
    Script::LeaderboardLoadScores(leaderboard, ManagedText("board"));
    EXPECT_TRUE(Script::LeaderboardLoading(leaderboard));
    EXPECT_EQ(1, GcLeaderboardHolderCount()) << "the second load reuses the holder";
    Settle();
    EXPECT_FALSE(Script::LeaderboardLoading(leaderboard));
    Script::LeaderboardDispose(leaderboard);
    Script::LeaderboardDispose(leaderboard);
    EXPECT_EQ(0, GcLeaderboardHolderCount());
    EXPECT_EQ(nullptr, ManagedObjectGetNativePtr(leaderboard));

    // Null receivers do nothing.
    Script::LeaderboardLoadScores(nullptr, ManagedText("board"));
    EXPECT_FALSE(Script::LeaderboardLoading(nullptr));
    Script::LeaderboardDispose(nullptr);
    EXPECT_EQ(0, GcLeaderboardHolderCount());
}

} // namespace
