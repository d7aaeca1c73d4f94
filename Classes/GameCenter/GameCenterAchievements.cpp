// Achievement descriptions, achievements, progress reports and their reset, and the
// game-centre views.
#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "Classes/GameCenter/GameCenter.h"
#include "Classes/GameCenter/GameCenterInternal.h"
#include "Platform/gamekit/GameServices.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

struct CachedAchievement
{
    double percentComplete = 0.0;
};

// The achievement cache: absent until a load succeeds; a percentage changes only when its
// report succeeded, and a successful reset drops the cache. Guarded by g_CacheMutex (reports
// start on the main thread, completions arrive on the kit's thread).
std::mutex g_CacheMutex;
std::optional<std::map<std::string, CachedAchievement>> g_Cache;
std::atomic<bool> g_ShowCompletionBanner{false};
// 0 none, 1 achievements, 2 leaderboards (main thread).
int g_ShownView = 0;

void ReplaceCache(const std::vector<gamekit::StoredAchievement>& achievements, bool onlyWhenMissing)
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    if (onlyWhenMissing && g_Cache.has_value())
        return;
    g_Cache.emplace();
    for (const gamekit::StoredAchievement& achievement : achievements)
        (*g_Cache)[achievement.identifier].percentComplete = achievement.percentComplete;
}

std::string DateText(int64_t seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    tm parts = {};
    char text[40] = "";
    if (gmtime_r(&time, &parts) != nullptr)
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

void ReportWithCache(gamekit::GameServices* service, double progress, const std::string& identifier)
{
    if (service == nullptr) {
        GameCenterQueueCallback("ProgressCallbackWrapper", 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_CacheMutex);
        if (!g_Cache.has_value())
            g_Cache.emplace();
        auto found = g_Cache->find(identifier);
        if (found != g_Cache->end()) {
            if (found->second.percentComplete >= 100.0 || !(progress > found->second.percentComplete)) {
                GameCenterQueueCallback("ProgressCallbackWrapper", 0);
                return;
            }
        } else {
            (*g_Cache)[identifier] = CachedAchievement();
        }
    }
    try {
        service->ReportAchievement(identifier, progress, [identifier, progress](const char* error) {
            if (error == nullptr) {
                std::lock_guard<std::mutex> lock(g_CacheMutex);
                if (g_Cache.has_value()) {
                    CachedAchievement& cached = (*g_Cache)[identifier];
                    cached.percentComplete = std::max(cached.percentComplete, progress);
                }
            }
            GameCenterQueueCallback("ProgressCallbackWrapper", error == nullptr ? 1 : 0);
        });
    } catch (const std::exception&) {
        // The platform refused the report: nothing was sent.
        GameCenterQueueCallback("ProgressCallbackWrapper", 0);
    }
}

ScriptingArrayPtr MakeAchievementArray(const std::vector<gamekit::StoredAchievement>& achievements)
{
    ScriptingArrayPtr array =
        ManagedArrayNew(GameCenterGetManagedClasses().achievementData, static_cast<int32_t>(achievements.size()));
    for (size_t i = 0; array != nullptr && i < achievements.size(); ++i) {
        const gamekit::StoredAchievement& a = achievements[i];
        GcAchievementDataRecord& record = *static_cast<GcAchievementDataRecord*>(
            ManagedArrayElementAddress(array, static_cast<int32_t>(i), sizeof(GcAchievementDataRecord)));
        record.identifier = GameCenterString(a.identifier);
        record.percentCompleted = a.percentComplete;
        record.completed = a.IsCompleted() ? 1 : 0;
        record.hidden = 0;
        record.lastReportedDate = static_cast<int32_t>(a.lastReportedDate);
    }
    return array;
}

void DeliverAchievements(std::vector<gamekit::StoredAchievement> achievements)
{
    GameCenterRunOnMainThread(
        [achievements] { GameCenterInvokeCallback("AchievementCallbackWrapper", MakeAchievementArray(achievements)); });
}

} // namespace

void GameCenterPlatformLoadAchievementDescriptions()
{
    gamekit::GameServices* service = gamekit::GameServicesGet();
    auto failed = [] {
        GameCenterQueueCallback("ClearAchievementDescriptions", 0);
        GameCenterQueueCallback("TriggerAchievementDescriptionCallback");
    };
    if (service == nullptr) {
        failed();
        return;
    }
    service->LoadAchievementDescriptions(
        [failed, service](const std::vector<gamekit::AchievementDescription>* list, const char* error) {
            if (list == nullptr || error != nullptr) {
                ErrorFormat("Failed to load achievement descriptions %s\n", error != nullptr ? error : "");
                failed();
                return;
            }
            const int32_t count = static_cast<int32_t>(list->size());
            GameCenterInvokeCallback("ClearAchievementDescriptions", count);
            if (count == 0) {
                GameCenterQueueCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            // One image count per request.
            std::shared_ptr<std::atomic<int32_t>> images = std::make_shared<std::atomic<int32_t>>(0);
            for (int32_t i = 0; i < count; ++i) {
                const gamekit::AchievementDescription d = (*list)[static_cast<size_t>(i)];
                GameCenterRunOnMainThread([d, i] {
                    GcAchievementDescriptionDataRecord record = {};
                    record.identifier = GameCenterString(d.identifier);
                    record.title = GameCenterString(d.title);
                    record.achievedDescription = GameCenterString(d.achievedDescription);
                    record.unachievedDescription = GameCenterString(d.unachievedDescription);
                    record.hidden = d.hidden ? 1 : 0;
                    record.points = d.maximumPoints;
                    GameCenterInvokeCallback("SetAchievementDescription", &record, true, i);
                });
                service->LoadDescriptionImage(
                    d.identifier, [images, count, i](const gamekit::Image* image, const char* error) {
                        if (error == nullptr && image != nullptr) {
                            const gamekit::Image copy = *image;
                            GameCenterRunOnMainThread([copy, i] {
                                GameCenterInvokeCallback("SetAchievementDescriptionImage",
                                                         TextureFromPhotoResult(&copy, nullptr), false, i);
                            });
                        }
                        if (images->fetch_add(1) + 1 == count)
                            GameCenterQueueCallback("TriggerAchievementDescriptionCallback");
                    });
            }
        });
}

void GameCenterPlatformLoadAchievements()
{
    gamekit::GameServices* service = gamekit::GameServicesGet();
    if (service == nullptr) {
        DeliverAchievements({});
        return;
    }
    service->LoadAchievements([](const std::vector<gamekit::StoredAchievement>* achievements, const char* error) {
        if (achievements == nullptr || error != nullptr) {
            ErrorFormat("Failed to load achievements %s\n", error != nullptr ? error : "");
            DeliverAchievements({});
            return;
        }
        ReplaceCache(*achievements, false);
        if (GameCenterLogsDetails()) {
            for (size_t i = 0; i < achievements->size(); ++i) {
                const gamekit::StoredAchievement& a = (*achievements)[i];
                LogFormat("Nr %d: %s - %d - %s\n", static_cast<int>(i), a.identifier.c_str(), a.IsCompleted() ? 1 : 0,
                          DateText(a.lastReportedDate).c_str());
            }
        }
        DeliverAchievements(*achievements);
    });
}

void GameCenterPlatformReportProgress(ScriptingStringPtr identifier, double progress)
{
    const std::string id = ManagedStringToUtf8(identifier).c_str();
    gamekit::GameServices* service = gamekit::GameServicesGet();
    bool cached;
    {
        std::lock_guard<std::mutex> lock(g_CacheMutex);
        cached = g_Cache.has_value();
    }
    if (service == nullptr || cached) {
        ReportWithCache(service, progress, id);
        return;
    }
    service->LoadAchievements(
        [service, id, progress](const std::vector<gamekit::StoredAchievement>* achievements, const char* error) {
            if (achievements == nullptr || error != nullptr) {
                // The request answers its failure rather than never.
                GameCenterQueueCallback("ProgressCallbackWrapper", 0);
                return;
            }
            ReplaceCache(*achievements, true);
            ReportWithCache(service, progress, id);
        });
}

void GameCenterPlatformResetAllAchievements()
{
    gamekit::GameServices* service = gamekit::GameServicesGet();
    if (service == nullptr) {
        GameCenterQueueCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    service->ResetAchievements([](const char* error) {
        if (error == nullptr) {
            std::lock_guard<std::mutex> lock(g_CacheMutex);
            g_Cache.reset();
        }
        GameCenterQueueCallback("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
    });
}

void GameCenterPlatformShowDefaultAchievementBanner(bool value)
{
    g_ShowCompletionBanner = value;
}

namespace {
// The kit's game-centre view over the root controller: focus goes while it is up.
void ShowView(int kind)
{
    if (gamekit::GameServicesGet() == nullptr || g_ShownView != 0)
        return;
    g_ShownView = kind;
    GameCenterSendFocus(false);
}
} // namespace

void GameCenterPlatformShowAchievementsUI()
{
    ShowView(1);
}

void GameCenterPlatformShowLeaderboardUI()
{
    ShowView(2);
}

void GameCenterPlatformShowSpecificLeaderboardUI(ScriptingStringPtr, int32_t)
{
    ShowView(2);
}

int GameCenterShownView()
{
    return g_ShownView;
}

void GameCenterFinishShownView()
{
    if (g_ShownView == 0)
        return;
    g_ShownView = 0;
    GameCenterSendFocus(true);
}

void GameCenterResetAchievementsState()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    g_Cache.reset();
    g_ShowCompletionBanner = false;
    g_ShownView = 0;
}
