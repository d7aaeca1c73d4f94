#include "Scripting/VorlaEngine/SocialPlatforms/GameCenter/GameCenterData.h"

#include <cstddef>

#include "Classes/GameCenter/GameCenter.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace VorlaEngine::SocialPlatforms::GameCenter {

// The shell writes these records field by field: the same sizes and offsets on both sides.
#define SAME_FIELD(Managed, managedField, Shell, shellField)                                                           \
    static_assert(offsetof(Managed, managedField) == offsetof(Shell, shellField) &&                                    \
                  sizeof(Managed::managedField) == sizeof(Shell::shellField))
static_assert(sizeof(GcUserProfileData) == sizeof(GcUserProfileDataRecord));
SAME_FIELD(GcUserProfileData, userName, GcUserProfileDataRecord, userName);
SAME_FIELD(GcUserProfileData, userID, GcUserProfileDataRecord, userID);
SAME_FIELD(GcUserProfileData, isFriend, GcUserProfileDataRecord, isFriend);
SAME_FIELD(GcUserProfileData, image, GcUserProfileDataRecord, image);
static_assert(sizeof(GcAchievementDescriptionData) == sizeof(GcAchievementDescriptionDataRecord));
SAME_FIELD(GcAchievementDescriptionData, m_Identifier, GcAchievementDescriptionDataRecord, identifier);
SAME_FIELD(GcAchievementDescriptionData, m_Title, GcAchievementDescriptionDataRecord, title);
SAME_FIELD(GcAchievementDescriptionData, m_Image, GcAchievementDescriptionDataRecord, image);
SAME_FIELD(GcAchievementDescriptionData, m_AchievedDescription, GcAchievementDescriptionDataRecord,
           achievedDescription);
SAME_FIELD(GcAchievementDescriptionData, m_UnachievedDescription, GcAchievementDescriptionDataRecord,
           unachievedDescription);
SAME_FIELD(GcAchievementDescriptionData, m_Hidden, GcAchievementDescriptionDataRecord, hidden);
SAME_FIELD(GcAchievementDescriptionData, m_Points, GcAchievementDescriptionDataRecord, points);
static_assert(sizeof(GcAchievementData) == sizeof(GcAchievementDataRecord));
SAME_FIELD(GcAchievementData, m_Identifier, GcAchievementDataRecord, identifier);
SAME_FIELD(GcAchievementData, m_PercentCompleted, GcAchievementDataRecord, percentCompleted);
SAME_FIELD(GcAchievementData, m_Completed, GcAchievementDataRecord, completed);
SAME_FIELD(GcAchievementData, m_Hidden, GcAchievementDataRecord, hidden);
SAME_FIELD(GcAchievementData, m_LastReportedDate, GcAchievementDataRecord, lastReportedDate);
static_assert(sizeof(GcScoreData) == sizeof(GcScoreDataRecord));
SAME_FIELD(GcScoreData, m_LeaderboardID, GcScoreDataRecord, category);
SAME_FIELD(GcScoreData, m_ValueLow, GcScoreDataRecord, valueLow);
SAME_FIELD(GcScoreData, m_ValueHigh, GcScoreDataRecord, valueHigh);
SAME_FIELD(GcScoreData, m_Date, GcScoreDataRecord, date);
SAME_FIELD(GcScoreData, m_FormattedValue, GcScoreDataRecord, formattedValue);
SAME_FIELD(GcScoreData, m_PlayerID, GcScoreDataRecord, playerID);
SAME_FIELD(GcScoreData, m_Rank, GcScoreDataRecord, rank);
#undef SAME_FIELD

DateTime DateFromUnixSeconds(int32_t seconds)
{
    return DateTime::FromParts(1970, 1, 1).AddSeconds(static_cast<double>(seconds));
}

Ref<UserProfile> GcUserProfileData::ToUserProfile() const
{
    return TarnicNew<UserProfile>(userName, userID, isFriend == 1, SocialUserState::Offline, image);
}

void GcUserProfileData::StoreInArray(Ref<Array<Ref<UserProfile>>>& array, int32_t number) const
{
    if (array.Get() != nullptr && number >= 0 && number < array->get_Length()) {
        array[number] = ToUserProfile();
        return;
    }
    Debug::Log(tarnic_string_new("Game Center: a player arrived outside the player list; it is left out."));
}

Ref<AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    return TarnicNew<AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription,
                                             m_UnachievedDescription, m_Hidden != 0, m_Points);
}

Ref<Achievement> GcAchievementData::ToAchievement() const
{
    return TarnicNew<Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                  DateFromUnixSeconds(m_LastReportedDate));
}

Ref<Score> GcScoreData::ToScore() const
{
    const int64_t value = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(m_ValueHigh)) << 32) |
                                               static_cast<uint32_t>(m_ValueLow));
    return TarnicNew<Score>(m_LeaderboardID, value, m_PlayerID, DateFromUnixSeconds(m_Date), m_FormattedValue, m_Rank);
}

} // namespace VorlaEngine::SocialPlatforms::GameCenter

using namespace VorlaEngine::SocialPlatforms::GameCenter;

#define GC_NAMESPACE "VorlaEngine.SocialPlatforms.GameCenter"

TARNIC_DEFINE_STRUCT(GcUserProfileData, GC_NAMESPACE, "GcUserProfileData", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, GcUserProfileData, userName);
    TARNIC_STRUCT_FIELD(b, GcUserProfileData, userID);
    TARNIC_STRUCT_FIELD(b, GcUserProfileData, isFriend);
    TARNIC_STRUCT_FIELD(b, GcUserProfileData, image);
})
TARNIC_DEFINE_STRUCT(GcAchievementDescriptionData, GC_NAMESPACE, "GcAchievementDescriptionData",
                     [](TarnicClassBuilder& b) {
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Identifier);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Title);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Image);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_AchievedDescription);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_UnachievedDescription);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Hidden);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Points);
                     })
TARNIC_DEFINE_STRUCT(GcAchievementData, GC_NAMESPACE, "GcAchievementData", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, GcAchievementData, m_Identifier);
    TARNIC_STRUCT_FIELD(b, GcAchievementData, m_PercentCompleted);
    TARNIC_STRUCT_FIELD(b, GcAchievementData, m_Completed);
    TARNIC_STRUCT_FIELD(b, GcAchievementData, m_Hidden);
    TARNIC_STRUCT_FIELD(b, GcAchievementData, m_LastReportedDate);
})
TARNIC_DEFINE_STRUCT(GcScoreData, GC_NAMESPACE, "GcScoreData", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_LeaderboardID);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_ValueLow);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_ValueHigh);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_Date);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_FormattedValue);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_PlayerID);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_Rank);
})
