// Internal calls of VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform and its
// GcLeaderboard: thin forwards to the shell's game-centre operations, which convert the
// strings (a null string is read as the empty one) and answer through the callback queue.
// A GcLeaderboard keeps the shell's holder in its first field, m_NativeLeaderboard; the
// holder is reused by a second load and released by Dispose.
#include "Classes/GameCenter/GameCenter.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void GameCenterPlatform_Internal_Authenticate()
{
    GameCenterPlatformAuthenticate(GetGameCenterContext());
}

int32_t GameCenterPlatform_Internal_Authenticated()
{
    return GameCenterPlatformAuthenticated(GetGameCenterContext()) ? 1 : 0;
}

ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    return GameCenterPlatformUserName(GetGameCenterContext());
}

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    return GameCenterPlatformUserID(GetGameCenterContext());
}

int32_t GameCenterPlatform_Internal_Underage()
{
    return GameCenterPlatformUnderage(GetGameCenterContext()) ? 1 : 0;
}

ScriptingObjectPtr GameCenterPlatform_Internal_UserImage()
{
    return GameCenterPlatformUserImage(GetGameCenterContext());
}

void GameCenterPlatform_Internal_LoadFriends()
{
    GameCenterPlatformLoadFriends(GetGameCenterContext());
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    GameCenterPlatformLoadAchievementDescriptions();
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    GameCenterPlatformLoadAchievements();
}

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr identifier, double progress)
{
    GameCenterPlatformReportProgress(identifier, progress);
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr identifier)
{
    GameCenterPlatformReportScore(score, identifier);
}

void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr identifier)
{
    GameCenterPlatformLoadScores(identifier);
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    GameCenterPlatformShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    GameCenterPlatformShowLeaderboardUI();
}

void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIds)
{
    GameCenterPlatformLoadUsers(userIds);
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    GameCenterPlatformResetAllAchievements();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(int32_t value)
{
    GameCenterPlatformShowDefaultAchievementBanner(ManagedBoolean(value));
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr identifier, int32_t timeScope)
{
    GameCenterPlatformShowSpecificLeaderboardUI(identifier, timeScope);
}

void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t from,
                                       int32_t count, ScriptingArrayPtr userIds, int32_t playerScope, int32_t timeScope)
{
    GcLeaderboardLoadScores(self, category, from, count, userIds, playerScope, timeScope);
}

int32_t GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    return GcLeaderboardLoading(self) ? 1 : 0;
}

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    GcLeaderboardDispose(self);
}

} // namespace

void RegisterGameCenterBindings()
{
#define GC_PLATFORM(name)                                                                                              \
    RegisterBinding("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #name, &GameCenterPlatform_##name)
    GC_PLATFORM(Internal_Authenticate);
    GC_PLATFORM(Internal_Authenticated);
    GC_PLATFORM(Internal_UserName);
    GC_PLATFORM(Internal_UserID);
    GC_PLATFORM(Internal_Underage);
    GC_PLATFORM(Internal_UserImage);
    GC_PLATFORM(Internal_LoadFriends);
    GC_PLATFORM(Internal_LoadAchievementDescriptions);
    GC_PLATFORM(Internal_LoadAchievements);
    GC_PLATFORM(Internal_ReportProgress);
    GC_PLATFORM(Internal_ReportScore);
    GC_PLATFORM(Internal_LoadScores);
    GC_PLATFORM(Internal_ShowAchievementsUI);
    GC_PLATFORM(Internal_ShowLeaderboardUI);
    GC_PLATFORM(Internal_LoadUsers);
    GC_PLATFORM(Internal_ResetAllAchievements);
    GC_PLATFORM(Internal_ShowDefaultAchievementBanner);
    GC_PLATFORM(Internal_ShowSpecificLeaderboardUI);
#undef GC_PLATFORM
    RegisterBinding("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores",
                    &GcLeaderboard_Internal_LoadScores);
    RegisterBinding("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", &GcLeaderboard_Loading);
    RegisterBinding("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", &GcLeaderboard_Dispose);
}
