// Score reports, the platform's best-score load and the loads of managed leaderboards.
#include "Classes/GameCenter/GameCenter.h"
#include "Classes/GameCenter/GameCenterInternal.h"
#include "Platform/gamekit/GameServices.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

// The native side of a managed GcLeaderboard, in its first field. It counts the managed
// object's reference and each load under way, so that it outlives both; while a load is
// under way it holds the leaderboard by a handle. Main thread only.
struct LeaderboardHolder
{
    int32_t references = 1;
    int32_t loads = 0;
    bool disposed = false;
    ScriptingGCHandle leaderboard = 0;
};

int g_HolderCount = 0;

void Release(LeaderboardHolder* holder)
{
    if (--holder->references > 0)
        return;
    if (holder->leaderboard != 0)
        ManagedHandleFree(holder->leaderboard);
    delete holder;
    --g_HolderCount;
}

LeaderboardHolder* HolderOf(ScriptingObjectPtr leaderboard)
{
    return static_cast<LeaderboardHolder*>(ManagedObjectGetNativePtr(leaderboard));
}

void FillScore(GcScoreDataRecord& record, const gamekit::Score& score)
{
    const uint64_t value = static_cast<uint64_t>(score.value);
    record.category = GameCenterString(score.leaderboardID);
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    record.date = static_cast<int32_t>(score.date);
    record.formattedValue = GameCenterString(score.formattedValue);
    record.playerID = GameCenterString(score.playerID);
    record.rank = score.rank;
}

ScriptingArrayPtr MakeScoreArray(const std::vector<gamekit::Score>& scores)
{
    ScriptingArrayPtr array =
        ManagedArrayNew(GameCenterGetManagedClasses().scoreData, static_cast<int32_t>(scores.size()));
    for (size_t i = 0; array != nullptr && i < scores.size(); ++i)
        FillScore(*static_cast<GcScoreDataRecord*>(
                      ManagedArrayElementAddress(array, static_cast<int32_t>(i), sizeof(GcScoreDataRecord))),
                  scores[i]);
    return array;
}

void LogScores(const std::vector<gamekit::Score>& scores)
{
    if (!GameCenterLogsDetails())
        return;
    for (size_t i = 0; i < scores.size(); ++i)
        LogFormat("Nr %d: %s - %s - %lld\n", static_cast<int>(i), scores[i].playerID.c_str(),
                  scores[i].formattedValue.c_str(), static_cast<long long>(scores[i].date));
}

// An instance method of the leaderboard's class with code, called with one argument.
void InvokeOnLeaderboard(ScriptingObjectPtr leaderboard, const char* name, void (*push)(ScriptingArgumentList&, void*),
                         void* argument)
{
    ScriptingMethodPtr method = ScriptingInvocation::ForClassMethod(ManagedObjectGetClass(leaderboard), name);
    if (!ManagedMethodHasCode(method))
        return;
    ScriptingInvocation invocation(leaderboard, method);
    push(invocation.m_Arguments, argument);
    invocation.CallIgnoringException();
}

// Main thread: the results on the managed leaderboard, then the static callback.
void DeliverLeaderboard(LeaderboardHolder* holder, const gamekit::LeaderboardResult* result)
{
    ScriptingObjectPtr leaderboard =
        !holder->disposed && holder->leaderboard != 0 ? ManagedHandleGetTarget(holder->leaderboard) : nullptr;
    if (result != nullptr && leaderboard != nullptr) {
        ScriptingArrayPtr scores = MakeScoreArray(result->scores);
        InvokeOnLeaderboard(
            leaderboard, "SetScores",
            [](ScriptingArgumentList& a, void* v) { a.PushArray(static_cast<ScriptingArrayPtr>(v)); }, scores);
        if (result->hasLocalPlayerScore) {
            GcScoreDataRecord local = {};
            FillScore(local, result->localPlayerScore);
            InvokeOnLeaderboard(
                leaderboard, "SetLocalScore", [](ScriptingArgumentList& a, void* v) { a.PushStruct(v); }, &local);
        }
        ScriptingObjectPtr maxRange = TarnicBox<uint32_t>(result->maxRange);
        InvokeOnLeaderboard(
            leaderboard, "SetMaxRange",
            [](ScriptingArgumentList& a, void* v) { a.PushObject(static_cast<ScriptingObjectPtr>(v)); }, maxRange);
        InvokeOnLeaderboard(
            leaderboard, "SetTitle",
            [](ScriptingArgumentList& a, void* v) { a.PushString(static_cast<const char*>(v)); },
            const_cast<char*>(result->title.c_str()));
    }
    GameCenterQueueCallback("LeaderboardCallbackWrapper", result != nullptr ? 1 : 0);
    if (--holder->loads == 0 && holder->leaderboard != 0) {
        ManagedHandleFree(holder->leaderboard);
        holder->leaderboard = 0;
    }
    Release(holder);
}

} // namespace

void GameCenterPlatformReportScore(int64_t score, ScriptingStringPtr identifier)
{
    gamekit::GameServices* service = gamekit::GameServicesGet();
    if (service == nullptr) {
        GameCenterQueueCallback("ScoreCallbackWrapper", 0);
        return;
    }
    service->ReportScore(ManagedStringToUtf8(identifier).c_str(), score, [](const char* error) {
        GameCenterQueueCallback("ScoreCallbackWrapper", error == nullptr ? 1 : 0);
    });
}

void GameCenterPlatformLoadScores(ScriptingStringPtr identifier)
{
    gamekit::GameServices* service = gamekit::GameServicesGet();
    if (service == nullptr) {
        GameCenterRunOnMainThread([] { GameCenterInvokeCallback("ScoreLoaderCallbackWrapper", MakeScoreArray({})); });
        return;
    }
    gamekit::LeaderboardRequest request;
    request.identifier = ManagedStringToUtf8(identifier).c_str();
    request.timeScope = 2;
    request.rangeLocation = 1;
    request.rangeLength = 1;
    service->LoadScores(request, [](const gamekit::LeaderboardResult* result, const char* error) {
        if (result == nullptr || error != nullptr)
            ErrorFormat("Failed to load scores %s\n", error != nullptr ? error : "");
        std::vector<gamekit::Score> scores = result != nullptr ? result->scores : std::vector<gamekit::Score>();
        LogScores(scores);
        GameCenterRunOnMainThread(
            [scores] { GameCenterInvokeCallback("ScoreLoaderCallbackWrapper", MakeScoreArray(scores)); });
    });
}

void GcLeaderboardLoadScores(ScriptingObjectPtr leaderboard, ScriptingStringPtr category, int32_t from, int32_t count,
                             ScriptingArrayPtr userIds, int32_t playerScope, int32_t timeScope)
{
    if (leaderboard == nullptr)
        return;
    gamekit::GameServices* service = gamekit::GameServicesGet();
    if (service == nullptr) {
        GameCenterQueueCallback("LeaderboardCallbackWrapper", 0);
        return;
    }
    LeaderboardHolder* holder = HolderOf(leaderboard);
    if (holder == nullptr) {
        holder = new LeaderboardHolder();
        ++g_HolderCount;
        ManagedObjectSetNativePtr(leaderboard, holder);
    }
    ++holder->loads;
    ++holder->references;
    if (holder->leaderboard == 0)
        holder->leaderboard = ManagedHandleNewPinned(leaderboard);

    gamekit::LeaderboardRequest request;
    request.identifier = ManagedStringToUtf8(category).c_str();
    request.rangeLocation = from;
    request.rangeLength = count;
    request.playerIDs = GameCenterStringArray(userIds);
    request.playerScope = playerScope;
    request.timeScope = timeScope;
    service->LoadScores(request, [holder](const gamekit::LeaderboardResult* result, const char* error) {
        const bool failed = result == nullptr || error != nullptr;
        if (failed)
            ErrorFormat("Failed to load scores %s\n", error != nullptr ? error : "");
        const gamekit::LeaderboardResult copy = failed ? gamekit::LeaderboardResult() : *result;
        if (!failed)
            LogScores(copy.scores);
        GameCenterRunOnMainThread([holder, copy, failed] { DeliverLeaderboard(holder, failed ? nullptr : &copy); });
    });
}

bool GcLeaderboardLoading(ScriptingObjectPtr leaderboard)
{
    LeaderboardHolder* holder = leaderboard != nullptr ? HolderOf(leaderboard) : nullptr;
    return holder != nullptr && holder->loads > 0;
}

void GcLeaderboardDispose(ScriptingObjectPtr leaderboard)
{
    LeaderboardHolder* holder = leaderboard != nullptr ? HolderOf(leaderboard) : nullptr;
    if (holder == nullptr)
        return;
    holder->disposed = true;
    if (holder->leaderboard != 0) {
        ManagedHandleFree(holder->leaderboard);
        holder->leaderboard = 0;
    }
    ManagedObjectSetNativePtr(leaderboard, nullptr);
    Release(holder);
}

int GcLeaderboardHolderCount()
{
    return g_HolderCount;
}
