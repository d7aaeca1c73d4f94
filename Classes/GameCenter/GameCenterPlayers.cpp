// Sign-in, the local user and the loading of friends and other players.
#include <atomic>
#include <memory>

#include "Classes/GameCenter/GameCenter.h"
#include "Classes/GameCenter/GameCenterInternal.h"
#include "Platform/gamekit/GameServices.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/settings/BuildSettings.h"

namespace {

// Main thread only.
bool g_SignInViewShown = false;

// One photo count per friends or users request (overlapping requests count apart).
struct PhotoCount
{
    std::atomic<int32_t> received{0};
    int32_t total = 0;
};

void TriggerFriendsOrUsersCallback(bool friends)
{
    if (friends)
        GameCenterQueueCallback("TriggerFriendsCallbackWrapper", 1);
    else
        GameCenterQueueCallback("TriggerUsersCallbackWrapper");
}

// Kit thread: the clear, one record and one photo per player, then the trigger after the
// last photo (at once when there are none).
void ProcessUsers(gamekit::GameServices* service, const std::vector<gamekit::Player>& players, bool friends)
{
    const int32_t count = static_cast<int32_t>(players.size());
    GameCenterInvokeCallback(friends ? "ClearFriends" : "ClearUsers", count);
    if (count == 0) {
        TriggerFriendsOrUsersCallback(friends);
        return;
    }
    std::shared_ptr<PhotoCount> photos = std::make_shared<PhotoCount>();
    photos->total = count;
    for (int32_t i = 0; i < count; ++i) {
        const gamekit::Player player = players[static_cast<size_t>(i)];
        GameCenterRunOnMainThread([player, friends, i] {
            GcUserProfileDataRecord record = {};
            record.userName = GameCenterString(player.alias);
            record.userID = GameCenterString(player.playerID);
            record.isFriend = friends || player.isFriend ? 1 : 0;
            record.image = CreateBlankUserImage();
            GameCenterInvokeCallback(friends ? "SetFriends" : "SetUser", &record, true, i);
        });
        service->LoadPhoto(player.playerID, [photos, friends, i](const gamekit::Image* photo, const char* error) {
            const gamekit::Image copy = photo != nullptr ? *photo : gamekit::Image();
            const bool hasPhoto = photo != nullptr;
            const std::string errorText = error != nullptr ? error : "";
            const bool failed = error != nullptr;
            GameCenterRunOnMainThread([copy, hasPhoto, errorText, failed, friends, i] {
                ScriptingObjectPtr image =
                    TextureFromPhotoResult(hasPhoto ? &copy : nullptr, failed ? errorText.c_str() : nullptr);
                GameCenterInvokeCallback(friends ? "SetFriendImage" : "SetUserImage", image, false, i);
            });
            if (photos->received.fetch_add(1) + 1 == photos->total)
                TriggerFriendsOrUsersCallback(friends);
        });
    }
}

void LoadUserIds(const std::vector<std::string>& ids, bool friends)
{
    gamekit::GameServices* service = gamekit::GameServicesGet();
    if (ids.empty() || service == nullptr) {
        TriggerFriendsOrUsersCallback(friends);
        return;
    }
    service->LoadPlayers(ids, [service, friends](const std::vector<gamekit::Player>* players, const char* error) {
        if (players == nullptr || error != nullptr) {
            TriggerFriendsOrUsersCallback(friends);
            return;
        }
        ProcessUsers(service, *players, friends);
    });
}

// Kit thread, every call of the authentication handler.
void HandleAuthentication(gamekit::GameServices* service, const gamekit::SignInView* view)
{
    if (view != nullptr) {
        GameCenterRunOnMainThread([] {
            g_SignInViewShown = true;
            GameCenterSendFocus(false);
        });
        return;
    }
    const bool authenticated = service->IsAuthenticated();
    GameCenterRunOnMainThread([] {
        if (g_SignInViewShown) {
            GameCenterSendFocus(true);
            g_SignInViewShown = false;
        }
    });
    if (!authenticated) {
        GameCenterQueueCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    service->LoadPhoto(service->PlayerID(), [](const gamekit::Image* photo, const char* error) {
        const gamekit::Image copy = photo != nullptr ? *photo : gamekit::Image();
        const bool hasPhoto = photo != nullptr;
        const bool failed = error != nullptr;
        GameCenterRunOnMainThread([copy, hasPhoto, failed] {
            GameCenterContext* context = GetGameCenterContext();
            ScriptingObjectPtr image = TextureFromPhotoResult(hasPhoto ? &copy : nullptr, failed ? "" : nullptr);
            if (context->localUserImage != 0)
                ManagedHandleFree(context->localUserImage);
            context->localUserImage = ManagedHandleNewPinned(image);
        });
        GameCenterQueueCallback("AuthenticateCallbackWrapper", 1);
    });
}

gamekit::GameServices* AvailableService(GameCenterContext* context)
{
    return context != nullptr && context->gameKitAvailable ? gamekit::GameServicesGet() : nullptr;
}

} // namespace

bool GameCenterLogsDetails()
{
    BuildSettings* settings = GetBuildSettingsIfAvailable();
    return settings != nullptr && settings->isDebugBuild;
}

bool GameCenterIsSignInViewShown()
{
    return g_SignInViewShown;
}

void GameCenterPlatformAuthenticate(GameCenterContext* context)
{
    gamekit::GameServices* service = AvailableService(context);
    if (service == nullptr) {
        GameCenterInvokeCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (service->IsAuthenticated()) {
        GameCenterInvokeCallback("AuthenticateCallbackWrapper", 1);
        return;
    }
    service->SetAuthenticateHandler(
        [service](const gamekit::SignInView* view, const char*) { HandleAuthentication(service, view); });
}

bool GameCenterPlatformAuthenticated(GameCenterContext* context)
{
    gamekit::GameServices* service = AvailableService(context);
    return service != nullptr && service->IsAuthenticated();
}

ScriptingStringPtr GameCenterPlatformUserName(GameCenterContext* context)
{
    gamekit::GameServices* service = AvailableService(context);
    return GameCenterString(service != nullptr ? service->Alias() : std::string());
}

ScriptingStringPtr GameCenterPlatformUserID(GameCenterContext* context)
{
    gamekit::GameServices* service = AvailableService(context);
    if (service != nullptr && GameCenterLogsDetails())
        LogFormat("Game Center player id: %s", service->PlayerID().c_str());
    return GameCenterString(service != nullptr ? service->PlayerID() : std::string());
}

bool GameCenterPlatformUnderage(GameCenterContext* context)
{
    gamekit::GameServices* service = AvailableService(context);
    return service != nullptr && service->IsUnderage();
}

ScriptingObjectPtr GameCenterPlatformUserImage(GameCenterContext* context)
{
    if (context == nullptr)
        return nullptr;
    if (GameCenterPlatformAuthenticated(context) && context->localUserImage != 0) {
        if (ScriptingObjectPtr stored = ManagedHandleGetTarget(context->localUserImage))
            return stored;
    }
    ScriptingObjectPtr image = CreateBlankUserImage();
    if (context->localUserImage != 0)
        ManagedHandleFree(context->localUserImage);
    context->localUserImage = ManagedHandleNewPinned(image);
    return image;
}

void GameCenterPlatformLoadFriends(GameCenterContext* context)
{
    gamekit::GameServices* service = AvailableService(context);
    if (service == nullptr || !service->IsAuthenticated()) {
        GameCenterInvokeCallback("FriendsCallbackWrapper", 0);
        return;
    }
    service->LoadFriends([service](const std::vector<gamekit::Player>* friends, const char*) {
        ProcessUsers(service, friends != nullptr ? *friends : std::vector<gamekit::Player>(), true);
    });
}

void GameCenterPlatformLoadUsers(ScriptingArrayPtr userIds)
{
    LoadUserIds(GameCenterStringArray(userIds), false);
}

void GameCenterResetPlayersState()
{
    g_SignInViewShown = false;
}
