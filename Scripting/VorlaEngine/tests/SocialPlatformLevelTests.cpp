// The social-platform records as the platform and scripts make them: their defaults and
// texts.
#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/SocialPlatforms/SocialPlatformRecords.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace social_platform_level_tests {

using namespace VorlaEngine::SocialPlatforms;

namespace {

std::string Text(const Ref<System::String>& text)
{
    return text.Get() == nullptr ? "<null>" : tarnic_string_to_utf8(text.Get());
}

// The engine texture a default profile made (scripts' textures live until destroyed).
void DestroyImage(const Ref<UserProfile>& profile)
{
    if (auto* texture = static_cast<::Texture2D*>(ManagedObjectGetNativePtr(profile->get_image().Get())))
        DestroyObjectImmediate(texture);
}

TEST(SocialPlatformRecords, NewRecordsHoldTheDefaults)
{
    Ref<Leaderboard> board = TarnicNew<Leaderboard>();
    EXPECT_EQ(1, board->get_range().from);
    EXPECT_EQ(10, board->get_range().count);
    EXPECT_EQ(LeaderboardPlayerScope::Global, board->get_userScope());
    EXPECT_EQ(LeaderboardTimeScope::AllTime, board->get_timeScope());
    EXPECT_EQ(0u, board->get_maxRange());
    EXPECT_FALSE(board->get_loading());
    EXPECT_EQ(0, board->get_scores()->get_Length());
    ASSERT_NE(nullptr, board->GetUserIDFilter().Get()) << "an empty filter, not null";
    EXPECT_EQ(0, board->GetUserIDFilter()->get_Length());
    EXPECT_EQ(kDefaultLeaderboardID, Text(board->get_id()));
    EXPECT_EQ(kDefaultLeaderboardID, Text(board->get_title()));
    EXPECT_EQ(0, board->get_localUserScore()->get_value());
    EXPECT_EQ(-1, board->get_localUserScore()->get_rank());
    // The platform reads the board through its interface.
    Ref<ISocialLeaderboard> social = board.Get();
    EXPECT_EQ(10, social->get_range().count);

    Ref<UserProfile> profile = TarnicNew<UserProfile>();
    EXPECT_EQ(SocialUserState::Offline, profile->get_state());
    EXPECT_EQ(3, static_cast<int32_t>(profile->get_state()));
    EXPECT_FALSE(profile->get_isFriend());
    EXPECT_EQ(kDefaultUserName, Text(profile->get_userName()));
    EXPECT_EQ(kDefaultUserID, Text(profile->get_id()));
    auto* image = static_cast<::Texture2D*>(ManagedObjectGetNativePtr(profile->get_image().Get()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(32, image->GetDataWidth());
    EXPECT_EQ(32, image->GetDataHeight());

    Ref<LocalUser> local = TarnicNew<LocalUser>();
    EXPECT_FALSE(local->get_authenticated());
    EXPECT_FALSE(local->get_underage());
    EXPECT_EQ(0, local->get_friends()->get_Length());
    EXPECT_EQ(kDefaultUserID, Text(local->get_id()));
    DestroyImage(profile);
    DestroyImage(local);

    Ref<Achievement> achievement = TarnicNew<Achievement>(tarnic_string_new("first"), 50.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    EXPECT_EQ(0, achievement->get_lastReportedDate().get_Ticks());
    EXPECT_EQ(50.0, achievement->get_percentCompleted());
    EXPECT_EQ(kDefaultAchievementID, Text(TarnicNew<Achievement>()->get_id()));

    const int64_t before = System::DateTime::get_Now().get_Ticks();
    Ref<Score> score = TarnicNew<Score>(tarnic_string_new("board"), int64_t(100));
    const int64_t after = System::DateTime::get_Now().get_Ticks();
    EXPECT_EQ(-1, score->get_rank());
    EXPECT_EQ("", Text(score->get_formattedValue()));
    EXPECT_EQ(kDefaultUserID, Text(score->get_userID()));
    EXPECT_LE(before, score->get_date().get_Ticks());
    EXPECT_GE(after, score->get_date().get_Ticks());
    EXPECT_EQ(System::kDateTimeLocal, score->get_date().get_Kind());
}

TEST(SocialPlatformRecords, TextsListTheValuesInOrder)
{
    Ref<Leaderboard> board = TarnicNew<Leaderboard>();
    EXPECT_EQ("id: vorla:no-leaderboard, title: vorla:no-leaderboard, loading: False, range: 1,10, max range: 0, "
              "scores: 0, player scope: Global, time scope: AllTime, user filter: 0",
              Text(board->ToString()));
    Ref<Achievement> achievement = TarnicNew<Achievement>(tarnic_string_new("first"), 50.0);
    EXPECT_EQ("id: first, percent: 50, completed: False, hidden: False, reported: 01/01/0001 00:00:00",
              Text(achievement->ToString()));
    Ref<UserProfile> profile = TarnicNew<UserProfile>(tarnic_string_new("Ann"), tarnic_string_new("V-1"), true,
                                                      SocialUserState::Offline, nullptr);
    EXPECT_EQ("id: V-1, name: Ann, friend: True, state: Offline", Text(profile->ToString()));
}

} // namespace

} // namespace social_platform_level_tests
