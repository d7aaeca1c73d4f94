// The game-service kit the shell's game-centre calls talk to, as a local stand-in: one
// local player (alias the login name, a player id made once and stored), signed in at
// once unless a sign-in view is asked for; no friends and no photos; achievement
// descriptions given by the configuration; achievements and scores kept in the file
// "GameServices/<player id>" under the persistent data folder. Every request completes
// on the service's own thread "VorlaGameServices", as a platform kit's do.
//
// Lock: m_Mutex guards the player state, the store and the configuration; completions run
// without it held, one at a time, in request order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/gamekit/GameServicesStore.h"

namespace gamekit {

struct Player
{
    std::string alias;
    std::string playerID;
    bool isFriend = false;
};

struct AchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
};

struct Score
{
    std::string leaderboardID;
    std::string playerID;
    std::string formattedValue;
    int64_t value = 0;
    int64_t date = 0; // seconds since 1970
    int32_t rank = 0;
};

// Time scopes: 0 today, 1 this week, 2 all time. Player scopes: 0 global, 1 friends.
struct LeaderboardRequest
{
    std::string identifier;
    int32_t timeScope = 2;
    int32_t playerScope = 0;
    int32_t rangeLocation = 1; // 1-based
    int32_t rangeLength = 25;
    std::vector<std::string> playerIDs; // empty: every player
};

struct LeaderboardResult
{
    std::vector<Score> scores;
    bool hasLocalPlayerScore = false;
    Score localPlayerScore;
    uint32_t maxRange = 0; // scores within the scopes
    std::string title;
};

// The platform's sign-in view, handed to the authentication handler.
struct SignInView
{
    int32_t serial = 0;
};

// A player photo or description image; the stand-in has none.
struct Image
{
    int32_t width = 0;
    int32_t height = 0;
};

struct GameServicesOptions
{
    // False: the kit is missing (GameServicesGet answers null).
    bool available = true;
    // Authentication first shows a sign-in view; FinishSignIn ends it.
    bool requireSignInView = false;
    // Every request completes with an error.
    bool failRequests = false;
    // Reporting an achievement raises a platform exception (std::runtime_error).
    bool throwOnReport = false;
    std::vector<AchievementDescription> descriptions;
    // The folder of the store files; empty: "GameServices" under the persistent data folder.
    std::string folder;
    // The alias; empty: the login name.
    std::string alias;
    // Seconds since 1970; null: the system clock.
    int64_t (*clock)() = nullptr;
};

class GameServices
{
public:
    // Error text of a failed request.
    typedef const char* Error;
    typedef std::function<void(const SignInView* view, Error error)> AuthenticateHandler;

    explicit GameServices(const GameServicesOptions& options);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    bool IsAuthenticated() const;
    bool IsUnderage() const { return false; }
    std::string Alias() const;
    std::string PlayerID() const;

    // Installs the handler and starts signing in; the handler may be called more than once.
    void SetAuthenticateHandler(AuthenticateHandler handler);
    // The sign-in view is done: the handler is called again without a view.
    void FinishSignIn(bool signedIn);

    void LoadPhoto(const std::string& playerID, std::function<void(const Image* photo, Error error)> completion);
    void LoadFriends(std::function<void(const std::vector<Player>* friends, Error error)> completion);
    void LoadPlayers(const std::vector<std::string>& playerIDs,
                     std::function<void(const std::vector<Player>* players, Error error)> completion);

    void LoadAchievementDescriptions(
        std::function<void(const std::vector<AchievementDescription>* descriptions, Error error)> completion);
    void LoadDescriptionImage(const std::string& identifier,
                              std::function<void(const Image* image, Error error)> completion);
    void
    LoadAchievements(std::function<void(const std::vector<StoredAchievement>* achievements, Error error)> completion);
    // Throws std::runtime_error when configured to (the platform's exception).
    void ReportAchievement(const std::string& identifier, double percentComplete,
                           std::function<void(Error error)> completion);
    void ResetAchievements(std::function<void(Error error)> completion);

    void ReportScore(const std::string& leaderboardID, int64_t value, std::function<void(Error error)> completion);
    void LoadScores(const LeaderboardRequest& request,
                    std::function<void(const LeaderboardResult* result, Error error)> completion);

    // Waits until the service is idle: every request, and those completions made, done (tests).
    void Flush();
    // Achievement reports that reached the service.
    int32_t AchievementReportCount() const;
    // Makes later requests fail, or succeed again (tests).
    void SetFailRequests(bool fail);
    // The last leaderboard request received.
    LeaderboardRequest LastLeaderboardRequest() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// The process's service; null when it is missing. Made on first use with the options.
GameServices* GameServicesGet();
// Replaces the service with one made from the options (the old one finishes its requests
// first); tests.
void GameServicesConfigure(const GameServicesOptions& options);
// Ends the service (its thread joins after the pending requests).
void GameServicesShutdown();

} // namespace gamekit
