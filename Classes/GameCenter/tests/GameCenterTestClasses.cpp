#include "Classes/GameCenter/tests/GameCenterTestClasses.h"

#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/textures/Texture2D.h"

namespace GameCenterTests {

namespace {
std::string Text(const Ref<String>& text)
{
    return text.Get() == nullptr ? "null" : tarnic_string_to_utf8(text.Get());
}

// "76x76f5" for a texture wrapper, "null" otherwise.
std::string DescribeImage(const Ref<System::Object>& image)
{
    auto* texture = static_cast<Texture2D*>(ManagedObjectGetNativePtr(image.Get()));
    if (texture == nullptr)
        return "null";
    Images().push_back(image.Get());
    return std::to_string(texture->GetDataWidth()) + "x" + std::to_string(texture->GetDataHeight()) + "f" +
           std::to_string(static_cast<int>(texture->GetTextureFormat()));
}

void Record(const std::string& call)
{
    Calls().push_back(call);
}

std::string Profile(const GcUserProfileData& data)
{
    return Text(data.m_UserName) + "," + Text(data.m_UserID) + "," + std::to_string(data.m_IsFriend) + "," +
           DescribeImage(data.m_Image);
}
} // namespace

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::vector<ScriptingObjectPtr>& Images()
{
    static std::vector<ScriptingObjectPtr> images;
    return images;
}

std::string DescribeScore(const GcScoreData& score)
{
    return Text(score.m_Category) + ":" + std::to_string(score.m_ValueLow) + ":" + std::to_string(score.m_ValueHigh) +
           ":" + Text(score.m_FormattedValue) + ":" + Text(score.m_PlayerID) + "#" + std::to_string(score.m_Rank);
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    Record("AuthenticateCallbackWrapper(" + std::to_string(result) + ")");
}
void GameCenterPlatform::FriendsCallbackWrapper(int32_t result)
{
    Record("FriendsCallbackWrapper(" + std::to_string(result) + ")");
}
void GameCenterPlatform::ClearFriends(int32_t count)
{
    Record("ClearFriends(" + std::to_string(count) + ")");
}
void GameCenterPlatform::ClearUsers(int32_t count)
{
    Record("ClearUsers(" + std::to_string(count) + ")");
}
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    Record("SetFriends(" + Profile(data) + ")#" + std::to_string(index));
}
void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    Record("SetUser(" + Profile(data) + ")#" + std::to_string(index));
}
void GameCenterPlatform::SetFriendImage(Ref<System::Object> image, int32_t index)
{
    Record("SetFriendImage(" + DescribeImage(image) + ")#" + std::to_string(index));
}
void GameCenterPlatform::SetUserImage(Ref<System::Object> image, int32_t index)
{
    Record("SetUserImage(" + DescribeImage(image) + ")#" + std::to_string(index));
}
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    Record("TriggerFriendsCallbackWrapper(" + std::to_string(result) + ")");
}
void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    Record("TriggerUsersCallbackWrapper()");
}
void GameCenterPlatform::ClearAchievementDescriptions(int32_t count)
{
    Record("ClearAchievementDescriptions(" + std::to_string(count) + ")");
}
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    Record("SetAchievementDescription(" + Text(data.m_Identifier) + "," + Text(data.m_Title) + "," +
           std::to_string(data.m_Points) + ")#" + std::to_string(index));
}
void GameCenterPlatform::SetAchievementDescriptionImage(Ref<System::Object> image, int32_t index)
{
    Record("SetAchievementDescriptionImage(" + DescribeImage(image) + ")#" + std::to_string(index));
}
void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    Record("TriggerAchievementDescriptionCallback()");
}
void GameCenterPlatform::AchievementCallbackWrapper(Ref<Array<GcAchievementData>> achievements)
{
    std::string text = "AchievementCallbackWrapper[";
    for (int32_t i = 0; i < achievements->GetLength(); ++i) {
        const GcAchievementData& a = achievements[i];
        char percent[32];
        std::snprintf(percent, sizeof(percent), "%g", a.m_PercentCompleted);
        text += (i > 0 ? " " : "") + Text(a.m_Identifier) + "=" + percent + (a.m_Completed != 0 ? "!" : "");
    }
    Record(text + "]");
}
void GameCenterPlatform::ProgressCallbackWrapper(int32_t result)
{
    Record("ProgressCallbackWrapper(" + std::to_string(result) + ")");
}
void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    Record("TriggerResetAchievementCallback(" + std::to_string(result) + ")");
}
void GameCenterPlatform::ScoreCallbackWrapper(int32_t result)
{
    Record("ScoreCallbackWrapper(" + std::to_string(result) + ")");
}
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<Array<GcScoreData>> scores)
{
    std::string text = "ScoreLoaderCallbackWrapper[";
    for (int32_t i = 0; i < scores->GetLength(); ++i)
        text += (i > 0 ? " " : "") + DescribeScore(scores[i]);
    Record(text + "]");
}
void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t result)
{
    Record("LeaderboardCallbackWrapper(" + std::to_string(result) + ")");
}

void GcLeaderboard::SetScores(Ref<Array<GcScoreData>> scores)
{
    std::string text = "SetScores[";
    for (int32_t i = 0; i < scores->GetLength(); ++i)
        text += (i > 0 ? " " : "") + DescribeScore(scores[i]);
    Record(text + "]");
}
void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    Record("SetLocalScore(" + DescribeScore(score) + ")");
}
void GcLeaderboard::SetMaxRange(Ref<System::Object> boxedRange)
{
    Record("SetMaxRange(" + std::to_string(TarnicUnbox<uint32_t>(boxedRange.Get())) + ")");
}
void GcLeaderboard::SetTitle(Ref<String> title)
{
    Record("SetTitle(" + Text(title) + ")");
}

GameCenterManagedClasses TestClasses()
{
    GameCenterManagedClasses classes;
    classes.platform = GameCenterPlatform::StaticClass();
    classes.achievementData = GcAchievementData::StaticClass();
    classes.achievementDescriptionData = GcAchievementDescriptionData::StaticClass();
    classes.scoreData = GcScoreData::StaticClass();
    classes.userProfileData = GcUserProfileData::StaticClass();
    return classes;
}

} // namespace GameCenterTests

using namespace GameCenterTests;

#define GC_STATIC(name) TARNIC_METHOD(b, GameCenterPlatform, name)

TARNIC_DEFINE_STRUCT(GameCenterTests::GcUserProfileData, "GameCenterTests", "GcUserProfileData",
                     [](TarnicClassBuilder& b) {
                         TARNIC_STRUCT_FIELD(b, GcUserProfileData, m_UserName);
                         TARNIC_STRUCT_FIELD(b, GcUserProfileData, m_UserID);
                         TARNIC_STRUCT_FIELD(b, GcUserProfileData, m_IsFriend);
                         TARNIC_STRUCT_FIELD(b, GcUserProfileData, m_Image);
                     })
TARNIC_DEFINE_STRUCT(GameCenterTests::GcAchievementDescriptionData, "GameCenterTests", "GcAchievementDescriptionData",
                     [](TarnicClassBuilder& b) {
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Identifier);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Title);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Image);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_AchievedDescription);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_UnachievedDescription);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Hidden);
                         TARNIC_STRUCT_FIELD(b, GcAchievementDescriptionData, m_Points);
                     })
TARNIC_DEFINE_STRUCT(GameCenterTests::GcAchievementData, "GameCenterTests", "GcAchievementData",
                     [](TarnicClassBuilder& b) {
                         TARNIC_STRUCT_FIELD(b, GcAchievementData, m_Identifier);
                         TARNIC_STRUCT_FIELD(b, GcAchievementData, m_PercentCompleted);
                         TARNIC_STRUCT_FIELD(b, GcAchievementData, m_Completed);
                         TARNIC_STRUCT_FIELD(b, GcAchievementData, m_Hidden);
                         TARNIC_STRUCT_FIELD(b, GcAchievementData, m_LastReportedDate);
                     })
TARNIC_DEFINE_STRUCT(GameCenterTests::GcScoreData, "GameCenterTests", "GcScoreData", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_Category);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_ValueLow);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_ValueHigh);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_Date);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_FormattedValue);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_PlayerID);
    TARNIC_STRUCT_FIELD(b, GcScoreData, m_Rank);
})
TARNIC_DEFINE_CLASS(GameCenterTests::GameCenterPlatform, "GameCenterTests", "GameCenterPlatform",
                    [](TarnicClassBuilder& b) {
                        GC_STATIC(AuthenticateCallbackWrapper);
                        GC_STATIC(FriendsCallbackWrapper);
                        GC_STATIC(ClearFriends);
                        GC_STATIC(ClearUsers);
                        GC_STATIC(SetFriends);
                        GC_STATIC(SetUser);
                        GC_STATIC(SetFriendImage);
                        GC_STATIC(SetUserImage);
                        GC_STATIC(TriggerFriendsCallbackWrapper);
                        GC_STATIC(TriggerUsersCallbackWrapper);
                        GC_STATIC(ClearAchievementDescriptions);
                        GC_STATIC(SetAchievementDescription);
                        GC_STATIC(SetAchievementDescriptionImage);
                        GC_STATIC(TriggerAchievementDescriptionCallback);
                        GC_STATIC(AchievementCallbackWrapper);
                        GC_STATIC(ProgressCallbackWrapper);
                        GC_STATIC(TriggerResetAchievementCallback);
                        GC_STATIC(ScoreCallbackWrapper);
                        GC_STATIC(ScoreLoaderCallbackWrapper);
                        GC_STATIC(LeaderboardCallbackWrapper);
                    })
TARNIC_DEFINE_CLASS(GameCenterTests::GcLeaderboard, "GameCenterTests", "GcLeaderboard", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GcLeaderboard, m_NativeObject);
    TARNIC_METHOD(b, GcLeaderboard, SetScores);
    TARNIC_METHOD(b, GcLeaderboard, SetLocalScore);
    TARNIC_METHOD(b, GcLeaderboard, SetMaxRange);
    TARNIC_METHOD(b, GcLeaderboard, SetTitle);
})
