// Managed stand-ins for the scripts' GameCenterPlatform, GcLeaderboard and their records,
// in a namespace of their own: every callback they receive is recorded as text
// ("ProgressCallbackWrapper(1)", "SetUser(tester,V-...,0,76x76f5)#0").
#pragma once

#include <string>
#include <vector>

#include "Classes/GameCenter/GameCenter.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"

namespace GameCenterTests {

using System::String;

struct GcUserProfileData
{
    TARNIC_STRUCT(GcUserProfileData)
    Ref<String> m_UserName;
    Ref<String> m_UserID;
    int32_t m_IsFriend;
    Ref<System::Object> m_Image;
};

struct GcAchievementDescriptionData
{
    TARNIC_STRUCT(GcAchievementDescriptionData)
    Ref<String> m_Identifier;
    Ref<String> m_Title;
    Ref<System::Object> m_Image;
    Ref<String> m_AchievedDescription;
    Ref<String> m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

struct GcAchievementData
{
    TARNIC_STRUCT(GcAchievementData)
    Ref<String> m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};

struct GcScoreData
{
    TARNIC_STRUCT(GcScoreData)
    Ref<String> m_Category;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    Ref<String> m_FormattedValue;
    Ref<String> m_PlayerID;
    int32_t m_Rank;
};

static_assert(sizeof(GcUserProfileData) == sizeof(GcUserProfileDataRecord));
static_assert(sizeof(GcAchievementDescriptionData) == sizeof(GcAchievementDescriptionDataRecord));
static_assert(sizeof(GcAchievementData) == sizeof(GcAchievementDataRecord));
static_assert(sizeof(GcScoreData) == sizeof(GcScoreDataRecord));

// Everything received, in order.
std::vector<std::string>& Calls();
// The user images received (SetUser/SetFriend records and the image callbacks).
std::vector<ScriptingObjectPtr>& Images();

class GameCenterPlatform : public System::Object
{
    TARNIC_CLASS(GameCenterPlatform, System::Object)

public:
    static void AuthenticateCallbackWrapper(int32_t result);
    static void FriendsCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t count);
    static void ClearUsers(int32_t count);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Ref<System::Object> image, int32_t index);
    static void SetUserImage(Ref<System::Object> image, int32_t index);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t count);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Ref<System::Object> image, int32_t index);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(Ref<Array<GcAchievementData>> achievements);
    static void ProgressCallbackWrapper(int32_t result);
    static void TriggerResetAchievementCallback(int32_t result);
    static void ScoreCallbackWrapper(int32_t result);
    static void ScoreLoaderCallbackWrapper(Ref<Array<GcScoreData>> scores);
    static void LeaderboardCallbackWrapper(int32_t result);
};

class GcLeaderboard : public System::Object
{
    TARNIC_CLASS(GcLeaderboard, System::Object)

public:
    void SetScores(Ref<Array<GcScoreData>> scores);
    void SetLocalScore(GcScoreData score);
    void SetMaxRange(Ref<System::Object> boxedRange);
    void SetTitle(Ref<String> title);

    void* m_NativeObject;
};

// "category:low:high:formatted:player#rank"
std::string DescribeScore(const GcScoreData& score);
// The classes above as the shell's callback classes.
GameCenterManagedClasses TestClasses();

} // namespace GameCenterTests
