// The scripts' Game Center platform over the shell's service and the kit stand-in: requests
// through the internal calls, answers by name through the player loop, and the records the
// answers become.
#include <string>
#include <vector>

#include "Classes/GameCenter/tests/GameCenterFixture.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace game_center_platform_tests {

using namespace VorlaEngine::SocialPlatforms;
using namespace VorlaEngine::SocialPlatforms::GameCenter;

namespace {

std::vector<std::string> g_Answers;

std::string Text(const Ref<System::String>& text)
{
    return text.Get() == nullptr ? "<null>" : tarnic_string_to_utf8(text.Get());
}

void OnBool(bool value)
{
    g_Answers.push_back(value ? "true" : "false");
}
void OnOtherBool(bool value)
{
    g_Answers.push_back(std::string("other ") + (value ? "true" : "false"));
}
void OnAchievements(Ref<Array<Ref<Achievement>>> achievements)
{
    g_Answers.push_back("achievements " + std::to_string(achievements->get_Length()));
}

Ref<BoolCallback> BoolAnswer()
{
    return TarnicNewDelegate<BoolCallback, &OnBool>();
}

// The real platform classes answer the shell, and every test starts with fresh statics.
class GameCenterPlatformTest : public GameCenterTest
{
protected:
    void SetUp() override
    {
        GameCenterTest::SetUp();
        GameCenterSetManagedClasses(nullptr);
        GameCenterPlatform::Statics& s = GameCenterPlatform::GetStatics();
        s = GameCenterPlatform::Statics();
        GameCenterPlatform::StaticConstructor();
        g_Answers.clear();
        m_Platform = TarnicNew<GameCenterPlatform>();
    }
    void TearDown() override
    {
        GameCenterPlatform::GetStatics() = GameCenterPlatform::Statics();
        GameCenterPlatform::StaticConstructor();
        GameCenterTest::TearDown();
    }
    // Runs player-loop passes until the shell has nothing pending; the answers since the last call.
    std::vector<std::string> Settled()
    {
        Settle();
        std::vector<std::string> answers;
        answers.swap(g_Answers);
        return answers;
    }
    void SignInThroughPlatform()
    {
        m_Platform->Authenticate(nullptr, BoolAnswer());
        ASSERT_EQ((std::vector<std::string>{"true"}), Settled());
    }
    Ref<GameCenterPlatform> m_Platform;
};

typedef std::vector<std::string> List;

TEST(GameCenterRecords, ConversionsOfTheShellsRecords)
{
    struct Case
    {
        int32_t low;
        int32_t high;
        int64_t value;
    };
    const Case cases[] = {{-1, 0, 4294967295LL}, {5, 1, 4294967301LL}, {-2, -1, -2}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GcScoreData data = {};
        data.m_ValueLow = c.low;
        data.m_ValueHigh = c.high;
        data.m_Rank = 4;
        data.m_Date = 60;
        EXPECT_EQ(c.value, data.ToScore()->get_value());
        EXPECT_EQ(4, data.ToScore()->get_rank());
        EXPECT_EQ("01/01/1970 00:01:00", Text(data.ToScore()->get_date().ToString()));
    }
    GcAchievementData achievement = {};
    achievement.m_Identifier = tarnic_string_new("first");
    achievement.m_LastReportedDate = 86400;
    achievement.m_Completed = 1;
    EXPECT_EQ("01/02/1970 00:00:00", Text(achievement.ToAchievement()->get_lastReportedDate().ToString()));
    EXPECT_TRUE(achievement.ToAchievement()->get_completed());
    EXPECT_FALSE(achievement.ToAchievement()->get_hidden());

    GcUserProfileData profile = {};
    for (int32_t isFriend : {0, 1, 2}) {
        profile.isFriend = isFriend;
        EXPECT_EQ(isFriend == 1, profile.ToUserProfile()->get_isFriend()) << isFriend;
        EXPECT_EQ(SocialUserState::Offline, profile.ToUserProfile()->get_state());
    }
}

TEST_F(GameCenterPlatformTest, NotSignedInRequestsFailAtOnceWithoutTheShell)
{
    Ref<LocalUser> user = m_Platform->get_localUser();
    EXPECT_EQ(kDefaultUserID, Text(user->get_id()));
    EXPECT_EQ(kDefaultUserName, Text(user->get_userName()));
    EXPECT_FALSE(user->get_authenticated());

    LogCapture log;
    m_Platform->LoadAchievements(TarnicNewDelegate<AchievementsCallback, &OnAchievements>());
    m_Platform->ReportScore(5, tarnic_string_new("board"), BoolAnswer());
    EXPECT_EQ((List{"achievements 0", "false"}), g_Answers) << "answered at once";
    EXPECT_EQ(0, GameCenterPendingCount()) << "nothing reached the shell";
    EXPECT_TRUE(log.Contains("not signed in"));
    EXPECT_FALSE(m_Platform->IsLeaderboardLoading(TarnicNew<Leaderboard>()));
    // A failed guard with no callback raises the null reference.
    EXPECT_THROW(m_Platform->ReportScore(5, tarnic_string_new("board"), nullptr), TarnicExceptionWrapper);
    g_Answers.clear();
    EXPECT_TRUE(Settled().empty());
}

TEST_F(GameCenterPlatformTest, SignInFillsTheLocalUserEvenBeforeAnyRead)
{
    ASSERT_EQ(nullptr, GameCenterPlatform::GetStatics().s_LocalUser.Get());
    m_Platform->Authenticate(nullptr, BoolAnswer());
    EXPECT_EQ((List{"true"}), Settled());
    Ref<LocalUser> user = GameCenterPlatform::GetStatics().s_LocalUser;
    ASSERT_NE(nullptr, user.Get()) << "made by the answer";
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(Service().Alias(), Text(m_Platform->get_localUser()->get_userName()));
    EXPECT_EQ(Service().PlayerID(), Text(m_Platform->get_localUser()->get_id()));
    EXPECT_EQ(nullptr, GameCenterPlatform::GetStatics().s_OnAuthenticated.Get()) << "cleared after use";
}

TEST_F(GameCenterPlatformTest, WithoutTheKitAuthenticateAnswersFalseAtOnce)
{
    gamekit::GameServicesOptions options = Options();
    options.available = false;
    Restart(options);
    m_Platform->Authenticate(nullptr, BoolAnswer());
    EXPECT_EQ((List{"false"}), g_Answers);
    EXPECT_FALSE(m_Platform->get_localUser()->get_authenticated());
}

TEST_F(GameCenterPlatformTest, TwoScoreReportsBeforeTheAnswerBothGoToTheSecondCallback)
{
    SignInThroughPlatform();
    m_Platform->ReportScore(10, tarnic_string_new("board"), BoolAnswer());
    m_Platform->ReportScore(20, tarnic_string_new("board"), TarnicNewDelegate<BoolCallback, &OnOtherBool>());
    EXPECT_EQ((List{"other true", "other true"}), Settled());
}

TEST_F(GameCenterPlatformTest, LoadingABoardFillsItAndReleasesTheLoader)
{
    SignInThroughPlatform();
    m_Platform->ReportScore(30, tarnic_string_new("ranked"), BoolAnswer());
    m_Platform->ReportScore((int64_t(1) << 32) + 5, tarnic_string_new("ranked"), BoolAnswer());
    Settled();

    Ref<Leaderboard> board = m_Platform->CreateLeaderboard();
    board->set_id(tarnic_string_new("ranked"));
    EXPECT_FALSE(m_Platform->IsLeaderboardLoading(board.Get())) << "never loaded";
    m_Platform->LoadScores(Ref<ISocialLeaderboard>(board.Get()), BoolAnswer());
    EXPECT_TRUE(m_Platform->IsLeaderboardLoading(board.Get()));
    EXPECT_EQ(1, GameCenterPlatform::GetStatics().s_LoadingLeaderboards->get_Count());
    EXPECT_EQ((List{"true"}), Settled());

    ASSERT_EQ(2, board->get_scores()->get_Length());
    EXPECT_EQ((int64_t(1) << 32) + 5, board->get_scores()[0]->get_value());
    EXPECT_EQ(1, board->get_scores()[0]->get_rank());
    EXPECT_EQ(30, board->get_scores()[1]->get_value());
    EXPECT_EQ("ranked", Text(board->get_title()));
    EXPECT_EQ(2u, board->get_maxRange());
    EXPECT_EQ(Service().PlayerID(), Text(board->get_localUserScore()->get_userID()));
    EXPECT_EQ(0, GameCenterPlatform::GetStatics().s_LoadingLeaderboards->get_Count()) << "the finished loader left";
    EXPECT_EQ(0, GcLeaderboardHolderCount());
    EXPECT_FALSE(m_Platform->IsLeaderboardLoading(board.Get()));
}

TEST_F(GameCenterPlatformTest, ShellAnswersByNameKeepOrReplaceTheCaches)
{
    GameCenterPlatform::ClearAchievementDescriptions(3);
    TarnicObject* first = GameCenterPlatform::GetStatics().s_DescriptionCache.Get();
    GameCenterPlatform::ClearAchievementDescriptions(3);
    EXPECT_EQ(first, GameCenterPlatform::GetStatics().s_DescriptionCache.Get()) << "same size: kept";
    GameCenterPlatform::ClearAchievementDescriptions(4);
    EXPECT_NE(first, GameCenterPlatform::GetStatics().s_DescriptionCache.Get());
    EXPECT_EQ(4, GameCenterPlatform::GetStatics().s_DescriptionCache->get_Length());
    GcAchievementDescriptionData description = {};
    description.m_Identifier = tarnic_string_new("first");
    GameCenterPlatform::SetAchievementDescription(description, 3);
    EXPECT_EQ("first", Text(GameCenterPlatform::GetStatics().s_DescriptionCache[3]->get_id()));
    EXPECT_THROW(GameCenterPlatform::SetAchievementDescription(description, 4), TarnicExceptionWrapper)
        << "outside the cache: the index error";

    GameCenterPlatform::ClearFriends(2);
    GcUserProfileData friendData = {};
    friendData.userName = tarnic_string_new("Ann");
    friendData.isFriend = 1;
    GameCenterPlatform::SetFriends(friendData, 0);
    GameCenterPlatform::SetFriends(friendData, 1);
    Ref<VorlaEngine::Texture2D> image = TarnicNew<VorlaEngine::Texture2D>(8, 8);
    LogCapture log;
    GameCenterPlatform::SetFriendImage(image, 2);
    EXPECT_EQ(2u, log.messages.size()) << "two messages for an image outside the list";
    Ref<Array<Ref<UserProfile>>> friends = GameCenterPlatform::GetStatics().s_FriendCache;
    EXPECT_EQ(nullptr, friends[0]->get_image().Get());
    EXPECT_EQ(nullptr, friends[1]->get_image().Get());
    GameCenterPlatform::SetFriendImage(image, 1);
    EXPECT_EQ(image.Get(), friends[1]->get_image().Get());
}

} // namespace

} // namespace game_center_platform_tests
