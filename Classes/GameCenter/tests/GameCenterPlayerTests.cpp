// The callback queue, sign-in, the local user and the loading of players.
#include <thread>

#include "Classes/GameCenter/tests/GameCenterFixture.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Texture2D.h"

namespace {

typedef std::vector<std::string> Calls;

ScriptingArrayPtr StringArray(const std::vector<std::string>& items)
{
    ScriptingArrayPtr array = ManagedArrayNew(System::String::StaticClass(), static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        ManagedArraySetReference(array, static_cast<int32_t>(i),
                                 reinterpret_cast<ScriptingObjectPtr>(ManagedStringFromUtf8(items[i].c_str())));
    return array;
}

std::string Utf8Text(ScriptingStringPtr text)
{
    return ManagedStringToUtf8(text).c_str();
}

TEST_F(GameCenterTest, QueuedResultsArriveOnePerPassAndTasksRunInFrontOfTheirEntry)
{
    GameCenterQueueCallback("ProgressCallbackWrapper", 7);
    GameCenterQueueCallback("TriggerUsersCallbackWrapper");
    GameCenterQueueCallback("NoSuchMethod", 1);
    GameCenterQueueCallback("ScoreCallbackWrapper", 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ((std::vector<Calls>{
                  {"ProgressCallbackWrapper(7)"}, {"TriggerUsersCallbackWrapper()"}, {}, {"ScoreCallbackWrapper(0)"}}),
              Frames());

    // "At once" off the main thread: posted, run on the main thread before the entry behind it.
    std::thread worker([] {
        GameCenterInvokeCallback("ClearUsers", 2);
        GameCenterQueueCallback("TriggerUsersCallbackWrapper");
        GameCenterInvokeCallback("ClearFriends", 1);
    });
    worker.join();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ((std::vector<Calls>{{"ClearUsers(2)", "TriggerUsersCallbackWrapper()"}, {"ClearFriends(1)"}}), Frames());
}

TEST_F(GameCenterTest, SignInAnswersThroughTheQueueAndTheIdIsKeptAcrossRestarts)
{
    GameCenterContext* context = GetGameCenterContext();
    EXPECT_TRUE(context->gameKitAvailable);
    EXPECT_FALSE(GameCenterPlatformAuthenticated(context));
    GameCenterPlatformAuthenticate(context);
    EXPECT_TRUE(Take().empty()) << "the answer comes from the kit";
    EXPECT_EQ((Calls{"AuthenticateCallbackWrapper(1)"}), Settle());
    EXPECT_TRUE(GameCenterPlatformAuthenticated(context));
    EXPECT_EQ("tester", Utf8Text(GameCenterPlatformUserName(context)));
    const std::string id = Utf8Text(GameCenterPlatformUserID(context));
    EXPECT_EQ(0u, id.rfind("V-", 0)) << id;
    EXPECT_FALSE(GameCenterPlatformUnderage(context));

    // Signed in already: at once.
    GameCenterPlatformAuthenticate(context);
    EXPECT_EQ((Calls{"AuthenticateCallbackWrapper(1)"}), Take());

    Restart(Options());
    EXPECT_EQ(id, Utf8Text(GameCenterPlatformUserID(GetGameCenterContext())));
}

TEST_F(GameCenterTest, ASignInViewTakesTheFocusUntilTheNextAnswerWithoutOne)
{
    gamekit::GameServicesOptions options = Options();
    options.requireSignInView = true;
    Restart(options);
    GameCenterPlatformAuthenticate(GetGameCenterContext());
    EXPECT_EQ((Calls{"Focus(false)"}), Settle());
    EXPECT_TRUE(GameCenterIsSignInViewShown());
    Service().FinishSignIn(true);
    EXPECT_EQ((Calls{"AuthenticateCallbackWrapper(1)", "Focus(true)"}), Settle());
    EXPECT_FALSE(GameCenterIsSignInViewShown());

    // Cancelled: answered 0, focus back.
    Restart(options);
    GameCenterPlatformAuthenticate(GetGameCenterContext());
    EXPECT_EQ((Calls{"Focus(false)"}), Settle());
    Service().FinishSignIn(false);
    EXPECT_EQ((Calls{"AuthenticateCallbackWrapper(0)", "Focus(true)"}), Settle());
}

TEST_F(GameCenterTest, TheUserImageIsFreshBeforeSignInAndTheStoredOneAfter)
{
    GameCenterContext* context = GetGameCenterContext();
    ScriptingObjectPtr first = GameCenterPlatformUserImage(context);
    ScriptingObjectPtr second = GameCenterPlatformUserImage(context);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    for (ScriptingObjectPtr image : {first, second}) {
        auto* texture = static_cast<Texture2D*>(ManagedObjectGetNativePtr(image));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(76, texture->GetDataWidth());
        EXPECT_EQ(76, texture->GetDataHeight());
        EXPECT_EQ(5, static_cast<int>(texture->GetTextureFormat()));
    }
    SignIn();
    ScriptingObjectPtr stored = GameCenterPlatformUserImage(context);
    EXPECT_NE(stored, second);
    EXPECT_EQ(stored, GameCenterPlatformUserImage(context));
    EXPECT_EQ(76, static_cast<Texture2D*>(ManagedObjectGetNativePtr(stored))->GetDataWidth());
}

TEST_F(GameCenterTest, PlayersAreClearedSetAndTriggeredOncePerRequest)
{
    SignIn();
    GameCenterContext* context = GetGameCenterContext();
    const std::string id = Utf8Text(GameCenterPlatformUserID(context));

    GameCenterPlatformLoadUsers(StringArray({}));
    EXPECT_EQ((Calls{"TriggerUsersCallbackWrapper()"}), Settle());

    GameCenterPlatformLoadFriends(context);
    EXPECT_EQ((Calls{"ClearFriends(0)", "TriggerFriendsCallbackWrapper(1)"}), Settle());

    GameCenterPlatformLoadUsers(StringArray({id, "unknown"}));
    EXPECT_EQ((Calls{"ClearUsers(1)", "SetUser(tester," + id + ",0,76x76f5)#0", "SetUserImage(76x76f5)#0",
                     "TriggerUsersCallbackWrapper()"}),
              Settle());

    // Overlapping loads count their photos apart: each triggers once.
    GameCenterPlatformLoadUsers(StringArray({id, id}));
    GameCenterPlatformLoadFriends(context);
    GameCenterPlatformLoadUsers(StringArray({id}));
    Calls calls = Settle();
    EXPECT_EQ(2, std::count(calls.begin(), calls.end(), "TriggerUsersCallbackWrapper()"));
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "TriggerFriendsCallbackWrapper(1)"));
    EXPECT_EQ(3, std::count(calls.begin(), calls.end(), "SetUserImage(76x76f5)#0") +
                     std::count(calls.begin(), calls.end(), "SetUserImage(76x76f5)#1"));
    EXPECT_EQ("TriggerUsersCallbackWrapper()", calls.back());

    // Friends before sign-in: answered 0 at once.
    Restart(Options());
    GameCenterPlatformLoadFriends(GetGameCenterContext());
    EXPECT_EQ((Calls{"FriendsCallbackWrapper(0)"}), Take());
}

TEST_F(GameCenterTest, WithoutTheServiceEveryRequestAnswersItsFailure)
{
    gamekit::GameServicesOptions options = Options();
    options.available = false;
    Restart(options);
    GameCenterContext* context = GetGameCenterContext();
    EXPECT_FALSE(context->gameKitAvailable);
    GameCenterPlatformAuthenticate(context);
    EXPECT_EQ((Calls{"AuthenticateCallbackWrapper(0)"}), Take());
    EXPECT_EQ("", Utf8Text(GameCenterPlatformUserName(context)));
    EXPECT_EQ("", Utf8Text(GameCenterPlatformUserID(context)));
    EXPECT_FALSE(GameCenterPlatformAuthenticated(context));

    ScriptingObjectPtr leaderboard = NewLeaderboard();
    GameCenterPlatformLoadFriends(context);
    GameCenterPlatformLoadUsers(StringArray({"someone"}));
    GameCenterPlatformLoadAchievementDescriptions();
    GameCenterPlatformLoadAchievements();
    GameCenterPlatformReportProgress(ManagedText("a"), 10.0);
    GameCenterPlatformResetAllAchievements();
    GameCenterPlatformReportScore(5, ManagedText("board"));
    GameCenterPlatformLoadScores(ManagedText("board"));
    GcLeaderboardLoadScores(leaderboard, ManagedText("board"), 1, 10, nullptr, 0, 2);
    GameCenterPlatformShowAchievementsUI();
    GameCenterPlatformShowLeaderboardUI();
    EXPECT_EQ((Calls{"FriendsCallbackWrapper(0)", "AchievementCallbackWrapper[]", "ScoreLoaderCallbackWrapper[]",
                     "TriggerUsersCallbackWrapper()", "ClearAchievementDescriptions(0)",
                     "TriggerAchievementDescriptionCallback()", "ProgressCallbackWrapper(0)",
                     "TriggerResetAchievementCallback(0)", "ScoreCallbackWrapper(0)", "LeaderboardCallbackWrapper(0)"}),
              Settle());
    EXPECT_FALSE(GcLeaderboardLoading(leaderboard));
    EXPECT_EQ(0, GameCenterShownView());
}

TEST_F(GameCenterTest, TheGameCentreViewsTakeTheFocusWhileShown)
{
    GameCenterPlatformShowAchievementsUI();
    EXPECT_EQ(1, GameCenterShownView());
    GameCenterPlatformShowSpecificLeaderboardUI(ManagedText("board"), 1);
    EXPECT_EQ(1, GameCenterShownView()) << "one view at a time";
    GameCenterFinishShownView();
    EXPECT_EQ((Calls{"Focus(false)", "Focus(true)"}), Take());
    GameCenterPlatformShowLeaderboardUI();
    EXPECT_EQ(2, GameCenterShownView());
    GameCenterFinishShownView();
}

} // namespace
