// Game.GameManager: the root manager. Created once by the boot behaviour, it makes every
// framework service in a fixed order, owns them and drives them each frame; it keeps the
// frame's two frame times, the touch state in virtual-screen units and the application
// pause handling. Everything else reaches it through the static facade below, which reads
// the singleton and forwards to one service (before Initialize it raises the
// null-reference error).
#pragma once

#include <cstdint>

#include "Game/framework/save/FileStore.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace System::Collections {
class IEnumerator;
}
namespace VorlaEngine {
class Font;
class Transform;
} // namespace VorlaEngine

namespace Game {

class GameMain;
class ISceneRoot;
class SaveData;
class SceneLoader;
class SoundService;
class StateMachine;
class StatusBar;

// Bits of the touch flags word.
enum TouchFlags : int32_t
{
    kTouchDown = 1,
    kTouchBegan = 2,
    kTouchReleased = 4,
    kTouchMulti = 16,
};

class GameManager final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GameManager, System::Object)

    // The system language code: 10 until the boot reads the device's language.
    static constexpr int32_t kLanguageUnread = 10;
    static constexpr int32_t kLanguageJapanese = 22;
    // Logged once Initialize has made every service.
    static constexpr const char* kStartedMessage = "GameManager: started";
    static constexpr const char* kStatusBarPrefab = "UI/StatusBar";
    static constexpr int32_t kLoadingScene = 3;
    // The fixed step's frame time (1/60 s as the game stores it).
    static constexpr float kFixedFrameTime = kTick;
    static constexpr float kVirtualWidth = 640.0f;
    static constexpr float kVirtualHeight = 1136.0f;

    // The application pause and resume events' handler type.
    class PauseHandler : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(PauseHandler, void())
    };

    struct Statics
    {
        Ref<GameManager> instance;
        int32_t SystemLanguage;
        int32_t StartMillisecond;
        Ref<FileStore::Callback> SaveLoadedHandler;
        Ref<PauseHandler> ApplicationPaused;
        Ref<PauseHandler> ApplicationResumed;
        Ref<SaveData> saveData;
        Ref<VorlaEngine::Font> japaneseFont;
        Ref<VorlaEngine::Font> nonJapaneseFont;
        // A record read on a pool thread, applied at the start of the next frame (guarded
        // by the load lock of GameManager.cpp).
        Ref<System::Object> pendingSave;
        bool hasPendingSave;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    GameManager();

    void Initialize(Ref<GameMain> boot, Ref<VorlaEngine::Font> japaneseFont, Ref<VorlaEngine::Font> nonJapaneseFont);
    void UpdateFrame();
    void LateUpdateFrame();
    void OnApplicationPause();
    void OnApplicationResume();
    void Shutdown();
    void Terminate();
    // Code 10: the request's object becomes the save data (on the main thread at once, from
    // a pool thread at the start of the next frame); anything else keeps the current one.
    static void OnSaveDataLoaded(int32_t code, FileStore::Request request);
    // A background read waits to be applied (read under the load lock).
    static bool HasPendingSave();
    // Combine or remove; a handler of another delegate type raises the invalid-cast error.
    static void add_ApplicationPaused(Ref<System::Delegate> handler);
    static void remove_ApplicationPaused(Ref<System::Delegate> handler);
    static void add_ApplicationResumed(Ref<System::Delegate> handler);
    static void remove_ApplicationResumed(Ref<System::Delegate> handler);

    // The facade. State machine.
    static void ChangeState(int32_t index, float duration, float r, float g, float b, float a);
    static void ChangeStateB(int32_t index, float duration, float r, float g, float b, float a);
    static void ChangeStateC(int32_t index, float value);
    static bool GetStateResult();
    static bool IsStateIdle();
    static bool HasState();
    // Scenes and the status bar.
    static void LoadScene(int32_t index);
    static void LoadSceneAdditive(int32_t index);
    static void UnloadScene(int32_t index);
    static int32_t GetSceneIndex();
    static int32_t GetPreviousSceneIndex();
    static Ref<ISceneRoot> GetSceneRoot();
    static void SetStatusBarLayer(int32_t layerId);
    static void SetStatusBarParent(Ref<VorlaEngine::Transform> parent);
    // Time.
    static void Pause(bool withSound);
    static void Resume();
    static bool IsPaused();
    static void ResetTimeScale();
    static void SetSlowMotion(Ref<TimeController::Callback> onComplete, float scale, float holdTime,
                              float recoveryTime);
    // The recovery time after slow motion (one under way keeps its progress).
    static void SetSlowRecovery(float seconds);
    // Gives every renderer under the game's UI root (the status bar's object, kept across
    // scenes), inactive ones included, the sorting layer.
    static void SetUiSortingLayer(int32_t sortingLayerId);
    static void SetBaseTimeScale(float scale);
    static void FreezeTime(Ref<TimeController::Callback> onComplete, float seconds);
    static float GetBaseTimeScale();
    static float GetSlowMotionScale();
    static void SetFixedStep(bool on);
    static bool IsFixedStep();
    // Save data and files.
    static Ref<SaveData> GetSaveData();
    static void SetSaveData(Ref<SaveData> saveData);
    static void Save();
    static void SaveAsync();
    static void LoadSaveData();
    static void LoadSaveDataAsync();
    static void SaveBytes(Ref<Array<uint8_t>> data, Ref<System::String> path, bool background);
    static void LoadBytes(Ref<System::String> path, Ref<FileStore::Callback> callback, bool background);
    static void DeleteFile(Ref<System::String> path);
    static bool IsFileStoreBusy();
    // Sound.
    static bool LoadCueSheet(int32_t slot);
    static bool ReleaseCueSheet(int32_t slot);
    static bool IsCueSheetLoaded(int32_t slot);
    static bool PlaySound(int32_t slot, int32_t cueId);
    static bool PlaySoundOnChannel(int32_t slot, int32_t cueId, int32_t channel);
    static bool PlayBgm(int32_t slot, int32_t cueId);
    static bool PlayVoice(int32_t slot, int32_t cueId, int32_t channel);
    static bool StopSe(int32_t channel);
    static bool StopVoice(int32_t channel);
    static bool FadeOutVoice(float seconds);
    static bool FadeOutBgm(float seconds);
    static bool IsSePlaying(int32_t channel);
    static bool IsVoicePlaying(int32_t channel);
    static bool IsBgmPlaying();
    static void ApplySoundSettings();
    // Touch.
    static int32_t GetTouchFlags();
    static bool IsTouching();
    static bool IsTouchBegan();
    static bool IsTouchReleased();
    static bool TryGetTouchPosition(VorlaEngine::Vector3& position);
    static bool IsTouchWithin(float x, float y, float radius);
    static bool IsTouchInRect(VorlaEngine::Rect rect, bool allowInverse);
    // Fonts and the screen.
    static Ref<VorlaEngine::Font> GetJapaneseFont();
    static void SetJapaneseFont(Ref<VorlaEngine::Font> font);
    static Ref<VorlaEngine::Font> GetNonJapaneseFont();
    static void SetNonJapaneseFont(Ref<VorlaEngine::Font> font);
    // Caps the rendering height (nothing when the screen is not taller), keeping the aspect.
    static void SetResolutionHeight(int32_t height);

    // Seconds of real time the screenshot share waits for its capture.
    static constexpr float kShareCaptureTimeout = 5.0f;
    // A coroutine for the engine's runner: deletes the old screenshot, captures the screen
    // and shares the picture with the text (Game/framework/device/ShareScreenshot.cpp).
    static Ref<System::Collections::IEnumerator> ShareScreenshot(Ref<System::String> text);

    // The singleton; raises the null-reference error before Initialize.
    static GameManager& Instance();

    Ref<FileStore> m_FileStore;
    Ref<SoundService> m_Sound;
    Ref<StateMachine> m_States;
    Ref<TimeController> m_Time;
    Ref<SceneLoader> m_Scenes;
    bool m_FixedStep;
    Ref<StatusBar> m_StatusBar;
    float m_ScaledFrameTime;
    float m_FrameTime;
    int32_t m_TouchFlags;
    VorlaEngine::Vector3 m_TouchPosition;
    bool m_Ready;

    // The touch step for n fingers and the previous flags (bits as in TouchFlags).
    static int32_t NextTouchFlags(int32_t previous, int32_t touchCount);
    // Pixels to virtual-screen units on a w x h screen: 640 / w when narrower than 9:16,
    // else 1136 / h.
    static float TouchScale(float width, float height);

private:
    static void ApplyPendingSave();
};

} // namespace Game
