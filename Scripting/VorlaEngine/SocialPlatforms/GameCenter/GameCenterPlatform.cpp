#include "Scripting/VorlaEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

#define GC_PLATFORM "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
#define GC_LEADERBOARD "VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::"

namespace VorlaEngine::SocialPlatforms::GameCenter {

namespace {

void Log(const char* message)
{
    Debug::Log(tarnic_string_new(message));
}

// The internal calls of the shell's game-centre service.
namespace Native {
void Authenticate()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_Authenticate()")();
}
bool Authenticated()
{
    return TARNIC_ICALL(int32_t(*)(), GC_PLATFORM "Internal_Authenticated()")() != 0;
}
Ref<String> UserName()
{
    return TARNIC_ICALL(String * (*)(), GC_PLATFORM "Internal_UserName()")();
}
Ref<String> UserID()
{
    return TARNIC_ICALL(String * (*)(), GC_PLATFORM "Internal_UserID()")();
}
bool Underage()
{
    return TARNIC_ICALL(int32_t(*)(), GC_PLATFORM "Internal_Underage()")() != 0;
}
Ref<Texture2D> UserImage()
{
    return static_cast<Texture2D*>(TARNIC_ICALL(System::Object * (*)(), GC_PLATFORM "Internal_UserImage()")());
}
void LoadFriends()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_LoadFriends()")();
}
void LoadAchievementDescriptions()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_LoadAchievementDescriptions()")();
}
void LoadAchievements()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_LoadAchievements()")();
}
void ReportProgress(Ref<String> id, double progress)
{
    TARNIC_ICALL(void (*)(String*, double), GC_PLATFORM "Internal_ReportProgress(System.String,System.Double)")
    (id.Get(), progress);
}
void ReportScore(int64_t score, Ref<String> board)
{
    TARNIC_ICALL(void (*)(int64_t, String*), GC_PLATFORM "Internal_ReportScore(System.Int64,System.String)")
    (score, board.Get());
}
void LoadScores(Ref<String> board)
{
    TARNIC_ICALL(void (*)(String*), GC_PLATFORM "Internal_LoadScores(System.String)")(board.Get());
}
void ShowAchievementsUI()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_ShowAchievementsUI()")();
}
void ShowLeaderboardUI()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_ShowLeaderboardUI()")();
}
void ShowSpecificLeaderboardUI(Ref<String> board, int32_t timeScope)
{
    TARNIC_ICALL(void (*)(String*, int32_t),
                 GC_PLATFORM "Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)")
    (board.Get(), timeScope);
}
void LoadUsers(Ref<Array<Ref<String>>> userIDs)
{
    TARNIC_ICALL(void (*)(TarnicArray*), GC_PLATFORM "Internal_LoadUsers(System.String[])")(userIDs.Get());
}
void ResetAllAchievements()
{
    TARNIC_ICALL(void (*)(), GC_PLATFORM "Internal_ResetAllAchievements()")();
}
void ShowDefaultAchievementBanner(bool value)
{
    TARNIC_ICALL(void (*)(int32_t), GC_PLATFORM "Internal_ShowDefaultAchievementBanner(System.Boolean)")(value ? 1 : 0);
}
} // namespace Native

// The board as a Leaderboard; a board of another class raises the invalid-cast error.
Ref<Leaderboard> AsLeaderboard(const Ref<ISocialLeaderboard>& board)
{
    return TarnicCast<Leaderboard>(dynamic_cast<TarnicObject*>(board.Get()));
}

template <class T> Ref<Array<Ref<T>>> Empty()
{
    return Array<Ref<T>>::New(0);
}

} // namespace

// ---- GcLeaderboard -----------------------------------------------------------------------

void GcLeaderboard::SetScores(Ref<Array<GcScoreData>> data)
{
    if (m_GenericLeaderboard.Get() == nullptr)
        return;
    Ref<Array<Ref<Score>>> scores = Array<Ref<Score>>::New(data->get_Length());
    for (int32_t i = 0; i < data->get_Length(); ++i)
        scores[i] = data[i].ToScore();
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData data)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(data.ToScore());
}

void GcLeaderboard::SetMaxRange(Ref<System::Object> boxedMaxRange)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetMaxRange(TarnicUnbox<uint32_t>(boxedMaxRange.Get()));
}

void GcLeaderboard::SetTitle(Ref<String> title)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

void GcLeaderboard::Internal_LoadScores(Ref<String> category, int32_t from, int32_t count,
                                        Ref<Array<Ref<String>>> userIDs, int32_t playerScope, int32_t timeScope)
{
    typedef void (*Native)(GcLeaderboard*, String*, int32_t, int32_t, TarnicArray*, int32_t, int32_t);
    TARNIC_ICALL(Native, GC_LEADERBOARD "Internal_LoadScores(System.String,System.Int32,System.Int32,System.String[],"
                                        "System.Int32,System.Int32)")
    (this, category.Get(), from, count, userIDs.Get(), playerScope, timeScope);
}

bool GcLeaderboard::Loading()
{
    return TARNIC_ICALL(int32_t(*)(GcLeaderboard*), GC_LEADERBOARD "Loading()")(this) != 0;
}

void GcLeaderboard::Dispose()
{
    TARNIC_ICALL(void (*)(GcLeaderboard*), GC_LEADERBOARD "Dispose()")(this);
}

void GcLeaderboard::Finalize()
{
    try {
        Dispose();
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

// ---- GameCenterPlatform: state -----------------------------------------------------------

GameCenterPlatform::Statics& GameCenterPlatform::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GameCenterPlatform::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_DescriptionCache = Empty<AchievementDescription>();
    s.s_FriendCache = Empty<UserProfile>();
    s.s_UserCache = Empty<UserProfile>();
    s.s_LoadingLeaderboards = TarnicNew<List<Ref<GcLeaderboard>>>();
}

Ref<LocalUser> GameCenterPlatform::LocalUserOnDemand()
{
    Statics& s = GetStatics();
    if (s.s_LocalUser.Get() == nullptr)
        s.s_LocalUser = TarnicNew<LocalUser>();
    return s.s_LocalUser;
}

Ref<LocalUser> GameCenterPlatform::get_localUser()
{
    return CurrentLocalUser();
}

Ref<LocalUser> GameCenterPlatform::CurrentLocalUser()
{
    Ref<LocalUser> user = LocalUserOnDemand();
    // Filled in once the player is signed in (until then it keeps the default id).
    if (Native::Authenticated() && tarnic_string_to_utf8(user->get_id().Get()) == kDefaultUserID)
        PopulateLocalUser();
    return user;
}

bool GameCenterPlatform::RequireAuthenticated()
{
    Ref<ISocialLocalUser> user = CurrentLocalUser().Get();
    if (user->get_authenticated())
        return true;
    Log("Game Center: not signed in; sign in with Authenticate first.");
    return false;
}

// ---- GameCenterPlatform: for scripts ------------------------------------------------------

void GameCenterPlatform::Authenticate(Ref<LocalUser>, Ref<BoolCallback> callback)
{
    GetStatics().s_OnAuthenticated = callback;
    Native::Authenticate();
}

void GameCenterPlatform::LoadFriends(Ref<LocalUser>, Ref<BoolCallback> callback)
{
    GetStatics().s_OnFriendsLoaded = callback;
    Native::LoadFriends();
}

void GameCenterPlatform::LoadAchievementDescriptions(Ref<DescriptionsCallback> callback)
{
    if (!RequireAuthenticated()) {
        callback->Invoke(Empty<AchievementDescription>());
        return;
    }
    GetStatics().s_OnDescriptionsLoaded = callback;
    Native::LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(Ref<AchievementsCallback> callback)
{
    if (!RequireAuthenticated()) {
        callback->Invoke(Empty<Achievement>());
        return;
    }
    GetStatics().s_OnAchievementsLoaded = callback;
    Native::LoadAchievements();
}

void GameCenterPlatform::ReportProgress(Ref<String> id, double progress, Ref<BoolCallback> callback)
{
    if (!RequireAuthenticated()) {
        callback->Invoke(false);
        return;
    }
    GetStatics().s_OnProgressReported = callback;
    Native::ReportProgress(id, progress);
}

void GameCenterPlatform::ReportScore(int64_t score, Ref<String> board, Ref<BoolCallback> callback)
{
    if (!RequireAuthenticated()) {
        callback->Invoke(false);
        return;
    }
    GetStatics().s_OnScoreReported = callback;
    Native::ReportScore(score, board);
}

void GameCenterPlatform::LoadScores(Ref<String> leaderboardID, Ref<ScoresCallback> callback)
{
    if (!RequireAuthenticated()) {
        callback->Invoke(Empty<Score>());
        return;
    }
    GetStatics().s_OnScoresLoaded = callback;
    Native::LoadScores(leaderboardID);
}

void GameCenterPlatform::LoadScores(Ref<ISocialLeaderboard> board, Ref<BoolCallback> callback)
{
    if (!RequireAuthenticated()) {
        callback->Invoke(false);
        return;
    }
    Statics& s = GetStatics();
    s.s_OnLeaderboardLoaded = callback;
    Ref<Leaderboard> generic = AsLeaderboard(board);
    Ref<GcLeaderboard> loader = TarnicNew<GcLeaderboard>(generic);
    s.s_LoadingLeaderboards->Add(loader);
    Ref<Array<Ref<String>>> filter = generic->m_UserIDs;
    if (filter.Get() != nullptr && filter->get_Length() == 0)
        filter = nullptr;
    const LeaderboardRange from = board->get_range();
    const LeaderboardRange count = board->get_range();
    loader->Internal_LoadScores(board->get_id(), from.from, count.count, filter,
                                static_cast<int32_t>(board->get_userScope()),
                                static_cast<int32_t>(board->get_timeScope()));
}

bool GameCenterPlatform::IsLeaderboardLoading(Ref<ISocialLeaderboard> board)
{
    if (!RequireAuthenticated())
        return false;
    Ref<List<Ref<GcLeaderboard>>> loading = GetStatics().s_LoadingLeaderboards;
    for (int32_t i = 0; i < loading->get_Count(); ++i) {
        Ref<GcLeaderboard> entry = loading->get_Item(i);
        if (entry->ServesBoard(AsLeaderboard(board)))
            return entry->Loading();
    }
    return false;
}

void GameCenterPlatform::LoadUsers(Ref<Array<Ref<String>>> userIDs, Ref<UsersCallback> callback)
{
    if (!RequireAuthenticated()) {
        callback->Invoke(Empty<UserProfile>());
        return;
    }
    GetStatics().s_OnUsersLoaded = callback;
    Native::LoadUsers(userIDs);
}

void GameCenterPlatform::ShowAchievementsUI()
{
    Native::ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    Native::ShowLeaderboardUI();
}

void GameCenterPlatform::ShowSpecificLeaderboardUI(Ref<String> leaderboardID, LeaderboardTimeScope timeScope)
{
    Native::ShowSpecificLeaderboardUI(leaderboardID, static_cast<int32_t>(timeScope));
}

void GameCenterPlatform::ShowDefaultAchievementBanner(bool value)
{
    Native::ShowDefaultAchievementBanner(value);
}

void GameCenterPlatform::ResetAllAchievements(Ref<BoolCallback> callback)
{
    GetStatics().s_OnAchievementsReset = callback;
    Native::ResetAllAchievements();
}

Ref<Leaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return TarnicNew<Leaderboard>();
}

Ref<Achievement> GameCenterPlatform::CreateAchievement()
{
    return TarnicNew<Achievement>();
}

// ---- GameCenterPlatform: the shell's answers ----------------------------------------------

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    PopulateLocalUser();
    Statics& s = GetStatics();
    if (s.s_OnAuthenticated.Get() != nullptr) {
        Ref<BoolCallback> callback = s.s_OnAuthenticated;
        s.s_OnAuthenticated = nullptr;
        callback->Invoke(result == 1);
    }
}

void GameCenterPlatform::PopulateLocalUser()
{
    // Made here too: an answer may come before any script read localUser.
    Ref<LocalUser> user = LocalUserOnDemand();
    user->SetAuthenticated(Native::Authenticated());
    user->SetUserName(Native::UserName());
    user->SetUserID(Native::UserID());
    user->SetUnderage(Native::Underage());
    user->SetImage(Native::UserImage());
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    Statics& s = GetStatics();
    if (s.s_DescriptionCache.Get() == nullptr || s.s_DescriptionCache->get_Length() != size)
        s.s_DescriptionCache = Array<Ref<AchievementDescription>>::New(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    GetStatics().s_DescriptionCache[number] = data.ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t number)
{
    Ref<Array<Ref<AchievementDescription>>> cache = GetStatics().s_DescriptionCache;
    if (number < 0 || number >= cache->get_Length()) {
        Log("Game Center: an achievement image arrived outside the description list; it is left out.");
        return;
    }
    cache[number]->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    Statics& s = GetStatics();
    if (s.s_OnDescriptionsLoaded.Get() == nullptr || s.s_DescriptionCache.Get() == nullptr)
        return;
    if (s.s_DescriptionCache->get_Length() == 0)
        Log("Game Center: no achievement descriptions.");
    s.s_OnDescriptionsLoaded->Invoke(s.s_DescriptionCache);
}

void GameCenterPlatform::ResetProfileArray(Ref<Array<Ref<UserProfile>>>& array, int32_t size)
{
    if (array.Get() == nullptr || array->get_Length() != size)
        array = Array<Ref<UserProfile>>::New(size);
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    ResetProfileArray(GetStatics().s_FriendCache, size);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    ResetProfileArray(GetStatics().s_UserCache, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    data.StoreInArray(GetStatics().s_FriendCache, number);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    data.StoreInArray(GetStatics().s_UserCache, number);
}

void GameCenterPlatform::SetFriendImage(Ref<Texture2D> texture, int32_t number)
{
    SafeSetUserImage(GetStatics().s_FriendCache, texture, number);
}

void GameCenterPlatform::SetUserImage(Ref<Texture2D> texture, int32_t number)
{
    SafeSetUserImage(GetStatics().s_UserCache, texture, number);
}

void GameCenterPlatform::SafeSetUserImage(Ref<Array<Ref<UserProfile>>>& array, Ref<Texture2D> texture, int32_t number)
{
    const int32_t length = array->get_Length();
    if (number < 0 || number >= length) {
        // No placeholder texture: nothing would use it.
        Log("Game Center: a player image arrived outside the player list.");
        Log("Game Center: the player image is left out.");
        return;
    }
    array[number]->SetImage(texture);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    Statics& s = GetStatics();
    if (s.s_FriendCache.Get() != nullptr)
        LocalUserOnDemand()->SetFriends(s.s_FriendCache);
    if (s.s_OnFriendsLoaded.Get() != nullptr)
        s.s_OnFriendsLoaded->Invoke(result == 1);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    Statics& s = GetStatics();
    if (s.s_OnUsersLoaded.Get() != nullptr)
        s.s_OnUsersLoaded->Invoke(s.s_UserCache);
}

void GameCenterPlatform::AchievementCallbackWrapper(Ref<Array<GcAchievementData>> result)
{
    Statics& s = GetStatics();
    if (s.s_OnAchievementsLoaded.Get() == nullptr)
        return;
    if (result->get_Length() == 0)
        Log("Game Center: no achievements.");
    Ref<Array<Ref<Achievement>>> achievements = Array<Ref<Achievement>>::New(result->get_Length());
    for (int32_t i = 0; i < result->get_Length(); ++i)
        achievements[i] = result[i].ToAchievement();
    s.s_OnAchievementsLoaded->Invoke(achievements);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<Array<GcScoreData>> result)
{
    Statics& s = GetStatics();
    if (s.s_OnScoresLoaded.Get() == nullptr)
        return;
    Ref<Array<Ref<Score>>> scores = Array<Ref<Score>>::New(result->get_Length());
    for (int32_t i = 0; i < result->get_Length(); ++i)
        scores[i] = result[i].ToScore();
    s.s_OnScoresLoaded->Invoke(scores);
}

void GameCenterPlatform::ProgressCallbackWrapper(int32_t success)
{
    if (Ref<BoolCallback> callback = GetStatics().s_OnProgressReported; callback.Get() != nullptr)
        callback->Invoke(success != 0);
}

void GameCenterPlatform::ScoreCallbackWrapper(int32_t success)
{
    if (Ref<BoolCallback> callback = GetStatics().s_OnScoreReported; callback.Get() != nullptr)
        callback->Invoke(success != 0);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t success)
{
    Statics& s = GetStatics();
    if (s.s_OnLeaderboardLoaded.Get() != nullptr)
        s.s_OnLeaderboardLoaded->Invoke(success != 0);
    // Loaders whose load has answered leave the list; disposing releases their holder.
    Ref<List<Ref<GcLeaderboard>>> loading = s.s_LoadingLeaderboards;
    for (int32_t i = loading->get_Count() - 1; i >= 0; --i) {
        Ref<GcLeaderboard> entry = loading->get_Item(i);
        if (!entry->Loading()) {
            entry->Dispose();
            loading->RemoveAt(i);
        }
    }
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    if (Ref<BoolCallback> callback = GetStatics().s_OnAchievementsReset; callback.Get() != nullptr)
        callback->Invoke(result != 0);
}

} // namespace VorlaEngine::SocialPlatforms::GameCenter

using namespace VorlaEngine::SocialPlatforms::GameCenter;

#define GC_NAMESPACE "VorlaEngine.SocialPlatforms.GameCenter"

TARNIC_DEFINE_DELEGATE(BoolCallback, GC_NAMESPACE, "BoolCallback")
TARNIC_DEFINE_DELEGATE(DescriptionsCallback, GC_NAMESPACE, "DescriptionsCallback")
TARNIC_DEFINE_DELEGATE(AchievementsCallback, GC_NAMESPACE, "AchievementsCallback")
TARNIC_DEFINE_DELEGATE(ScoresCallback, GC_NAMESPACE, "ScoresCallback")
TARNIC_DEFINE_DELEGATE(UsersCallback, GC_NAMESPACE, "UsersCallback")

TARNIC_DEFINE_CLASS(GcLeaderboard, GC_NAMESPACE, "GcLeaderboard", [](TarnicClassBuilder& b) {
    b.Field("m_NativeLeaderboard", &GcLeaderboard::m_NativeLeaderboard, kTarnicFieldNotSerialized);
    TARNIC_FIELD(b, GcLeaderboard, m_GenericLeaderboard);
    b.Finalizer();
    TARNIC_METHOD(b, GcLeaderboard, SetScores);
    TARNIC_METHOD(b, GcLeaderboard, SetLocalScore);
    TARNIC_METHOD(b, GcLeaderboard, SetMaxRange);
    TARNIC_METHOD(b, GcLeaderboard, SetTitle);
})

#define GC_STATIC(name) TARNIC_METHOD(b, GameCenterPlatform, name)
TARNIC_DEFINE_CLASS(GameCenterPlatform, GC_NAMESPACE, "GameCenterPlatform", [](TarnicClassBuilder& b) {
    typedef GameCenterPlatform::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, s_OnAuthenticated, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnFriendsLoaded, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnDescriptionsLoaded, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnAchievementsLoaded, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnProgressReported, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnScoreReported, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnScoresLoaded, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnLeaderboardLoaded, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnUsersLoaded, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_DescriptionCache, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_FriendCache, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_UserCache, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_OnAchievementsReset, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_LocalUser, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, s_LoadingLeaderboards, kTarnicFieldPrivate);
    b.StaticConstructor(&GameCenterPlatform::StaticConstructor);
    GC_STATIC(AuthenticateCallbackWrapper);
    GC_STATIC(PopulateLocalUser);
    GC_STATIC(ClearAchievementDescriptions);
    GC_STATIC(SetAchievementDescription);
    GC_STATIC(SetAchievementDescriptionImage);
    GC_STATIC(TriggerAchievementDescriptionCallback);
    GC_STATIC(ClearFriends);
    GC_STATIC(ClearUsers);
    GC_STATIC(SetFriends);
    GC_STATIC(SetUser);
    GC_STATIC(SetFriendImage);
    GC_STATIC(SetUserImage);
    GC_STATIC(TriggerFriendsCallbackWrapper);
    GC_STATIC(TriggerUsersCallbackWrapper);
    GC_STATIC(AchievementCallbackWrapper);
    GC_STATIC(ScoreLoaderCallbackWrapper);
    GC_STATIC(ProgressCallbackWrapper);
    GC_STATIC(ScoreCallbackWrapper);
    GC_STATIC(LeaderboardCallbackWrapper);
    GC_STATIC(TriggerResetAchievementCallback);
    GC_STATIC(SafeSetUserImage);
})
