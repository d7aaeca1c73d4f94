// VorlaEngine.SocialPlatforms: the records a social platform hands to scripts (user
// profiles and the local user, achievements and their descriptions, scores, leaderboards
// and their range), their enumerations, and the two interfaces the platform reads them
// through. Plain managed objects; the platform fills them through the set methods.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/text/SystemDateTime.h"

namespace VorlaEngine {
class Texture2D;
}

namespace VorlaEngine::SocialPlatforms {

using System::DateTime;
using System::String;

// Values passed unchanged to the game-service kit.
enum class LeaderboardTimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};

enum class LeaderboardPlayerScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};

// Every profile this system makes is Offline (3).
enum class SocialUserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};

// Defaults of records not filled in by a platform. No real player id has the form of
// kDefaultUserID, so the platform can tell a local user it has not filled in yet.
extern const char* const kDefaultUserName;
extern const char* const kDefaultUserID;
extern const char* const kDefaultAchievementID;
extern const char* const kDefaultLeaderboardID;

struct LeaderboardRange
{
    TARNIC_STRUCT(LeaderboardRange)
    int32_t from;
    int32_t count;
};
static_assert(sizeof(LeaderboardRange) == 8);

class ISocialLocalUser
{
    TARNIC_INTERFACE(ISocialLocalUser)
    virtual bool get_authenticated() = 0;
};

class ISocialLeaderboard
{
    TARNIC_INTERFACE(ISocialLeaderboard)
    virtual Ref<String> get_id() = 0;
    virtual LeaderboardPlayerScope get_userScope() = 0;
    virtual LeaderboardRange get_range() = 0;
    virtual LeaderboardTimeScope get_timeScope() = 0;
};

class UserProfile : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(UserProfile, System::Object)
    // The default name and id, not a friend, offline, a new 32 x 32 image.
    UserProfile();
    UserProfile(Ref<String> name, Ref<String> id, bool isFriend, SocialUserState state, Ref<Texture2D> image);

    Ref<String> get_userName() { return m_UserName; }
    Ref<String> get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    SocialUserState get_state() { return m_State; }
    Ref<Texture2D> get_image() { return m_Image; }
    void SetUserName(Ref<String> name) { m_UserName = name; }
    void SetUserID(Ref<String> id) { m_ID = id; }
    void SetImage(Ref<Texture2D> image) { m_Image = image; }
    Ref<String> ToString() override;

    Ref<String> m_UserName;
    Ref<String> m_ID;
    bool m_IsFriend;
    SocialUserState m_State;
    Ref<Texture2D> m_Image;
};

class LocalUser : public UserProfile, public virtual ISocialLocalUser
{
    TARNIC_CLASS_WITH_CTORS(LocalUser, UserProfile)
    LocalUser();

    bool get_authenticated() override { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
    Ref<Array<Ref<UserProfile>>> get_friends() { return m_Friends; }
    void SetFriends(Ref<Array<Ref<UserProfile>>> friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }

    Ref<Array<Ref<UserProfile>>> m_Friends;
    bool m_Authenticated;
    bool m_Underage;
};

class Achievement : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Achievement, System::Object)
    Achievement(Ref<String> id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate);
    // Not completed, not hidden, reported at 0 ticks.
    Achievement(Ref<String> id, double percentCompleted);
    Achievement();

    Ref<String> get_id() { return m_Id; }
    void set_id(Ref<String> value) { m_Id = value; }
    double get_percentCompleted() { return m_PercentCompleted; }
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    DateTime get_lastReportedDate() { return m_LastReportedDate; }
    Ref<String> ToString() override;

    bool m_Completed;
    bool m_Hidden;
    DateTime m_LastReportedDate;
    Ref<String> m_Id;
    double m_PercentCompleted;
};

class AchievementDescription : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(AchievementDescription, System::Object)
    AchievementDescription(Ref<String> id, Ref<String> title, Ref<Texture2D> image, Ref<String> achievedDescription,
                           Ref<String> unachievedDescription, bool hidden, int32_t points);

    Ref<String> get_id() { return m_Id; }
    void set_id(Ref<String> value) { m_Id = value; }
    Ref<String> get_title() { return m_Title; }
    Ref<Texture2D> get_image() { return m_Image; }
    Ref<String> get_achievedDescription() { return m_AchievedDescription; }
    Ref<String> get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    void SetImage(Ref<Texture2D> image) { m_Image = image; }
    Ref<String> ToString() override;

    Ref<String> m_Title;
    Ref<Texture2D> m_Image;
    Ref<String> m_AchievedDescription;
    Ref<String> m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    Ref<String> m_Id;
};

class Score : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Score, System::Object)
    Score(Ref<String> leaderboardID, int64_t value, Ref<String> userID, DateTime date, Ref<String> formattedValue,
          int32_t rank);
    // Dated now (local time), no formatted value, the default user, rank -1.
    Score(Ref<String> leaderboardID, int64_t value);
    Score();

    Ref<String> get_leaderboardID() { return m_LeaderboardID; }
    void set_leaderboardID(Ref<String> value) { m_LeaderboardID = value; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    DateTime get_date() { return m_Date; }
    Ref<String> get_formattedValue() { return m_FormattedValue; }
    Ref<String> get_userID() { return m_UserID; }
    int32_t get_rank() { return m_Rank; }
    Ref<String> ToString() override;

    DateTime m_Date;
    Ref<String> m_FormattedValue;
    Ref<String> m_UserID;
    int32_t m_Rank;
    Ref<String> m_LeaderboardID;
    int64_t m_Value;
};

class Leaderboard : public System::Object, public virtual ISocialLeaderboard
{
    TARNIC_CLASS_WITH_CTORS(Leaderboard, System::Object)
    // The default board: range (1, 10), global, all time, no scores and no user filter.
    Leaderboard();

    Ref<String> get_id() override { return m_Id; }
    void set_id(Ref<String> value) { m_Id = value; }
    LeaderboardPlayerScope get_userScope() override { return m_UserScope; }
    void set_userScope(LeaderboardPlayerScope value) { m_UserScope = value; }
    LeaderboardRange get_range() override { return m_Range; }
    void set_range(LeaderboardRange value) { m_Range = value; }
    LeaderboardTimeScope get_timeScope() override { return m_TimeScope; }
    void set_timeScope(LeaderboardTimeScope value) { m_TimeScope = value; }
    bool get_loading() { return m_Loading; }
    Ref<Score> get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    Ref<Array<Ref<Score>>> get_scores() { return m_Scores; }
    Ref<String> get_title() { return m_Title; }
    void SetLocalUserScore(Ref<Score> score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(Ref<Array<Ref<Score>>> scores) { m_Scores = scores; }
    void SetTitle(Ref<String> title) { m_Title = title; }
    void SetUserFilter(Ref<Array<Ref<String>>> userIDs) { m_UserIDs = userIDs; }
    Ref<Array<Ref<String>>> GetUserIDFilter() { return m_UserIDs; }
    Ref<String> ToString() override;

    bool m_Loading;
    Ref<Score> m_LocalUserScore;
    uint32_t m_MaxRange;
    Ref<Array<Ref<Score>>> m_Scores;
    Ref<String> m_Title;
    Ref<Array<Ref<String>>> m_UserIDs;
    Ref<String> m_Id;
    LeaderboardPlayerScope m_UserScope;
    LeaderboardRange m_Range;
    LeaderboardTimeScope m_TimeScope;
};

} // namespace VorlaEngine::SocialPlatforms

TARNIC_ENUM(VorlaEngine::SocialPlatforms::LeaderboardTimeScope)
TARNIC_ENUM(VorlaEngine::SocialPlatforms::LeaderboardPlayerScope)
TARNIC_ENUM(VorlaEngine::SocialPlatforms::SocialUserState)
