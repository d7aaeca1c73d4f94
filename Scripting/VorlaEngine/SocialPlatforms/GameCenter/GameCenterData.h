// The plain records the shell's game-centre service writes for GameCenterPlatform, with
// their conversions into the social-platform records. The shell writes their fields through
// the runtime, so both sides keep the same fields, order and widths (checked against the
// shell's Gc*DataRecord layouts).
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/SocialPlatforms/SocialPlatformRecords.h"

namespace VorlaEngine::SocialPlatforms::GameCenter {

struct GcUserProfileData
{
    TARNIC_STRUCT(GcUserProfileData)
    Ref<UserProfile> ToUserProfile() const;
    // Slot `number` of the array, when inside it; otherwise logs and changes nothing.
    void StoreInArray(Ref<Array<Ref<UserProfile>>>& array, int32_t number) const;

    Ref<String> userName;
    Ref<String> userID;
    int32_t isFriend;
    Ref<Texture2D> image;
};

struct GcAchievementDescriptionData
{
    TARNIC_STRUCT(GcAchievementDescriptionData)
    Ref<AchievementDescription> ToAchievementDescription() const;

    Ref<String> m_Identifier;
    Ref<String> m_Title;
    Ref<Texture2D> m_Image;
    Ref<String> m_AchievedDescription;
    Ref<String> m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

struct GcAchievementData
{
    TARNIC_STRUCT(GcAchievementData)
    Ref<Achievement> ToAchievement() const;

    Ref<String> m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};

struct GcScoreData
{
    TARNIC_STRUCT(GcScoreData)
    // The value is the high half times 2^32 plus the low half taken as unsigned.
    Ref<Score> ToScore() const;

    Ref<String> m_LeaderboardID;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    Ref<String> m_FormattedValue;
    Ref<String> m_PlayerID;
    int32_t m_Rank;
};

// 1970-01-01 00:00:00 plus the seconds (no time-zone conversion).
DateTime DateFromUnixSeconds(int32_t seconds);

} // namespace VorlaEngine::SocialPlatforms::GameCenter
