// Score reports, the best-score load and the loads of managed leaderboards.
#include "Classes/GameCenter/tests/GameCenterFixture.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

typedef std::vector<std::string> Calls;

class GameCenterScores : public GameCenterTest
{
protected:
    void SetUp() override
    {
        GameCenterTest::SetUp();
        SignIn();
        m_ID = Service().PlayerID();
    }
    void ReportScore(int64_t value, const char* board)
    {
        GameCenterPlatformReportScore(value, ManagedText(board));
        ASSERT_EQ((Calls{"ScoreCallbackWrapper(1)"}), Settle());
    }
    std::string m_ID;
};

TEST_F(GameCenterScores, A64BitScoreArrivesInHalvesAlsoAfterARestart)
{
    ReportScore((int64_t(1) << 32) + 5, "board");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        GameCenterPlatformLoadScores(ManagedText("board"));
        EXPECT_EQ((Calls{"ScoreLoaderCallbackWrapper[board:5:1:4294967301:" + m_ID + "#1]"}), Settle());
        const gamekit::LeaderboardRequest request = Service().LastLeaderboardRequest();
        EXPECT_EQ(1, request.rangeLocation);
        EXPECT_EQ(1, request.rangeLength);
        EXPECT_EQ(2, request.timeScope);
        Restart(Options());
        SignIn();
    }
    // A negative score: the halves of its two's complement.
    ReportScore(-2, "negative");
    GameCenterPlatformLoadScores(ManagedText("negative"));
    EXPECT_EQ((Calls{"ScoreLoaderCallbackWrapper[negative:-2:-1:-2:" + m_ID + "#1]"}), Settle());
}

TEST_F(GameCenterScores, ALeaderboardRanksItsScoresWithinTheRange)
{
    ScriptingObjectPtr leaderboard = NewLeaderboard();
    EXPECT_FALSE(GcLeaderboardLoading(leaderboard)) << "never loaded";
    GcLeaderboardLoadScores(leaderboard, ManagedText("empty"), 1, 10, nullptr, 0, 2);
    EXPECT_TRUE(GcLeaderboardLoading(leaderboard));
    EXPECT_EQ((Calls{"SetScores[]", "SetMaxRange(0)", "SetTitle(empty)", "LeaderboardCallbackWrapper(1)"}), Settle());
    EXPECT_FALSE(GcLeaderboardLoading(leaderboard));

    ReportScore(10, "ranked");
    ReportScore(30, "ranked");
    ReportScore(20, "ranked");
    GcLeaderboardLoadScores(leaderboard, ManagedText("ranked"), 1, 2, nullptr, 0, 2);
    const std::string id = m_ID;
    EXPECT_EQ((Calls{"SetScores[ranked:30:0:30:" + id + "#1 ranked:20:0:20:" + id + "#2]",
                     "SetLocalScore(ranked:30:0:30:" + id + "#1)", "SetMaxRange(3)", "SetTitle(ranked)",
                     "LeaderboardCallbackWrapper(1)"}),
              Settle());

    Service().SetFailRequests(true);
    GcLeaderboardLoadScores(leaderboard, ManagedText("ranked"), 1, 2, nullptr, 0, 2);
    EXPECT_EQ((Calls{"LeaderboardCallbackWrapper(0)"}), Settle());
    GcLeaderboardDispose(leaderboard);
    GcLeaderboardDispose(leaderboard);
}

TEST_F(GameCenterScores, LoadsThenDisposeLeakNothingAndTouchNoFreedHolder)
{
    ReportScore(7, "board");
    ScriptingObjectPtr leaderboard = NewLeaderboard();
    ScriptingGCHandle keep = ManagedHandleNewPinned(leaderboard);
    GcLeaderboardLoadScores(leaderboard, ManagedText("board"), 1, 5, nullptr, 0, 2);
    GcLeaderboardLoadScores(leaderboard, ManagedText("board"), 1, 5, nullptr, 0, 2);
    EXPECT_EQ(1, GcLeaderboardHolderCount()) << "one holder per leaderboard";
    GcLeaderboardDispose(leaderboard);
    EXPECT_FALSE(GcLeaderboardLoading(leaderboard));
    EXPECT_EQ(1, GcLeaderboardHolderCount()) << "kept for the loads under way";
    EXPECT_EQ((Calls{"LeaderboardCallbackWrapper(1)", "LeaderboardCallbackWrapper(1)"}), Settle())
        << "nothing reaches a disposed leaderboard";
    EXPECT_EQ(0, GcLeaderboardHolderCount());
    ManagedHandleFree(keep);

    // Dispose after the answers: freed at once.
    leaderboard = NewLeaderboard();
    GcLeaderboardLoadScores(leaderboard, ManagedText("board"), 1, 5, nullptr, 0, 2);
    Settle();
    EXPECT_EQ(1, GcLeaderboardHolderCount());
    GcLeaderboardDispose(leaderboard);
    EXPECT_EQ(0, GcLeaderboardHolderCount());
}

TEST_F(GameCenterScores, TimeScopesAndPlayerListsFilterTheScores)
{
    ReportScore(3, "scoped");
    ScriptingObjectPtr leaderboard = NewLeaderboard();
    for (int scope : {0, 1, 2}) {
        GcLeaderboardLoadScores(leaderboard, ManagedText("scoped"), 1, 5, nullptr, 0, scope);
        const Calls calls = Settle();
        ASSERT_EQ(5u, calls.size()) << scope;
        EXPECT_EQ("SetMaxRange(1)", calls[2]);
    }
    ScriptingArrayPtr others = ManagedArrayNew(System::String::StaticClass(), 1);
    ManagedArraySetReference(others, 0, reinterpret_cast<ScriptingObjectPtr>(ManagedText("someone-else")));
    GcLeaderboardLoadScores(leaderboard, ManagedText("scoped"), 1, 5, others, 0, 2);
    EXPECT_EQ((Calls{"SetScores[]", "SetMaxRange(0)", "SetTitle(scoped)", "LeaderboardCallbackWrapper(1)"}), Settle());
    GcLeaderboardDispose(leaderboard);
}

} // namespace
