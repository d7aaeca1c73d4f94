#include "Game/InGame/player/ShotEmitter.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ProjectileStart.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

// ---- SpriteFlash ----

void SpriteFlash::Init()
{
    m_Renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    if (m_Renderer)
        m_Renderer->set_enabled(false);
    m_FrameCount = m_Frames ? m_Frames->GetLength() : 0;
}

void SpriteFlash::Restart()
{
    if (m_FrameCount < 1 || m_Playing)
        return;
    m_Playing = true;
    m_FrameIndex = 0;
    m_FrameTimer = m_FrameDuration;
    if (m_Renderer) {
        m_Renderer->set_sprite(m_Frames[0]);
        m_Renderer->set_enabled(true);
    }
}

void SpriteFlash::Tick(float dt)
{
    if (!m_Playing)
        return;
    if (m_StopRequested) {
        m_Playing = false;
        if (m_Renderer)
            m_Renderer->set_enabled(false);
        m_StopRequested = false;
    }
    m_FrameTimer -= dt;
    if (m_FrameTimer > kMinimumStep)
        return;
    if (dt > kMinimumStep)
        ++m_FrameIndex;
    if (m_FrameIndex >= m_FrameCount) {
        m_FrameIndex = m_FrameCount - 1;
        if (m_Renderer)
            m_Renderer->set_enabled(false);
        m_Playing = false;
    }
    if (m_Renderer && m_FrameIndex >= 0)
        m_Renderer->set_sprite(m_Frames[m_FrameIndex]);
    m_FrameTimer = m_FrameDuration;
}

// ---- ShotEmitter ----

ShotEmitter::Statics& ShotEmitter::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ShotEmitter::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    // Craft sub-kind 0: rows 26, 27, 28; sub-kind 1: 29, 27, 28.
    static constexpr int32_t kRows[6] = {26, 27, 28, 29, 27, 28};
    s.bulletRows = Array<int32_t>::New(6);
    for (int32_t i = 0; i < 6; ++i)
        s.bulletRows[i] = kRows[i];
    // Sheet 0 effects; the last kind is silent.
    static constexpr int32_t kSounds[5] = {92, 93, 94, 95, -1};
    s.shotSounds = Array<int32_t>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        s.shotSounds[i] = kSounds[i];
    s.flashOffsetBase = Vector3(0, 10, 0);
    s.baseDirection = Vector3(0, 1, 0);
}

ShotEmitter::ShotEmitter()
{
    m_RapidFireWaitFrames = 2;
    m_BurstWaitFrames = 2;
    m_BurstCount = 4;
    m_BulletSpeed = 2000;
    m_FireDirection = Vector3(0, 1, 0);
    m_BulletRow = 26;
    m_SoundCooldown = kSoundCooldown;
}

void ShotEmitter::Setup(Ref<System::Object> owner)
{
    Statics& s = GetStatics();
    m_Owner = TarnicIsInst<Player>(owner.Get());
    m_Transform = get_transform();
    m_FireDirection = m_Transform->get_localRotation() * s.baseDirection;
    if (m_Owner) {
        const int32_t subKind = m_Owner->m_Id.GetSubKind() == 1 ? 1 : 0;
        const int32_t kind = m_ShotKind >= 0 && m_ShotKind < 3 ? m_ShotKind : 0;
        m_BulletRow = s.bulletRows[subKind * 3 + kind];
    } else {
        VorlaEngine::Debug::LogError(
            tarnic_string_new("ShotEmitter: the gun's owner is not the craft; it will not fire"), get_gameObject());
    }
    m_Flash = GetComponentInChildren<SpriteFlash>(true);
    if (m_Flash) {
        const Quaternion rotation = Quaternion::AngleAxis(m_Transform->get_localEulerAngles().z, Vector3(0, 0, 1));
        m_Flash->Init();
        m_FlashRenderer = m_Flash->m_Renderer;
        m_FlashObject = m_Flash->get_gameObject();
        m_FlashObject->SetActive(false);
        m_FlashTransform = m_Flash->get_transform();
        m_FlashTransform->SetParent(nullptr, false);
        m_FlashTransform->set_localRotation(rotation);
        m_FlashOffset = rotation * s.flashOffsetBase;
        VorlaEngine::Object::DontDestroyOnLoad(m_FlashObject);
    } else {
        VorlaEngine::Debug::LogWarning(
            tarnic_string_new("ShotEmitter: the gun has no muzzle flash; it fires without one"), get_gameObject());
    }
    m_RapidInterval = m_RapidFireWaitFrames * kFrame;
    m_BurstWait = m_BurstWaitFrames * kFrame;
    m_SoundCooldown = kSoundCooldown;
}

void ShotEmitter::Release()
{
    m_Owner = nullptr;
    m_Transform = nullptr;
    m_Flash = nullptr;
    if (m_FlashTransform)
        m_FlashTransform->SetParent(nullptr, false);
    m_FlashTransform = nullptr;
    m_FlashRenderer = nullptr;
}

void ShotEmitter::Show()
{
    if (m_FlashObject)
        m_FlashObject->SetActive(true);
}

void ShotEmitter::Hide()
{
    if (m_FlashObject)
        m_FlashObject->SetActive(false);
}

int32_t ShotEmitter::get_SortingOrder()
{
    return m_FlashRenderer ? m_FlashRenderer->get_sortingOrder() : 0;
}

void ShotEmitter::set_SortingOrder(int32_t order)
{
    if (m_FlashRenderer)
        m_FlashRenderer->set_sortingOrder(order);
}

void ShotEmitter::Trigger(float dt)
{
    if (m_Firing)
        return;
    m_Firing = true;
    m_ShotTimer = kFrame - dt;
}

void ShotEmitter::Stop()
{
    if (!m_Firing)
        return;
    m_Firing = false;
    if (m_Flash)
        m_Flash->RequestStop();
    m_ShotTimer = 0;
    m_BurstTimer = 0;
    m_ShotsInBurst = 0;
    m_SoundCooldownTimer = 0;
}

void ShotEmitter::Fire(float dt)
{
    if (m_Transform)
        m_Position = m_Transform->get_position();
    if (m_Flash)
        m_Flash->Tick(dt);
    if (!m_Firing)
        return;
    if (m_SoundCooldownTimer > 0)
        m_SoundCooldownTimer -= dt;
    // A timer runs out once it is more than kSettle past zero: one landing on zero (a frame of
    // exactly 0.016667 s) waits a frame, as one a rounding above zero does at 1/60 s.
    if (m_ShotTimer > dt - kSettle) {
        m_ShotTimer -= dt;
        return;
    }
    m_ShotTimer = m_RapidInterval;
    if (m_BurstCount >= 1 && m_ShotsInBurst >= m_BurstCount) {
        // The pause counts down by one frame on each tick of the rapid-fire timer.
        m_BurstTimer -= dt;
        if (m_BurstTimer <= -kSettle) {
            m_BurstTimer = m_BurstWait;
            m_ShotsInBurst = 0;
        }
        return;
    }
    FireOne();
    if (m_FireAngles && m_FireAngles->GetLength() >= 1) {
        m_AngleIndex = m_AngleIndex + 1 >= m_FireAngles->GetLength() ? 0 : m_AngleIndex + 1;
        // About forward (0, 0, 1), the opposite of the back axis.
        const Vector3 forward = -DirectionTable::GetStatics().rotationAxis;
        m_FireDirection = Quaternion::AngleAxis(m_FireAngles[m_AngleIndex], forward) * GetStatics().baseDirection;
    }
}

void ShotEmitter::FireOne()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<ObjectPool<Actor>> pool = InGameSystem::GetStatics().projectilePool;
    if (!m_Owner || !control || !control->fieldCamera || !pool)
        return;
    Vector3 spawn = InGameControl::WorldToScreen(control->fieldCamera, m_Position);
    spawn.x += control->viewOffset.x;
    Ref<Actor> item;
    if (!pool->Spawn(kPlayerBulletKind, item, spawn.x, spawn.y, spawn.z))
        return;
    IBulletStart* bullet = TarnicIsInst<IBulletStart>(item.Get());
    if (bullet == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    if (!bullet->Init(m_Owner, m_BulletRow, m_FireDirection, false, true, m_BulletSpeed, 0, 0))
        return;
    ++m_Shots;
    ++m_ShotsInBurst;
    if (m_ShotsInBurst == m_BurstCount && m_BurstSuspended)
        m_ShotsInBurst = m_BurstCount - 1;
    Ref<Array<int32_t>> sounds = GetStatics().shotSounds;
    const int32_t cue = m_SoundKind >= 0 && m_SoundKind < sounds->GetLength() ? sounds[m_SoundKind] : -1;
    if (cue >= 0 && m_SoundCooldownTimer <= 0) {
        FrameworkServices::PlaySoundOnChannel(0, cue, 0);
        m_SoundCooldownTimer = m_SoundCooldown;
    }
    if (m_FlashTransform)
        m_FlashTransform->set_localPosition(spawn + m_FlashOffset);
    if (m_Flash)
        m_Flash->Restart();
}

} // namespace Game::InGame

using Game::InGame::ShotEmitter;
using Game::InGame::SpriteFlash;

TARNIC_DEFINE_CLASS(SpriteFlash, "Game.InGame", "SpriteFlash", [](TarnicClassBuilder& b) {
    b.Field("frames", &SpriteFlash::m_Frames);
    b.Field("playing", &SpriteFlash::m_Playing);
    b.Field("stopRequested", &SpriteFlash::m_StopRequested);
    b.Field("renderer", &SpriteFlash::m_Renderer);
    b.Field("frameCount", &SpriteFlash::m_FrameCount);
    b.Field("frameIndex", &SpriteFlash::m_FrameIndex);
    b.Field("frameTimer", &SpriteFlash::m_FrameTimer);
    b.Field("frameDuration", &SpriteFlash::m_FrameDuration);
    TarnicAddConstructor<SpriteFlash>(b);
    TARNIC_METHOD(b, SpriteFlash, Init);
    TARNIC_METHOD(b, SpriteFlash, Restart);
    TARNIC_METHOD(b, SpriteFlash, Tick);
    TARNIC_METHOD(b, SpriteFlash, RequestStop);
    TARNIC_METHOD(b, SpriteFlash, get_IsPlaying);
})

TARNIC_DEFINE_CLASS(ShotEmitter, "Game.InGame", "ShotEmitter", [](TarnicClassBuilder& b) {
    typedef ShotEmitter::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, bulletRows);
    TARNIC_STATIC_FIELD(b, S, shotSounds);
    b.StaticConstructor(&ShotEmitter::StaticConstructor);
    b.Field("rapidFireWaitFrames", &ShotEmitter::m_RapidFireWaitFrames);
    b.Field("burstWaitFrames", &ShotEmitter::m_BurstWaitFrames);
    b.Field("burstCount", &ShotEmitter::m_BurstCount);
    b.Field("bulletSpeed", &ShotEmitter::m_BulletSpeed);
    b.Field("shotKind", &ShotEmitter::m_ShotKind);
    b.Field("soundKind", &ShotEmitter::m_SoundKind);
    b.Field("fireAngles", &ShotEmitter::m_FireAngles);
    b.Field("position", &ShotEmitter::m_Position);
    b.Field("owner", &ShotEmitter::m_Owner);
    b.Field("transform", &ShotEmitter::m_Transform);
    b.Field("rapidInterval", &ShotEmitter::m_RapidInterval);
    b.Field("shotTimer", &ShotEmitter::m_ShotTimer);
    b.Field("burstWait", &ShotEmitter::m_BurstWait);
    b.Field("burstTimer", &ShotEmitter::m_BurstTimer);
    b.Field("shotsInBurst", &ShotEmitter::m_ShotsInBurst);
    b.Field("burstSuspended", &ShotEmitter::m_BurstSuspended);
    b.Field("firing", &ShotEmitter::m_Firing);
    b.Field("fireDirection", &ShotEmitter::m_FireDirection);
    b.Field("angleIndex", &ShotEmitter::m_AngleIndex);
    b.Field("flash", &ShotEmitter::m_Flash);
    b.Field("flashObject", &ShotEmitter::m_FlashObject);
    b.Field("flashTransform", &ShotEmitter::m_FlashTransform);
    b.Field("flashRenderer", &ShotEmitter::m_FlashRenderer);
    b.Field("flashOffset", &ShotEmitter::m_FlashOffset);
    b.Field("bulletRow", &ShotEmitter::m_BulletRow);
    b.Field("soundCooldownTimer", &ShotEmitter::m_SoundCooldownTimer);
    b.Field("soundCooldown", &ShotEmitter::m_SoundCooldown);
    b.Field("shots", &ShotEmitter::m_Shots);
    TarnicAddConstructor<ShotEmitter>(b);
    TARNIC_METHOD(b, ShotEmitter, Setup);
    TARNIC_METHOD(b, ShotEmitter, Release);
    TARNIC_METHOD(b, ShotEmitter, Show);
    TARNIC_METHOD(b, ShotEmitter, Hide);
    TARNIC_METHOD(b, ShotEmitter, get_SortingOrder);
    TARNIC_METHOD(b, ShotEmitter, set_SortingOrder);
    TARNIC_METHOD(b, ShotEmitter, get_IsFiring);
    TARNIC_METHOD(b, ShotEmitter, SetBurstSuspended);
    TARNIC_METHOD(b, ShotEmitter, Trigger);
    TARNIC_METHOD(b, ShotEmitter, Stop);
    TARNIC_METHOD(b, ShotEmitter, Fire);
})
