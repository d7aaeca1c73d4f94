// VorlaEngine.SocialPlatforms.GameCenter: the Game Center platform scripts sign in, report
// and load through, and GcLeaderboard, which drives one leaderboard load of the shell. The
// shell answers later by calling the platform's static methods (and a GcLeaderboard's) by
// name; each kind of request has one pending callback, so a second request before the first
// answer takes both answers. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/SocialPlatforms/GameCenter/GameCenterData.h"

namespace VorlaEngine::SocialPlatforms::GameCenter {

using System::Collections::Generic::List;

class BoolCallback final : public System::DelegateOf<void(bool)>
{
    TARNIC_DELEGATE(BoolCallback, void(bool))
};
class DescriptionsCallback final : public System::DelegateOf<void(Ref<Array<Ref<AchievementDescription>>>)>
{
    TARNIC_DELEGATE(DescriptionsCallback, void(Ref<Array<Ref<AchievementDescription>>>))
};
class AchievementsCallback final : public System::DelegateOf<void(Ref<Array<Ref<Achievement>>>)>
{
    TARNIC_DELEGATE(AchievementsCallback, void(Ref<Array<Ref<Achievement>>>))
};
class ScoresCallback final : public System::DelegateOf<void(Ref<Array<Ref<Score>>>)>
{
    TARNIC_DELEGATE(ScoresCallback, void(Ref<Array<Ref<Score>>>))
};
class UsersCallback final : public System::DelegateOf<void(Ref<Array<Ref<UserProfile>>>)>
{
    TARNIC_DELEGATE(UsersCallback, void(Ref<Array<Ref<UserProfile>>>))
};

class GcLeaderboard final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GcLeaderboard, System::Object)
    explicit GcLeaderboard(Ref<Leaderboard> board) : m_NativeLeaderboard(nullptr), m_GenericLeaderboard(board) {}

    bool ServesBoard(Ref<Leaderboard> board) { return m_GenericLeaderboard.Get() == board.Get(); }
    // The shell's answers (by name).
    void SetScores(Ref<Array<GcScoreData>> data);
    void SetLocalScore(GcScoreData data);
    // The shell hands the maximum range boxed (a uint).
    void SetMaxRange(Ref<System::Object> boxedMaxRange);
    void SetTitle(Ref<String> title);

    void Internal_LoadScores(Ref<String> category, int32_t from, int32_t count, Ref<Array<Ref<String>>> userIDs,
                             int32_t playerScope, int32_t timeScope);
    bool Loading();
    void Dispose();
    void Finalize() override;

    void* m_NativeLeaderboard;
    Ref<Leaderboard> m_GenericLeaderboard;
};

class GameCenterPlatform final : public System::Object
{
    TARNIC_CLASS(GameCenterPlatform, System::Object)

    struct Statics
    {
        Ref<BoolCallback> s_OnAuthenticated;
        Ref<BoolCallback> s_OnFriendsLoaded;
        Ref<DescriptionsCallback> s_OnDescriptionsLoaded;
        Ref<AchievementsCallback> s_OnAchievementsLoaded;
        Ref<BoolCallback> s_OnProgressReported;
        Ref<BoolCallback> s_OnScoreReported;
        Ref<ScoresCallback> s_OnScoresLoaded;
        Ref<BoolCallback> s_OnLeaderboardLoaded;
        Ref<UsersCallback> s_OnUsersLoaded;
        Ref<Array<Ref<AchievementDescription>>> s_DescriptionCache;
        Ref<Array<Ref<UserProfile>>> s_FriendCache;
        Ref<Array<Ref<UserProfile>>> s_UserCache;
        Ref<BoolCallback> s_OnAchievementsReset;
        Ref<LocalUser> s_LocalUser;
        // Loads under way; an entry leaves once its load has answered.
        Ref<List<Ref<GcLeaderboard>>> s_LoadingLeaderboards;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // ---- for scripts --------------------------------------------------------------------
    void Authenticate(Ref<LocalUser> user, Ref<BoolCallback> callback);
    void LoadFriends(Ref<LocalUser> user, Ref<BoolCallback> callback);
    Ref<LocalUser> get_localUser();
    void LoadAchievementDescriptions(Ref<DescriptionsCallback> callback);
    void LoadAchievements(Ref<AchievementsCallback> callback);
    void ReportProgress(Ref<String> id, double progress, Ref<BoolCallback> callback);
    void ReportScore(int64_t score, Ref<String> board, Ref<BoolCallback> callback);
    void LoadScores(Ref<String> leaderboardID, Ref<ScoresCallback> callback);
    void LoadScores(Ref<ISocialLeaderboard> board, Ref<BoolCallback> callback);
    bool IsLeaderboardLoading(Ref<ISocialLeaderboard> board);
    void LoadUsers(Ref<Array<Ref<String>>> userIDs, Ref<UsersCallback> callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    static void ShowSpecificLeaderboardUI(Ref<String> leaderboardID, LeaderboardTimeScope timeScope);
    static void ShowDefaultAchievementBanner(bool value);
    static void ResetAllAchievements(Ref<BoolCallback> callback);
    Ref<Leaderboard> CreateLeaderboard();
    Ref<Achievement> CreateAchievement();

    // ---- the shell's answers (by name) ----------------------------------------------------
    static void AuthenticateCallbackWrapper(int32_t result);
    static void PopulateLocalUser();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Ref<Texture2D> texture, int32_t number);
    static void SetUserImage(Ref<Texture2D> texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void TriggerUsersCallbackWrapper();
    static void AchievementCallbackWrapper(Ref<Array<GcAchievementData>> result);
    static void ScoreLoaderCallbackWrapper(Ref<Array<GcScoreData>> result);
    static void ProgressCallbackWrapper(int32_t success);
    static void ScoreCallbackWrapper(int32_t success);
    static void LeaderboardCallbackWrapper(int32_t success);
    static void TriggerResetAchievementCallback(int32_t result);

    static void ResetProfileArray(Ref<Array<Ref<UserProfile>>>& array, int32_t size);
    static void SafeSetUserImage(Ref<Array<Ref<UserProfile>>>& array, Ref<Texture2D> texture, int32_t number);

private:
    static bool RequireAuthenticated();
    static Ref<LocalUser> LocalUserOnDemand();
    // What localUser answers: made on demand, filled in once the player is signed in.
    static Ref<LocalUser> CurrentLocalUser();
};

} // namespace VorlaEngine::SocialPlatforms::GameCenter
