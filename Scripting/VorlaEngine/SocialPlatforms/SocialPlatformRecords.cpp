#include "Scripting/VorlaEngine/SocialPlatforms/SocialPlatformRecords.h"

#include <initializer_list>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace VorlaEngine::SocialPlatforms {

const char* const kDefaultUserName = "(no user)";
const char* const kDefaultUserID = "vorla:no-user";
const char* const kDefaultAchievementID = "vorla:no-achievement";
const char* const kDefaultLeaderboardID = "vorla:no-leaderboard";

namespace {

Ref<String> Text(const char* text)
{
    return tarnic_string_new(text);
}

// Separator texts alternating with the values, each printed by its own ToString (null as
// empty).
Ref<String> Join(std::initializer_list<Ref<System::Object>> parts)
{
    Ref<Array<Ref<String>>> texts = Array<Ref<String>>::New(static_cast<int32_t>(parts.size()));
    int32_t index = 0;
    for (const Ref<System::Object>& part : parts) {
        if (part.Get() != nullptr)
            texts[index] = part->ToString();
        ++index;
    }
    return String::Concat(texts);
}

} // namespace

// ---- UserProfile and LocalUser -----------------------------------------------------------

UserProfile::UserProfile()
    : UserProfile(Text(kDefaultUserName), Text(kDefaultUserID), false, SocialUserState::Offline,
                  TarnicNew<Texture2D>(32, 32))
{
}

UserProfile::UserProfile(Ref<String> name, Ref<String> id, bool isFriend, SocialUserState state, Ref<Texture2D> image)
    : m_UserName(name), m_ID(id), m_IsFriend(isFriend), m_State(state), m_Image(image)
{
}

Ref<String> UserProfile::ToString()
{
    return Join({Text("id: "), m_ID.Get(), Text(", name: "), m_UserName.Get(), Text(", friend: "),
                 TarnicBox(m_IsFriend), Text(", state: "), TarnicBox(m_State)});
}

LocalUser::LocalUser() : m_Friends(Array<Ref<UserProfile>>::New(0)), m_Authenticated(false), m_Underage(false) {}

// ---- Achievement and AchievementDescription ----------------------------------------------

Achievement::Achievement(Ref<String> id, double percentCompleted, bool completed, bool hidden,
                         DateTime lastReportedDate)
    : m_Completed(completed), m_Hidden(hidden), m_LastReportedDate(lastReportedDate), m_Id(id),
      m_PercentCompleted(percentCompleted)
{
}

Achievement::Achievement(Ref<String> id, double percentCompleted)
    : Achievement(id, percentCompleted, false, false, DateTime::FromTicks(0))
{
}

Achievement::Achievement() : Achievement(Text(kDefaultAchievementID), 0.0) {}

Ref<String> Achievement::ToString()
{
    return Join({Text("id: "), m_Id.Get(), Text(", percent: "), TarnicBox(m_PercentCompleted), Text(", completed: "),
                 TarnicBox(m_Completed), Text(", hidden: "), TarnicBox(m_Hidden), Text(", reported: "),
                 TarnicBox(m_LastReportedDate)});
}

AchievementDescription::AchievementDescription(Ref<String> id, Ref<String> title, Ref<Texture2D> image,
                                               Ref<String> achievedDescription, Ref<String> unachievedDescription,
                                               bool hidden, int32_t points)
    : m_Title(title), m_Image(image), m_AchievedDescription(achievedDescription),
      m_UnachievedDescription(unachievedDescription), m_Hidden(hidden), m_Points(points), m_Id(id)
{
}

Ref<String> AchievementDescription::ToString()
{
    return Join({Text("id: "), m_Id.Get(), Text(", title: "), m_Title.Get(), Text(", achieved: "),
                 m_AchievedDescription.Get(), Text(", unachieved: "), m_UnachievedDescription.Get(), Text(", points: "),
                 TarnicBox(m_Points), Text(", hidden: "), TarnicBox(m_Hidden)});
}

// ---- Score and Leaderboard ---------------------------------------------------------------

Score::Score(Ref<String> leaderboardID, int64_t value, Ref<String> userID, DateTime date, Ref<String> formattedValue,
             int32_t rank)
    : m_Date(date), m_FormattedValue(formattedValue), m_UserID(userID), m_Rank(rank), m_LeaderboardID(leaderboardID),
      m_Value(value)
{
}

Score::Score(Ref<String> leaderboardID, int64_t value)
    : Score(leaderboardID, value, Text(kDefaultUserID), DateTime::get_Now(), String::get_Empty(), -1)
{
}

Score::Score() : Score(Text(kDefaultLeaderboardID), 0) {}

Ref<String> Score::ToString()
{
    return Join({Text("rank: "), TarnicBox(m_Rank), Text(", value: "), TarnicBox(m_Value), Text(", board: "),
                 m_LeaderboardID.Get(), Text(", user: "), m_UserID.Get(), Text(", date: "), TarnicBox(m_Date)});
}

Leaderboard::Leaderboard()
    : m_Loading(false), m_LocalUserScore(TarnicNew<Score>(Text(kDefaultLeaderboardID), int64_t(0))), m_MaxRange(0),
      m_Scores(Array<Ref<Score>>::New(0)), m_Title(Text(kDefaultLeaderboardID)), m_UserIDs(Array<Ref<String>>::New(0)),
      m_Id(Text(kDefaultLeaderboardID)), m_UserScope(LeaderboardPlayerScope::Global), m_Range{1, 10},
      m_TimeScope(LeaderboardTimeScope::AllTime)
{
}

Ref<String> Leaderboard::ToString()
{
    return Join({Text("id: "),
                 m_Id.Get(),
                 Text(", title: "),
                 m_Title.Get(),
                 Text(", loading: "),
                 TarnicBox(m_Loading),
                 Text(", range: "),
                 TarnicBox(m_Range.from),
                 Text(","),
                 TarnicBox(m_Range.count),
                 Text(", max range: "),
                 TarnicBox(m_MaxRange),
                 Text(", scores: "),
                 TarnicBox(m_Scores->get_Length()),
                 Text(", player scope: "),
                 TarnicBox(m_UserScope),
                 Text(", time scope: "),
                 TarnicBox(m_TimeScope),
                 Text(", user filter: "),
                 TarnicBox(m_UserIDs->get_Length())});
}

} // namespace VorlaEngine::SocialPlatforms

using namespace VorlaEngine::SocialPlatforms;

#define SP_NAMESPACE "VorlaEngine.SocialPlatforms"

TARNIC_DEFINE_ENUM(LeaderboardTimeScope, SP_NAMESPACE, "LeaderboardTimeScope",
                   TARNIC_ENUM_VALUE(LeaderboardTimeScope, Today), TARNIC_ENUM_VALUE(LeaderboardTimeScope, Week),
                   TARNIC_ENUM_VALUE(LeaderboardTimeScope, AllTime))
TARNIC_DEFINE_ENUM(LeaderboardPlayerScope, SP_NAMESPACE, "LeaderboardPlayerScope",
                   TARNIC_ENUM_VALUE(LeaderboardPlayerScope, Global),
                   TARNIC_ENUM_VALUE(LeaderboardPlayerScope, FriendsOnly))
TARNIC_DEFINE_ENUM(SocialUserState, SP_NAMESPACE, "SocialUserState", TARNIC_ENUM_VALUE(SocialUserState, Online),
                   TARNIC_ENUM_VALUE(SocialUserState, OnlineAndAway), TARNIC_ENUM_VALUE(SocialUserState, OnlineAndBusy),
                   TARNIC_ENUM_VALUE(SocialUserState, Offline), TARNIC_ENUM_VALUE(SocialUserState, Playing))
TARNIC_DEFINE_STRUCT(LeaderboardRange, SP_NAMESPACE, "LeaderboardRange", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, LeaderboardRange, from);
    TARNIC_STRUCT_FIELD(b, LeaderboardRange, count);
})
TARNIC_DEFINE_INTERFACE(ISocialLocalUser, SP_NAMESPACE, "ISocialLocalUser",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, ISocialLocalUser, get_authenticated); })
TARNIC_DEFINE_INTERFACE(ISocialLeaderboard, SP_NAMESPACE, "ISocialLeaderboard", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, ISocialLeaderboard, get_id);
    TARNIC_VIRTUAL_METHOD(b, ISocialLeaderboard, get_userScope);
    TARNIC_VIRTUAL_METHOD(b, ISocialLeaderboard, get_range);
    TARNIC_VIRTUAL_METHOD(b, ISocialLeaderboard, get_timeScope);
})
TARNIC_DEFINE_CLASS(UserProfile, SP_NAMESPACE, "UserProfile", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, UserProfile, m_UserName);
    TARNIC_FIELD(b, UserProfile, m_ID);
    TARNIC_FIELD(b, UserProfile, m_IsFriend);
    TARNIC_FIELD(b, UserProfile, m_State);
    TARNIC_FIELD(b, UserProfile, m_Image);
})
TARNIC_DEFINE_CLASS(LocalUser, SP_NAMESPACE, "LocalUser", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, LocalUser, m_Friends);
    TARNIC_FIELD(b, LocalUser, m_Authenticated);
    TARNIC_FIELD(b, LocalUser, m_Underage);
    TARNIC_IMPLEMENTS(b, LocalUser, ISocialLocalUser);
})
TARNIC_DEFINE_CLASS(Achievement, SP_NAMESPACE, "Achievement", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Achievement, m_Completed);
    TARNIC_FIELD(b, Achievement, m_Hidden);
    TARNIC_FIELD(b, Achievement, m_LastReportedDate);
    b.Field("<id>k__BackingField", &Achievement::m_Id, kTarnicFieldPrivate);
    b.Field("<percentCompleted>k__BackingField", &Achievement::m_PercentCompleted, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(AchievementDescription, SP_NAMESPACE, "AchievementDescription", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, AchievementDescription, m_Title);
    TARNIC_FIELD(b, AchievementDescription, m_Image);
    TARNIC_FIELD(b, AchievementDescription, m_AchievedDescription);
    TARNIC_FIELD(b, AchievementDescription, m_UnachievedDescription);
    TARNIC_FIELD(b, AchievementDescription, m_Hidden);
    TARNIC_FIELD(b, AchievementDescription, m_Points);
    b.Field("<id>k__BackingField", &AchievementDescription::m_Id, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(Score, SP_NAMESPACE, "Score", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Score, m_Date);
    TARNIC_FIELD(b, Score, m_FormattedValue);
    TARNIC_FIELD(b, Score, m_UserID);
    TARNIC_FIELD(b, Score, m_Rank);
    b.Field("<leaderboardID>k__BackingField", &Score::m_LeaderboardID, kTarnicFieldPrivate);
    b.Field("<value>k__BackingField", &Score::m_Value, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(Leaderboard, SP_NAMESPACE, "Leaderboard", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Leaderboard, m_Loading);
    TARNIC_FIELD(b, Leaderboard, m_LocalUserScore);
    TARNIC_FIELD(b, Leaderboard, m_MaxRange);
    TARNIC_FIELD(b, Leaderboard, m_Scores);
    TARNIC_FIELD(b, Leaderboard, m_Title);
    TARNIC_FIELD(b, Leaderboard, m_UserIDs);
    b.Field("<id>k__BackingField", &Leaderboard::m_Id, kTarnicFieldPrivate);
    b.Field("<userScope>k__BackingField", &Leaderboard::m_UserScope, kTarnicFieldPrivate);
    b.Field("<range>k__BackingField", &Leaderboard::m_Range, kTarnicFieldPrivate);
    b.Field("<timeScope>k__BackingField", &Leaderboard::m_TimeScope, kTarnicFieldPrivate);
    TARNIC_IMPLEMENTS(b, Leaderboard, ISocialLeaderboard);
    TARNIC_METHOD(b, Leaderboard, GetUserIDFilter);
})
