// Achievement descriptions, achievements, progress reports and their reset, and the
// stored progress across restarts.
#include <cstdio>
#include <fstream>

#include "Classes/GameCenter/tests/GameCenterFixture.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/testing/LogCapture.h"

namespace {

typedef std::vector<std::string> Calls;

class GameCenterProgress : public GameCenterTest
{
protected:
    void SetUp() override
    {
        GameCenterTest::SetUp();
        SignIn();
    }
    Calls Report(const char* id, double percent)
    {
        GameCenterPlatformReportProgress(ManagedText(id), percent);
        return Settle();
    }
    int Sent() { return Service().AchievementReportCount(); }
};

TEST_F(GameCenterProgress, OnlyImprovementsAreSent)
{
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("first", 50.0));
    EXPECT_EQ(1, Sent());
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(0)"}), Report("first", 40.0));
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(0)"}), Report("first", 50.0));
    EXPECT_EQ(1, Sent()) << "nothing reached the service";

    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("done", 100.0));
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(0)"}), Report("done", 100.0));
    EXPECT_EQ(2, Sent());

    GameCenterPlatformLoadAchievements();
    EXPECT_EQ((Calls{"AchievementCallbackWrapper[first=50 done=100!]"}), Settle());
}

TEST_F(GameCenterProgress, AnIdentifierNotLoadedIsCreatedCachedAndReported)
{
    GameCenterPlatformLoadAchievements();
    EXPECT_EQ((Calls{"AchievementCallbackWrapper[]"}), Settle());
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("fresh", 25.0));
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(0)"}), Report("fresh", 20.0));
    EXPECT_EQ(1, Sent());
}

TEST_F(GameCenterProgress, AFailedReportLeavesTheCacheAndARetryReports)
{
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("retry", 10.0));
    Service().SetFailRequests(true);
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(0)"}), Report("retry", 30.0));
    Service().SetFailRequests(false);
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("retry", 30.0));
    EXPECT_EQ(3, Sent());

    // A platform exception while sending answers 0.
    gamekit::GameServicesOptions options = Options();
    options.throwOnReport = true;
    Restart(options);
    SignIn();
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(0)"}), Report("refused", 10.0));
    EXPECT_EQ(0, Sent());

    // A report whose achievement load fails answers 0 too.
    Restart(Options());
    SignIn();
    Service().SetFailRequests(true);
    LogCapture capture;
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(0)"}), Report("unloaded", 10.0));
}

TEST_F(GameCenterProgress, AResetClearsTheCache)
{
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("again", 40.0));
    GameCenterPlatformResetAllAchievements();
    EXPECT_EQ((Calls{"TriggerResetAchievementCallback(1)"}), Settle());
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("again", 40.0));
    EXPECT_EQ(2, Sent());

    Service().SetFailRequests(true);
    GameCenterPlatformResetAllAchievements();
    EXPECT_EQ((Calls{"TriggerResetAchievementCallback(0)"}), Settle());
}

TEST_F(GameCenterProgress, DescriptionsAreClearedSetAndTriggeredAfterTheirImages)
{
    gamekit::GameServicesOptions options = Options();
    options.descriptions = {{"win", "Winner", "Won", "Win once", false, 10}, {"lose", "Loser", "Lost", "", true, 5}};
    Restart(options);
    SignIn();
    GameCenterPlatformLoadAchievementDescriptions();
    EXPECT_EQ((Calls{"ClearAchievementDescriptions(2)", "SetAchievementDescription(win,Winner,10)#0",
                     "SetAchievementDescription(lose,Loser,5)#1", "TriggerAchievementDescriptionCallback()"}),
              Settle());

    Restart(Options());
    SignIn();
    GameCenterPlatformLoadAchievementDescriptions();
    EXPECT_EQ((Calls{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback()"}), Settle());

    Service().SetFailRequests(true);
    LogCapture capture;
    GameCenterPlatformLoadAchievementDescriptions();
    EXPECT_EQ((Calls{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback()"}), Settle());
    EXPECT_TRUE(capture.Contains("Failed to load achievement descriptions"));
}

TEST_F(GameCenterProgress, AchievementLinesAndPlayerIdsAreLoggedInDebugBuildsOnly)
{
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("logged", 60.0));
    BuildSettings* build = static_cast<BuildSettings*>(
        CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    build->Reset();
    SetManagerInContext(ManagerContext::kBuildSettings, build);
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        build->isDebugBuild = debug;
        LogCapture capture;
        GameCenterPlatformLoadAchievements();
        Settle();
        GameCenterPlatformUserID(GetGameCenterContext());
        EXPECT_EQ(debug, capture.Contains("Nr 0: logged - 0 - "));
        EXPECT_EQ(debug, capture.Contains("player id"));
    }
    SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(build);
}

TEST_F(GameCenterProgress, ADamagedStoreIsKeptAsideReportedOnceAndTheServiceStartsEmpty)
{
    EXPECT_EQ((Calls{"ProgressCallbackWrapper(1)"}), Report("kept", 60.0));
    const std::string path = m_Folder + "/" + Service().PlayerID();
    Restart(Options());
    SignIn();
    GameCenterPlatformLoadAchievements();
    EXPECT_EQ((Calls{"AchievementCallbackWrapper[kept=60]"}), Settle()) << "read back after a restart";

    gamekit::GameServicesShutdown();
    {
        std::ofstream damaged(path, std::ios::app);
        damaged << "achievement kept 250 0\n";
    }
    LogCapture capture;
    Restart(Options());
    SignIn();
    GameCenterPlatformLoadAchievements();
    EXPECT_EQ((Calls{"AchievementCallbackWrapper[]"}), Settle());
    Restart(Options());
    SignIn();
    size_t reports = 0;
    for (const std::string& message : capture.messages)
        reports += message.find("is damaged") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, reports);
    std::ifstream aside(path + ".bad");
    EXPECT_TRUE(aside.good());
}

} // namespace
