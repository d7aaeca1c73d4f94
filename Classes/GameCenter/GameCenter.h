// The shell's game-centre operations behind the scripts' GameCenterPlatform and
// GcLeaderboard: sign-in, the local user, friends and other players, achievements, scores
// and leaderboards, over the game-service kit (Platform/gamekit/). Results reach the
// managed class GameCenterPlatform by static method name (a GcLeaderboard by instance
// method name), either "at once" or through the callback queue that the player loop drains
// one entry per pass.
//
// Threads: the kit completes requests on its own thread. Managed code and texture creation
// run on the main thread only: an "at once" callback made off the main thread is posted as
// a main-thread task into the queue, and the dispatcher runs the tasks in front of its one
// queued entry, in posting order. The queue's recursive mutex is its one lock.
#pragma once

#include <cstdint>
#include <functional>

#include "Runtime/scripting/managed/ManagedTypes.h"

struct GameCenterContext
{
    bool gameKitAvailable = false;
    ScriptingGCHandle localUserImage = 0; // the stored local user image (a Texture2D wrapper)
};

// ---- the callback queue and invocation --------------------------------------------------

constexpr int32_t kGameCenterNoArgument = -1000;

void GameCenterQueueCallback(const char* name, int32_t value);
void GameCenterQueueCallback(const char* name);
// Runs the task at once on the main thread, else posts it as a main-thread task.
void GameCenterRunOnMainThread(std::function<void()> task);
// Player-loop hook, main thread: runs the tasks queued in front of the oldest entry, then
// delivers that entry (no argument for kGameCenterNoArgument, else the value).
void GameCenterDispatchPendingCallbacks();
// Puts GameCenterDispatchPendingCallbacks into the player loop after the deferred events.
void GameCenterInstallDispatchHook();
// Entries and tasks waiting (tests).
int GameCenterPendingCount();

// Static methods of GameCenterPlatform, main thread (off it they are posted as tasks):
void GameCenterInvokeCallback(const char* name);
void GameCenterInvokeCallback(const char* name, int32_t value);
void GameCenterInvokeCallback(const char* name, ScriptingArrayPtr array);
// A record by value (its address), or an object when isStruct is false, then an integer.
void GameCenterInvokeCallback(const char* name, void* valueOrObject, bool isStruct, int32_t index);

// The managed classes the callbacks use: by default the engine's class table entries.
struct GameCenterManagedClasses
{
    ScriptingClassPtr platform = nullptr;
    ScriptingClassPtr achievementData = nullptr;
    ScriptingClassPtr achievementDescriptionData = nullptr;
    ScriptingClassPtr scoreData = nullptr;
    ScriptingClassPtr userProfileData = nullptr;
};
// Null restores the class table's (tests register classes of their own).
void GameCenterSetManagedClasses(const GameCenterManagedClasses* classes);
const GameCenterManagedClasses& GameCenterGetManagedClasses();
// How the shell sends the application focus; null restores SendApplicationFocus (tests).
void GameCenterSetFocusSender(void (*sender)(bool focus));

// ---- records passed to managed code (the managed structs' fields, in order) --------------

struct GcUserProfileDataRecord
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

struct GcAchievementDescriptionDataRecord
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

struct GcAchievementDataRecord
{
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

struct GcScoreDataRecord
{
    ScriptingStringPtr category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

// ---- context, images ----------------------------------------------------------------------

GameCenterContext* GetGameCenterContext();
// A new 76 x 76 Texture2D of format 5 without mipmaps; its managed wrapper.
ScriptingObjectPtr CreateBlankUserImage();

// ---- shell operations (main thread) -------------------------------------------------------

void GameCenterPlatformAuthenticate(GameCenterContext* context);
bool GameCenterPlatformAuthenticated(GameCenterContext* context);
ScriptingStringPtr GameCenterPlatformUserName(GameCenterContext* context);
ScriptingStringPtr GameCenterPlatformUserID(GameCenterContext* context);
bool GameCenterPlatformUnderage(GameCenterContext* context);
ScriptingObjectPtr GameCenterPlatformUserImage(GameCenterContext* context);
void GameCenterPlatformLoadFriends(GameCenterContext* context);
void GameCenterPlatformLoadUsers(ScriptingArrayPtr userIds);
// True while the platform's sign-in view is shown.
bool GameCenterIsSignInViewShown();

void GameCenterPlatformLoadAchievementDescriptions();
void GameCenterPlatformLoadAchievements();
void GameCenterPlatformReportProgress(ScriptingStringPtr identifier, double progress);
void GameCenterPlatformResetAllAchievements();
void GameCenterPlatformShowDefaultAchievementBanner(bool value);
void GameCenterPlatformShowAchievementsUI();
void GameCenterPlatformReportScore(int64_t score, ScriptingStringPtr identifier);
void GameCenterPlatformLoadScores(ScriptingStringPtr identifier);
void GameCenterPlatformShowLeaderboardUI();
void GameCenterPlatformShowSpecificLeaderboardUI(ScriptingStringPtr identifier, int32_t timeScope);

// A managed GcLeaderboard keeps its native holder in its first field.
void GcLeaderboardLoadScores(ScriptingObjectPtr leaderboard, ScriptingStringPtr category, int32_t from, int32_t count,
                             ScriptingArrayPtr userIds, int32_t playerScope, int32_t timeScope);
bool GcLeaderboardLoading(ScriptingObjectPtr leaderboard);
void GcLeaderboardDispose(ScriptingObjectPtr leaderboard);
// Holders alive (tests: none once every leaderboard is disposed and its loads answered).
int GcLeaderboardHolderCount();

// Forgets the context, the achievement cache and the queue (tests, after the kit changes).
void GameCenterResetForTests();

// The game-centre view shown (0 none, 1 achievements, 2 leaderboards); finishing it gives
// the focus back.
int GameCenterShownView();
void GameCenterFinishShownView();
