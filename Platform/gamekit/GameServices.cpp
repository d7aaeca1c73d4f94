#include "Platform/gamekit/GameServices.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "Platform/system/PlatformRandom.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Thread.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/DirectoryUtility.h"

namespace gamekit {

namespace {

const char kThreadName[] = "VorlaGameServices";
const char kPlayerFile[] = "player";
const char kFailed[] = "The requested operation could not be completed.";
const char kNotAuthenticated[] = "The local player has not been authenticated.";
const char kNoImage[] = "No image is available.";
const char kBadIdentifier[] = "The identifier is not valid.";
constexpr size_t kMaxPlayerIDBytes = 64;

int64_t SystemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::string LoginName()
{
    char name[256];
    if (getlogin_r(name, sizeof(name)) == 0 && name[0] != '\0')
        return name;
    if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0')
        return user;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    return "Player";
}

// Player ids name the store file: letters, digits, '-' and '_' only.
bool IsValidPlayerID(const std::string& id)
{
    if (id.empty() || id.size() > kMaxPlayerIDBytes)
        return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

std::string MakePlayerID()
{
    unsigned char bytes[8] = {};
    if (!PlatformGetRandomBytes(bytes, sizeof(bytes))) {
        const uint64_t fallback = static_cast<uint64_t>(SystemClock()) ^ static_cast<uint64_t>(getpid()) << 32;
        for (size_t i = 0; i < sizeof(bytes); ++i)
            bytes[i] = static_cast<unsigned char>(fallback >> (8 * i));
    }
    char text[3 + 2 * sizeof(bytes)] = "V-";
    for (size_t i = 0; i < sizeof(bytes); ++i)
        std::snprintf(text + 2 + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

// The stored player id, made and stored when missing; a damaged file is set aside.
std::string LoadOrMakePlayerID(const std::string& folder)
{
    const std::string path = folder + "/" + kPlayerFile;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char line[kMaxPlayerIDBytes + 2] = {};
        const size_t read = std::fread(line, 1, sizeof(line) - 1, file);
        std::fclose(file);
        std::string id(line, read);
        if (!id.empty() && id.back() == '\n')
            id.pop_back();
        if (IsValidPlayerID(id))
            return id;
        SetAsideDamagedStore(path, "not a player id");
    }
    const std::string id = MakePlayerID();
    const std::string side = path + ".tmp";
    FILE* file = std::fopen(side.c_str(), "wb");
    bool ok = file != nullptr && std::fprintf(file, "%s\n", id.c_str()) > 0;
    if (file != nullptr)
        ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(side.c_str(), path.c_str()) != 0)
        ErrorFormat("Game services: cannot store the player id in \"%s\"", path.c_str());
    return id;
}

int64_t ScopeStart(int32_t timeScope, int64_t now)
{
    if (timeScope == 0)
        return now - 24 * 3600;
    if (timeScope == 1)
        return now - 7 * 24 * 3600;
    return INT64_MIN;
}

} // namespace

struct GameServices::State
{
    GameServicesOptions options;
    std::string folder;
    std::string storePath;
    std::string playerID;
    std::string alias;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Tasks;
    uint64_t m_Posted = 0;
    uint64_t m_Finished = 0;
    bool m_Quit = false;
    Thread m_Thread;

    // Under m_Mutex.
    bool authenticated = false;
    GameServicesStore store;
    AuthenticateHandler handler;
    int32_t reports = 0;
    LeaderboardRequest lastRequest;
    int32_t signInViews = 0;

    void Post(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
        ++m_Posted;
        m_Changed.notify_all();
    }

    static void* Run(void* self)
    {
        State& state = *static_cast<State*>(self);
        std::unique_lock<std::mutex> lock(state.m_Mutex);
        while (true) {
            state.m_Changed.wait(lock, [&] { return state.m_Quit || !state.m_Tasks.empty(); });
            if (state.m_Tasks.empty())
                return nullptr;
            std::function<void()> task = std::move(state.m_Tasks.front());
            state.m_Tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
            ++state.m_Finished;
            state.m_Changed.notify_all();
        }
    }

    int64_t Now() const { return options.clock != nullptr ? options.clock() : SystemClock(); }

    // Under m_Mutex: the error of a request that needs the signed-in player, or null.
    Error RequestError() const
    {
        if (options.failRequests)
            return kFailed;
        return authenticated ? nullptr : kNotAuthenticated;
    }

    void Save() { WriteGameServicesStore(storePath, store); }
};

GameServices::GameServices(const GameServicesOptions& options) : m_State(new State())
{
    State& s = *m_State;
    s.options = options;
    s.folder = options.folder;
    if (s.folder.empty()) {
        const EngineString persistent = GetPersistentDataPath();
        if (!persistent.empty())
            s.folder = std::string(persistent.c_str()) + "/GameServices";
    }
    s.alias = options.alias.empty() ? LoginName() : options.alias;
    if (!s.folder.empty() && CreateDirectoryWithParents(s.folder.c_str())) {
        s.playerID = LoadOrMakePlayerID(s.folder);
        s.storePath = s.folder + "/" + s.playerID;
        std::string problem;
        if (ReadGameServicesStore(s.storePath, s.store, &problem) == kStoreDamaged)
            SetAsideDamagedStore(s.storePath, problem);
    } else {
        ErrorString("Game services: there is no persistent data folder; progress is not kept");
        s.playerID = MakePlayerID();
    }
    s.m_Thread.SetName(kThreadName);
    s.m_Thread.Run(&State::Run, &s);
}

GameServices::~GameServices()
{
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        m_State->m_Quit = true;
        m_State->m_Changed.notify_all();
    }
    m_State->m_Thread.WaitForExit();
}

bool GameServices::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    return m_State->authenticated;
}

std::string GameServices::Alias() const
{
    return m_State->alias;
}

std::string GameServices::PlayerID() const
{
    return m_State->playerID;
}

void GameServices::SetAuthenticateHandler(AuthenticateHandler handler)
{
    State& s = *m_State;
    s.Post([&s, handler] {
        SignInView view;
        bool showView;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            s.handler = handler;
            showView = s.options.requireSignInView && !s.authenticated;
            if (!showView)
                s.authenticated = true;
            view.serial = ++s.signInViews;
        }
        handler(showView ? &view : nullptr, nullptr);
    });
}

void GameServices::FinishSignIn(bool signedIn)
{
    State& s = *m_State;
    s.Post([&s, signedIn] {
        AuthenticateHandler handler;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            s.authenticated = signedIn;
            handler = s.handler;
        }
        if (handler)
            handler(nullptr, signedIn ? nullptr : "The player cancelled the sign-in.");
    });
}

void GameServices::LoadPhoto(const std::string&, std::function<void(const Image*, Error)> completion)
{
    m_State->Post([completion] { completion(nullptr, kNoImage); });
}

void GameServices::LoadFriends(std::function<void(const std::vector<Player>*, Error)> completion)
{
    State& s = *m_State;
    s.Post([&s, completion] {
        Error error;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            error = s.RequestError();
        }
        const std::vector<Player> none;
        completion(error == nullptr ? &none : nullptr, error);
    });
}

void GameServices::LoadPlayers(const std::vector<std::string>& playerIDs,
                               std::function<void(const std::vector<Player>*, Error)> completion)
{
    State& s = *m_State;
    s.Post([&s, playerIDs, completion] {
        bool fail;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            fail = s.options.failRequests;
        }
        if (fail) {
            completion(nullptr, kFailed);
            return;
        }
        // Only the local player is known.
        std::vector<Player> players;
        for (const std::string& id : playerIDs) {
            if (id == s.playerID)
                players.push_back({s.alias, s.playerID, false});
        }
        completion(&players, nullptr);
    });
}

void GameServices::LoadAchievementDescriptions(
    std::function<void(const std::vector<AchievementDescription>*, Error)> completion)
{
    State& s = *m_State;
    s.Post([&s, completion] {
        std::vector<AchievementDescription> descriptions;
        Error error;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            error = s.RequestError();
            descriptions = s.options.descriptions;
        }
        completion(error == nullptr ? &descriptions : nullptr, error);
    });
}

void GameServices::LoadDescriptionImage(const std::string&, std::function<void(const Image*, Error)> completion)
{
    m_State->Post([completion] { completion(nullptr, kNoImage); });
}

void GameServices::LoadAchievements(std::function<void(const std::vector<StoredAchievement>*, Error)> completion)
{
    State& s = *m_State;
    s.Post([&s, completion] {
        std::vector<StoredAchievement> achievements;
        Error error;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            error = s.RequestError();
            achievements = s.store.achievements;
        }
        completion(error == nullptr ? &achievements : nullptr, error);
    });
}

void GameServices::ReportAchievement(const std::string& identifier, double percentComplete,
                                     std::function<void(Error)> completion)
{
    State& s = *m_State;
    bool raise;
    {
        std::lock_guard<std::mutex> lock(s.m_Mutex);
        raise = s.options.throwOnReport;
    }
    if (raise)
        throw std::runtime_error("The game service refused the report.");
    s.Post([&s, identifier, percentComplete, completion] {
        Error error;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            ++s.reports;
            error = s.RequestError();
            if (error == nullptr && (!IsValidStoreIdentifier(identifier) || !(percentComplete >= 0.0)))
                error = kBadIdentifier;
            if (error == nullptr) {
                const double percent = std::min(percentComplete, 100.0);
                auto found = std::find_if(s.store.achievements.begin(), s.store.achievements.end(),
                                          [&](const StoredAchievement& a) { return a.identifier == identifier; });
                if (found == s.store.achievements.end())
                    found = s.store.achievements.insert(s.store.achievements.end(), {identifier, 0.0, 0});
                found->percentComplete = std::max(found->percentComplete, percent);
                found->lastReportedDate = std::clamp<int64_t>(s.Now(), 0, kMaxStoredDate);
                s.Save();
            }
        }
        completion(error);
    });
}

void GameServices::ResetAchievements(std::function<void(Error)> completion)
{
    State& s = *m_State;
    s.Post([&s, completion] {
        Error error;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            error = s.RequestError();
            if (error == nullptr) {
                s.store.achievements.clear();
                s.Save();
            }
        }
        completion(error);
    });
}

void GameServices::ReportScore(const std::string& leaderboardID, int64_t value, std::function<void(Error)> completion)
{
    State& s = *m_State;
    s.Post([&s, leaderboardID, value, completion] {
        Error error;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            error = s.RequestError();
            if (error == nullptr && !IsValidStoreIdentifier(leaderboardID))
                error = kBadIdentifier;
            if (error == nullptr) {
                s.store.scores.push_back({leaderboardID, value, std::clamp<int64_t>(s.Now(), 0, kMaxStoredDate)});
                s.Save();
            }
        }
        completion(error);
    });
}

void GameServices::LoadScores(const LeaderboardRequest& request,
                              std::function<void(const LeaderboardResult*, Error)> completion)
{
    State& s = *m_State;
    s.Post([&s, request, completion] {
        LeaderboardResult result;
        Error error;
        {
            std::lock_guard<std::mutex> lock(s.m_Mutex);
            s.lastRequest = request;
            error = s.RequestError();
            const bool localListed =
                request.playerIDs.empty() ||
                std::find(request.playerIDs.begin(), request.playerIDs.end(), s.playerID) != request.playerIDs.end();
            const int64_t start = ScopeStart(request.timeScope, s.Now());
            std::vector<StoredScore> ranked;
            if (localListed) {
                for (const StoredScore& score : s.store.scores) {
                    if (score.leaderboardID == request.identifier && score.date >= start)
                        ranked.push_back(score);
                }
            }
            // Highest first; among equal values the earlier one.
            std::stable_sort(ranked.begin(), ranked.end(), [](const StoredScore& a, const StoredScore& b) {
                return a.value != b.value ? a.value > b.value : a.date < b.date;
            });
            auto make = [&](const StoredScore& stored, size_t index) {
                Score score;
                score.leaderboardID = stored.leaderboardID;
                score.playerID = s.playerID;
                score.formattedValue = std::to_string(stored.value);
                score.value = stored.value;
                score.date = stored.date;
                score.rank = static_cast<int32_t>(index + 1);
                return score;
            };
            result.maxRange = static_cast<uint32_t>(std::min<size_t>(ranked.size(), UINT32_MAX));
            result.title = request.identifier;
            if (!ranked.empty()) {
                result.hasLocalPlayerScore = true;
                result.localPlayerScore = make(ranked[0], 0);
            }
            const int64_t first = std::max<int64_t>(request.rangeLocation, 1) - 1;
            const int64_t last = first + std::max<int64_t>(request.rangeLength, 0);
            for (int64_t i = first; i < last && i < static_cast<int64_t>(ranked.size()); ++i)
                result.scores.push_back(make(ranked[static_cast<size_t>(i)], static_cast<size_t>(i)));
        }
        completion(error == nullptr ? &result : nullptr, error);
    });
}

void GameServices::Flush()
{
    State& s = *m_State;
    std::unique_lock<std::mutex> lock(s.m_Mutex);
    s.m_Changed.wait(lock, [&] { return s.m_Finished == s.m_Posted; });
}

int32_t GameServices::AchievementReportCount() const
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    return m_State->reports;
}

void GameServices::SetFailRequests(bool fail)
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    m_State->options.failRequests = fail;
}

LeaderboardRequest GameServices::LastLeaderboardRequest() const
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    return m_State->lastRequest;
}

namespace {
std::mutex g_ServiceMutex;
GameServices* g_Service = nullptr;
bool g_Made = false;
GameServicesOptions g_Options;
} // namespace

GameServices* GameServicesGet()
{
    std::lock_guard<std::mutex> lock(g_ServiceMutex);
    if (!g_Made) {
        g_Made = true;
        if (g_Options.available)
            g_Service = new GameServices(g_Options);
    }
    return g_Service;
}

void GameServicesConfigure(const GameServicesOptions& options)
{
    GameServicesShutdown();
    std::lock_guard<std::mutex> lock(g_ServiceMutex);
    g_Options = options;
}

void GameServicesShutdown()
{
    GameServices* service;
    {
        std::lock_guard<std::mutex> lock(g_ServiceMutex);
        service = g_Service;
        g_Service = nullptr;
        g_Made = false;
    }
    delete service;
}

} // namespace gamekit
