// Game.InGame.ShotEmitter and Game.InGame.SpriteFlash: one gun of the player's craft and its
// muzzle flash. While the trigger is held the gun fires player bullets (the hub's bullet
// pool, sub-kind 1) at a rapid-fire interval counted in 0.016667 s frames, optionally in
// bursts with a pause after each, plays its shot sound with a cool-down and restarts the
// flash. The rapid-fire timer does not carry its remainder, and a timer counts as run out only
// once it is more than 0.00001 s past zero: a wait of 2 frames fires every third frame, both at
// frames of 1/60 s and at the game's fixed step of 0.016667 s. A full pool skips the shot
// (burst, sound and flash unchanged).
//
// Setup with an owner that is no craft, or a gun without a flash child, is logged once: no
// owner, and the gun never fires; no flash, and it fires without one. The flash object is
// detached from the gun and outlives scene loads. Main thread only; nothing allocates per
// frame.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class Player;

class SpriteFlash final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SpriteFlash, VorlaEngine::ScriptBehaviour)

    static constexpr float kMinimumStep = 1e-5f;

    void Init();
    // Shows frame 0; ignored without frames or while a flash plays.
    void Restart();
    void Tick(float dt);
    void RequestStop() { m_StopRequested = true; }
    bool get_IsPlaying() { return m_Playing; }
    Ref<VorlaEngine::SpriteRenderer> get_Renderer() { return m_Renderer; }

    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Frames;
    bool m_Playing;
    bool m_StopRequested;
    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    int32_t m_FrameCount;
    int32_t m_FrameIndex;
    float m_FrameTimer;
    float m_FrameDuration;
};

class ShotEmitter final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ShotEmitter, VorlaEngine::ScriptBehaviour)
    ShotEmitter();

    static constexpr float kFrame = 0.016667f;
    static constexpr float kSoundCooldown = 0.066668f;
    // How far past zero a timer must go to run out (the game's time-stands-still threshold).
    static constexpr float kSettle = 1e-5f;
    static constexpr int32_t kPlayerBulletKind = 1;

    struct Statics
    {
        Ref<Array<int32_t>> bulletRows; // [craft sub-kind * 3 + shotKind]
        Ref<Array<int32_t>> shotSounds; // by soundKind; negative: silent
        VorlaEngine::Vector3 flashOffsetBase;
        VorlaEngine::Vector3 baseDirection;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    void Setup(Ref<System::Object> owner);
    void Release();
    void Show();
    void Hide();
    int32_t get_SortingOrder();
    void set_SortingOrder(int32_t order);
    bool get_IsFiring() { return m_Firing; }
    void SetBurstSuspended(bool suspended) { m_BurstSuspended = suspended; }
    void Trigger(float dt);
    void Stop();
    // The per-frame step, every frame for every gun.
    void Fire(float dt);

    int32_t m_RapidFireWaitFrames;
    int32_t m_BurstWaitFrames;
    int32_t m_BurstCount;
    float m_BulletSpeed;
    int32_t m_ShotKind;
    int32_t m_SoundKind;
    Ref<Array<float>> m_FireAngles;
    VorlaEngine::Vector3 m_Position;
    Ref<Player> m_Owner;
    Ref<VorlaEngine::Transform> m_Transform;
    float m_RapidInterval;
    float m_ShotTimer;
    float m_BurstWait;
    float m_BurstTimer;
    int32_t m_ShotsInBurst;
    bool m_BurstSuspended;
    bool m_Firing;
    VorlaEngine::Vector3 m_FireDirection;
    int32_t m_AngleIndex;
    Ref<SpriteFlash> m_Flash;
    Ref<VorlaEngine::GameObject> m_FlashObject;
    Ref<VorlaEngine::Transform> m_FlashTransform;
    Ref<VorlaEngine::SpriteRenderer> m_FlashRenderer;
    VorlaEngine::Vector3 m_FlashOffset;
    int32_t m_BulletRow;
    float m_SoundCooldownTimer;
    float m_SoundCooldown;
    int32_t m_Shots; // bullets started, for the gun mounts' and tests' eyes

private:
    void FireOne();
};

} // namespace Game::InGame
