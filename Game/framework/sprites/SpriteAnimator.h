// Game.SpriteAnimator: plays flip-book clips on a craft's sprite renderer and, while
// steering is on, picks the clip from the craft's sideways movement: level flight (clip 0),
// banking toward negative or positive x (2, 3), holding the bank (4, 5), and the roll clip
// (1), whose frames SetRollAngle also picks by angle.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {

// One clip: frame duration in ticks of 1/60 s and the number of frames played.
struct ANIM_PARAM
{
    TARNIC_STRUCT(ANIM_PARAM)
    bool loop;
    int32_t interval;
    int32_t frameCount;
    Ref<Array<Ref<VorlaEngine::Sprite>>> sprites;
};

class SpriteAnimator : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteAnimator, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kClipCount = 6;
    static constexpr int32_t kLevel = 0;
    static constexpr int32_t kRoll = 1;
    static constexpr int32_t kBankLeft = 2;
    static constexpr int32_t kBankRight = 3;
    static constexpr int32_t kHoldLeft = 4;
    static constexpr int32_t kHoldRight = 5;

    SpriteAnimator();

    void Reset();
    void Play();
    void Stop();
    void PlayClip(int32_t clip, bool fromEnd);
    // Movement is the craft's displacement this frame (only x counts). Called by the owner,
    // not as the engine's frame message.
    bool Update(VorlaEngine::Vector3 movement, float dt);
    void SetHoldFrames(int32_t frames);
    void SetRollAngle(float angle);
    void PlayRollClip();
    void SetFrame(int32_t index);

    Ref<VorlaEngine::SpriteRenderer> GetRenderer() const { return m_Renderer; }
    int32_t GetClipCount() { return m_Clips->GetLength(); }
    int32_t GetFrame() const { return m_Frame; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    bool IsPlaying() const { return m_Playing; }
    int32_t GetFrameInterval() { return m_Clips[m_Clip].interval; }
    bool IsReverse() const { return m_Reverse; }
    Ref<VorlaEngine::Sprite> GetSprite();
    int32_t GetClip() const { return m_Clip; }
    Ref<Array<Ref<VorlaEngine::Sprite>>> GetClipSprites(int32_t index) { return m_Clips[index].sprites; }

    bool m_Playing;
    bool m_ClipRunning;
    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    int32_t m_Frame;
    float m_FrameTimer;
    float m_FrameDuration;
    int32_t m_FrameCount;
    int32_t m_Clip;
    bool m_Reverse;
    float m_HoldTime;
    float m_HoldCountdown;
    bool m_Steering;
    Ref<Array<ANIM_PARAM>> m_Clips;

private:
    // Frame duration, the first frame's longer timer and the frame count of the clip.
    void TakeTiming(int32_t clip);
    void ShowFrame();
    void Steer(float x, float dt);
    // A bank clip (2 or 3): `toward` is movement on its side, `away` on the other.
    void SteerBank(bool toward, bool away, int32_t holdClip, float dt);
    // A hold clip (4 or 5) banking out through `bankClip`.
    void SteerHold(bool toward, int32_t bankClip, float dt);
};

} // namespace Game
