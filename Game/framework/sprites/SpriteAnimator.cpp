#include "Game/framework/sprites/SpriteAnimator.h"

#include <cmath>

#include "Game/framework/data/SerializableAttribute.h"
#include "Game/framework/sprites/StillTime.h"
#include "Game/framework/time/FixedStep.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using VorlaEngine::Sprite;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

namespace {
const float kSideways = 0.05f;
} // namespace

SpriteAnimator::SpriteAnimator()
{
    m_Steering = true;
    m_Clips = Array<ANIM_PARAM>::New(kClipCount);
}

void SpriteAnimator::TakeTiming(int32_t clip)
{
    const ANIM_PARAM& param = m_Clips[clip];
    m_FrameDuration = static_cast<float>(param.interval) * kTick;
    m_FrameTimer = m_FrameDuration + kTick;
    m_FrameCount = param.frameCount;
}

void SpriteAnimator::ShowFrame()
{
    m_Renderer->set_sprite(m_Clips[m_Clip].sprites[m_Frame]);
}

void SpriteAnimator::Reset()
{
    m_Clip = kLevel;
    TakeTiming(kLevel);
    m_Frame = 0;
    m_HoldTime = 0;
    m_HoldCountdown = 0;
    m_Renderer = GetComponent<SpriteRenderer>();
}

void SpriteAnimator::Play()
{
    m_Playing = true;
    m_Steering = true;
    PlayClip(kLevel, false);
}

void SpriteAnimator::Stop()
{
    m_Playing = false;
    m_ClipRunning = false;
    m_FrameTimer = 0;
}

void SpriteAnimator::PlayClip(int32_t clip, bool fromEnd)
{
    m_ClipRunning = true;
    m_Reverse = fromEnd;
    m_Clip = clip;
    TakeTiming(clip);
    m_Frame = fromEnd ? m_FrameCount - 1 : 0;
    m_HoldCountdown = m_HoldTime;
    ShowFrame();
}

void SpriteAnimator::PlayRollClip()
{
    m_Clip = kRoll;
    m_Reverse = false;
    TakeTiming(kRoll);
    m_Frame = 0;
    ShowFrame();
}

bool SpriteAnimator::Update(Vector3 movement, float dt)
{
    if (!m_Playing)
        return false;
    m_FrameTimer -= dt;
    if (m_FrameTimer > kStill)
        return true;
    m_FrameTimer = m_FrameDuration;
    if (m_Steering)
        Steer(movement.x, dt);
    if (m_FrameCount < 2)
        return true;
    m_Frame += m_Reverse ? -1 : 1;
    if (m_Frame >= m_FrameCount || m_Frame < 0) {
        if (m_Clips[m_Clip].loop) {
            m_Frame = m_Reverse ? m_FrameCount - 1 : 0;
        } else {
            m_ClipRunning = false;
            m_Frame = m_Reverse ? 0 : m_FrameCount - 1;
            if (m_Clip == kRoll)
                PlayClip(kLevel, false);
        }
    }
    ShowFrame();
    return true;
}

void SpriteAnimator::Steer(float x, float dt)
{
    const bool left = x <= -kSideways;
    const bool right = x >= kSideways;
    switch (m_Clip) {
    case kLevel:
        if (left)
            PlayClip(kBankLeft, false);
        else if (right)
            PlayClip(kBankRight, false);
        break;
    case kBankLeft:
        SteerBank(left, right, kHoldLeft, dt);
        break;
    case kBankRight:
        SteerBank(right, left, kHoldRight, dt);
        break;
    case kHoldLeft:
        SteerHold(left, kBankLeft, dt);
        break;
    case kHoldRight:
        SteerHold(right, kBankRight, dt);
        break;
    default:
        break;
    }
}

void SpriteAnimator::SteerBank(bool toward, bool away, int32_t holdClip, float dt)
{
    if (!m_ClipRunning) {
        // After banking in, hold; after banking back out, level flight.
        PlayClip(m_Reverse ? kLevel : holdClip, false);
        return;
    }
    if (m_Reverse) {
        if (toward) {
            m_Reverse = false;
            m_HoldCountdown = m_HoldTime;
        }
        return;
    }
    if (toward)
        return;
    m_HoldCountdown = away ? 0 - dt : m_HoldCountdown - dt;
    if (m_HoldCountdown <= 0)
        m_Reverse = true;
}

void SpriteAnimator::SteerHold(bool toward, int32_t bankClip, float dt)
{
    if (toward) {
        m_HoldCountdown = m_HoldTime;
        return;
    }
    m_HoldCountdown -= dt;
    if (m_HoldCountdown <= 0)
        PlayClip(bankClip, true);
}

void SpriteAnimator::SetHoldFrames(int32_t frames)
{
    m_HoldTime = static_cast<float>(frames) * kTick;
}

void SpriteAnimator::SetRollAngle(float angle)
{
    const float a = std::fmod(angle, 360.0f);
    if (a == 0) {
        if (!m_Steering) {
            PlayClip(kLevel, false);
            m_Steering = true;
        }
        return;
    }
    m_Clip = kRoll;
    m_Frame = static_cast<int32_t>(a / (360.0f / static_cast<float>(m_Clips[kRoll].frameCount))) - 1;
    m_Steering = false;
    if (m_Frame >= 0)
        ShowFrame();
}

void SpriteAnimator::SetFrame(int32_t index)
{
    m_Frame = index;
    ShowFrame();
}

Ref<Sprite> SpriteAnimator::GetSprite()
{
    return m_Renderer->get_sprite();
}

} // namespace Game

using Game::ANIM_PARAM;
using Game::SpriteAnimator;

TARNIC_DEFINE_STRUCT(Game::ANIM_PARAM, "Game", "ANIM_PARAM", [](TarnicClassBuilder& b) {
    // Prefab data: sprite bodies author their clips.
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    TARNIC_STRUCT_FIELD(b, ANIM_PARAM, loop);
    TARNIC_STRUCT_FIELD(b, ANIM_PARAM, interval);
    TARNIC_STRUCT_FIELD(b, ANIM_PARAM, frameCount);
    TARNIC_STRUCT_FIELD(b, ANIM_PARAM, sprites);
})
TARNIC_DEFINE_CLASS(Game::SpriteAnimator, "Game", "SpriteAnimator", [](TarnicClassBuilder& b) {
    b.Field("playing", &SpriteAnimator::m_Playing);
    b.Field("clipRunning", &SpriteAnimator::m_ClipRunning);
    b.Field("renderer", &SpriteAnimator::m_Renderer);
    b.Field("frame", &SpriteAnimator::m_Frame);
    b.Field("frameTimer", &SpriteAnimator::m_FrameTimer);
    b.Field("frameDuration", &SpriteAnimator::m_FrameDuration);
    b.Field("frameCount", &SpriteAnimator::m_FrameCount);
    b.Field("clip", &SpriteAnimator::m_Clip);
    b.Field("reverse", &SpriteAnimator::m_Reverse);
    b.Field("holdTime", &SpriteAnimator::m_HoldTime);
    b.Field("holdCountdown", &SpriteAnimator::m_HoldCountdown);
    b.Field("steering", &SpriteAnimator::m_Steering);
    b.Field("clips", &SpriteAnimator::m_Clips);
    TarnicAddConstructor<SpriteAnimator>(b);
    TARNIC_METHOD(b, SpriteAnimator, Reset);
    TARNIC_METHOD(b, SpriteAnimator, Play);
    TARNIC_METHOD(b, SpriteAnimator, Stop);
    TARNIC_METHOD(b, SpriteAnimator, PlayClip);
    TARNIC_METHOD(b, SpriteAnimator, SetHoldFrames);
    TARNIC_METHOD(b, SpriteAnimator, SetRollAngle);
    TARNIC_METHOD(b, SpriteAnimator, PlayRollClip);
    TARNIC_METHOD(b, SpriteAnimator, SetFrame);
})
