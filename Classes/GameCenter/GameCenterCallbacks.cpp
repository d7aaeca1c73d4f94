// The callback queue, the invocation of GameCenterPlatform's static methods, the context and
// the user images.
#include <deque>
#include <string>

#include "Classes/GameCenter/GameCenter.h"
#include "Classes/GameCenter/GameCenterInternal.h"
#include "Platform/gamekit/GameServices.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/player/PlayerPause.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

namespace {

// The player loop's slot after the deferred events (slot 7).
constexpr int kDispatchSlot = 8;
constexpr int kTextureAwakeMode = 4;
constexpr int kUserImageSide = 76;

struct PendingCallback
{
    const char* name = nullptr; // null for a task
    int32_t value = kGameCenterNoArgument;
    std::function<void()> task;
};

// The queue and its lock, made at start and kept for the life of the process.
Mutex& QueueMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}
std::deque<PendingCallback>& Queue()
{
    static std::deque<PendingCallback>* queue = new std::deque<PendingCallback>();
    return *queue;
}

GameCenterContext* g_Context = nullptr;
bool g_ClassesOverridden = false;
GameCenterManagedClasses g_Classes;
void (*g_FocusSender)(bool) = &SendApplicationFocus;

void Append(PendingCallback entry)
{
    MutexAutoLock lock(QueueMutex());
    Queue().push_back(std::move(entry));
}

// The static method of that name with code, or null.
ScriptingMethodPtr FindPlatformMethod(const char* name)
{
    ScriptingMethodPtr method = ScriptingInvocation::ForClassMethod(GameCenterGetManagedClasses().platform, name);
    return ManagedMethodHasCode(method) ? method : nullptr;
}

void Deliver(const PendingCallback& entry)
{
    if (entry.name == nullptr)
        return;
    if (entry.value == kGameCenterNoArgument)
        GameCenterInvokeCallback(entry.name);
    else
        GameCenterInvokeCallback(entry.name, entry.value);
}

} // namespace

void GameCenterQueueCallback(const char* name, int32_t value)
{
    PendingCallback entry;
    entry.name = name;
    entry.value = value;
    Append(std::move(entry));
}

void GameCenterQueueCallback(const char* name)
{
    GameCenterQueueCallback(name, kGameCenterNoArgument);
}

void GameCenterRunOnMainThread(std::function<void()> task)
{
    if (CurrentThreadIsMainThread()) {
        task();
        return;
    }
    PendingCallback entry;
    entry.task = std::move(task);
    Append(std::move(entry));
}

void GameCenterDispatchPendingCallbacks()
{
    MutexAutoLock lock(QueueMutex());
    std::deque<PendingCallback>& queue = Queue();
    // Tasks first, each taken off before it runs (a task may post more behind it).
    while (!queue.empty() && queue.front().name == nullptr) {
        std::function<void()> task = std::move(queue.front().task);
        queue.pop_front();
        if (task)
            task();
    }
    if (queue.empty())
        return;
    const PendingCallback entry = queue.front();
    Deliver(entry);
    queue.pop_front();
}

void GameCenterInstallDispatchHook()
{
    GetPlayerLoopCallbacks().slots[kDispatchSlot] = &GameCenterDispatchPendingCallbacks;
}

int GameCenterPendingCount()
{
    MutexAutoLock lock(QueueMutex());
    return static_cast<int>(Queue().size());
}

void GameCenterInvokeCallback(const char* name)
{
    GameCenterRunOnMainThread([name] {
        if (ScriptingMethodPtr method = FindPlatformMethod(name)) {
            ScriptingInvocation invocation(method);
            invocation.CallIgnoringException();
        }
    });
}

void GameCenterInvokeCallback(const char* name, int32_t value)
{
    GameCenterRunOnMainThread([name, value] {
        if (ScriptingMethodPtr method = FindPlatformMethod(name)) {
            ScriptingInvocation invocation(method);
            invocation.m_Arguments.PushInt(value);
            invocation.CallIgnoringException();
        }
    });
}

void GameCenterInvokeCallback(const char* name, ScriptingArrayPtr array)
{
    // Arrays are made on the main thread by the caller.
    if (ScriptingMethodPtr method = FindPlatformMethod(name)) {
        ScriptingInvocation invocation(method);
        invocation.m_Arguments.PushArray(array);
        invocation.CallIgnoringException();
    }
}

void GameCenterInvokeCallback(const char* name, void* valueOrObject, bool isStruct, int32_t index)
{
    if (ScriptingMethodPtr method = FindPlatformMethod(name)) {
        ScriptingInvocation invocation(method);
        if (isStruct)
            invocation.m_Arguments.PushStruct(valueOrObject);
        else
            invocation.m_Arguments.PushObject(static_cast<ScriptingObjectPtr>(valueOrObject));
        invocation.m_Arguments.PushInt(index);
        invocation.CallIgnoringException();
    }
}

void GameCenterSetManagedClasses(const GameCenterManagedClasses* classes)
{
    g_ClassesOverridden = classes != nullptr;
    if (classes != nullptr)
        g_Classes = *classes;
}

const GameCenterManagedClasses& GameCenterGetManagedClasses()
{
    if (!g_ClassesOverridden) {
        const EngineScriptingClasses& table = GetEngineScriptingClasses();
        g_Classes.platform = table.Class(table.gameCenterPlatform);
        g_Classes.achievementData = table.Class(table.gcAchievementData);
        g_Classes.achievementDescriptionData = table.Class(table.gcAchievementDescriptionData);
        g_Classes.scoreData = table.Class(table.gcScoreData);
        g_Classes.userProfileData = table.Class(table.gcUserProfileData);
    }
    return g_Classes;
}

void GameCenterSetFocusSender(void (*sender)(bool focus))
{
    g_FocusSender = sender != nullptr ? sender : &SendApplicationFocus;
}

void GameCenterSendFocus(bool focus)
{
    g_FocusSender(focus);
}

GameCenterContext* GetGameCenterContext()
{
    if (g_Context == nullptr) {
        g_Context = new GameCenterContext();
        g_Context->gameKitAvailable = gamekit::GameServicesGet() != nullptr;
    }
    return g_Context;
}

ScriptingObjectPtr CreateBlankUserImage()
{
    Texture2D* texture = CreateTexture2DObject(kTextureAwakeMode, kMemLabelBaseObject);
    texture->InitTexture(kUserImageSide, kUserImageSide, kTexFormatARGB32, 0, 1, -1, 0);
    return GetManagedWrapper(texture);
}

ScriptingObjectPtr TextureFromPhotoResult(const gamekit::Image* photo, const char* error)
{
    // The kit has no photos: a photo that came would be decoded into a texture of its size.
    if (photo != nullptr && photo->width > 0 && photo->height > 0 && error == nullptr) {
        Texture2D* texture = CreateTexture2DObject(kTextureAwakeMode, kMemLabelBaseObject);
        texture->InitTexture(photo->width, photo->height, kTexFormatARGB32, 0, 1, -1, 0);
        return GetManagedWrapper(texture);
    }
    return CreateBlankUserImage();
}

ScriptingStringPtr GameCenterString(const std::string& text)
{
    return ManagedStringFromUtf8Bytes(text.data(), text.size());
}

std::vector<std::string> GameCenterStringArray(ScriptingArrayPtr array)
{
    std::vector<std::string> strings;
    const int32_t count = ManagedArrayLength(array);
    for (int32_t i = 0; i < count; ++i) {
        ScriptingObjectPtr element = ManagedArrayGetReference(array, i);
        strings.push_back(ManagedStringToUtf8(reinterpret_cast<ScriptingStringPtr>(element)).c_str());
    }
    return strings;
}

void GameCenterResetForTests()
{
    {
        MutexAutoLock lock(QueueMutex());
        Queue().clear();
    }
    if (g_Context != nullptr && g_Context->localUserImage != 0)
        ManagedHandleFree(g_Context->localUserImage);
    delete g_Context;
    g_Context = nullptr;
    GameCenterResetAchievementsState();
    GameCenterResetPlayersState();
}
