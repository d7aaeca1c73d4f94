// Game.InGame.InGameSystem: the hub of play. Its static face holds the fourteen service
// slots every in-game class reaches its services through (the slot numbers in the
// comments are how the other classes name them) and makes, drives and releases them; its
// component face is the in-game scene's root, whose entry runs the five-step set-up of
// the stage the save names and whose destruction tears the per-stage services down.
//
// Slots 0, 1, 2, 4, 5 and 7-11 live from Initialize (boot) to Shutdown; slots 3, 6, 12
// and 13 only while the in-game scene is loaded (null between visits). Main thread only.
// Slots only; include what you call.
#pragma once

#include <cstdint>

#include "Game/framework/scenes/ISceneRoot.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {
class Actor;
template <class T> class ObjectPool;
} // namespace Game

namespace Game::InGame {

class BulletPool;
class CollisionSystem;
class DialoguePlayer;
class DialogueScript;
class DisplayPool;
class EffectPool;
class EnemyPool;
class InGameControl;
class InGameHud;
class InGameSettings;
class ItemPool;
class PlayerManager;
class ScoreCounter;
class StageEnvironment;

class InGameSystem final : public VorlaEngine::ScriptBehaviour, public virtual Game::ISceneRoot
{
    TARNIC_CLASS_WITH_CTORS(InGameSystem, VorlaEngine::ScriptBehaviour)

    // Resource names of the settings asset and of the five pools' prefab lists.
    static constexpr const char* kSettingsResource = "InGame/Settings";
    static constexpr const char* kEnemyPoolResource = "InGame/EnemyPool";
    static constexpr const char* kProjectilePoolResource = "InGame/ProjectilePool";
    static constexpr const char* kItemPoolResource = "InGame/ItemPool";
    static constexpr const char* kEffectPoolResource = "InGame/EffectPool";
    static constexpr const char* kDisplayPoolResource = "InGame/DisplayPool";
    // Object kinds the pools stamp on their ids.
    static constexpr int32_t kEnemyKind = 4;
    static constexpr int32_t kProjectileKind = 1;
    static constexpr int32_t kItemKind = 5;
    static constexpr int32_t kEffectKind = 2;
    static constexpr int32_t kDisplayKind = 6;
    // Frames the set-up's last step waits before the stage begins.
    static constexpr int32_t kStartDelayFrames = 30;
    static constexpr float kInGameOvershoot = 1.3f;
    static constexpr float kDefaultOvershoot = 1.70158f;
    static constexpr int32_t kSetupUploadSlice = 33;
    static constexpr int32_t kPlayUploadSlice = 1;
    // The controller's playing state, the only one in which voices play.
    static constexpr int32_t kPlayingState = 2;

    // Declared in slot order, with the intro-voice flag after slot 0.
    struct Statics
    {
        bool initialized;                       // slot 0
        bool introVoiceArmed;                   // read and set by the stage intro banner only
        Ref<InGameControl> control;             // slot 1
        Ref<InGameSettings> settings;           // slot 2: never cleared
        Ref<ScoreCounter> score;                // slot 3
        Ref<CollisionSystem> collisionSystem;   // slot 4
        Ref<PlayerManager> playerManager;       // slot 5
        Ref<StageEnvironment> stageEnvironment; // slot 6
        Ref<EnemyPool> enemyPool;               // slot 7: kind 4, every pooled enemy
        Ref<BulletPool> projectilePool;         // slot 8: kind 1, every bullet and shot
        Ref<ItemPool> itemPool;                 // slot 9
        Ref<EffectPool> effectPool;             // slot 10
        Ref<DisplayPool> displayPool;           // slot 11: its row 6 polls touches while time stands still
        Ref<InGameHud> hud;                     // slot 12
        Ref<DialoguePlayer> dialogue;           // slot 13
    };
    static Statics& GetStatics();

    InGameSystem();

    // Boot: makes the process-lifetime services once; a second call does nothing.
    static void Initialize();
    // Releases them; nothing when not initialised.
    static void Shutdown();
    static bool IsInitialized();
    // One in-game frame of every service: play time dt, real time realDt.
    static void UpdateWorld(float dt, float realDt);
    // Plays a voice cue of sheet 0 only while the stage is in play; false when declined.
    static bool PlayVoice(int32_t cue, int32_t channel);
    // The menu, just before it loads play: the controller (re)makes the play view's render
    // texture at the stored quality's size. Nothing before Initialize.
    static void SetupRenderTexture();
    static void OnApplicationPaused();
    static void OnApplicationResumed();

    // The scene root: Enter runs Setup; Update drives the controller.
    Ref<System::Collections::IEnumerator> Enter() override;
    void Update(float deltaTime, float unscaledDeltaTime) override;
    void LateUpdate(float deltaTime, float unscaledDeltaTime) override;
    void Leave() override;
    TarnicCoroutine Setup();
    void OnDestroy();

    // Per stage (entry = stage - 1), handed to the dialogue player: mode 0 and mode 1 scripts.
    Ref<Array<Ref<DialogueScript>>> m_DialoguesMode0;
    Ref<Array<Ref<DialogueScript>>> m_DialoguesMode1;
    // The set-up sequence: its step (-1 when finished), frame counter and the stage scene.
    int32_t m_SetupStep;
    int32_t m_FrameCounter;
    int32_t m_SceneIndex;
    // The stage (1-5) the set-up started; OnDestroy destroys its enemy entries.
    int32_t m_Stage;
    bool m_HandlersRegistered;
};

} // namespace Game::InGame
