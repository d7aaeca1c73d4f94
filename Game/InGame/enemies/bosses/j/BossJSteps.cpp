// Boss J's five attack steps, the defeat sequence and its charge pulses.
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/AfterimageTrail.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/ILaunchedEnemy.h"
#include "Game/InGame/enemies/bosses/j/BossJ.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour109.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113B.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour114B.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

namespace {
const Vector3 kDivePoint(0, 0, 0);
const Vector3 kHoldPoint(0, 0, 20);
const Vector3 kRetreatPoint(0, 0, 26);
} // namespace

Vector3 BossJ::ScreenOf(Vector3 world)
{
    InGameControl& control = GameControl();
    Vector3 p = InGameControl::WorldToScreen(ViewCamera, world);
    p.x += control.viewOffset.x;
    return p;
}

bool BossJ::SpawnEffect(int32_t row, Vector3 at, Ref<Actor>& effect)
{
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    return effects && effects->Spawn(row, effect, at.x, at.y, at.z);
}

void BossJ::BeginPoint(Vector3 world)
{
    InGameControl& control = GameControl();
    // Without the camera's point effect (a bare control) the announcement only sounds.
    if (control.pointEffect)
        control.BeginPointEffect(control.WorldToViewport(world));
    else
        control.pointEffectActive = true;
}

void BossJ::EndPoint()
{
    InGameControl& control = GameControl();
    if (control.pointEffect)
        control.EndPointEffect(control.WorldToViewport(GetPosition()));
    else
        control.pointEffectActive = false;
}

float BossJ::PointValue()
{
    InGameControl& control = GameControl();
    if (control.pointEffect)
        return control.get_PointEffectValue();
    // A bare control: the effect is taken as risen at once while active, fallen when ended.
    return control.get_IsPointEffectActive() ? 1.0f : 0.0f;
}

void BossJ::Announce(bool onChannel)
{
    BeginPoint(GetPosition());
    const Vector3 at = m_LocalPosition;
    if (onChannel)
        FrameworkServices::PlaySoundOnChannel(0, kChargeCue, 4);
    else
        FrameworkServices::PlaySound(0, kChargeCue);
    Ref<Actor> charge;
    SpawnEffect(kChargeEffect, Vector3(at.x * 10, at.z * 10, 0), charge);
}

bool BossJ::StepVolley(float dt)
{
    BossStepMachine& m = *machine.Get();
    switch (m.State) {
    case 0:
        BeginChild(kSpiral);
        InGameSystem::PlayVoice(223, kAttackVoiceChannel);
        m.State = 1;
        return true;
    case 1:
        if (ChildBusy(kSpiral))
            return true;
        m.Timer = 0;
        m.State = 2;
        return true;
    default:
        m.Timer += dt;
        if (m.Timer < 1)
            return true;
        m.State = 0;
        return false;
    }
}

bool BossJ::StepDive(float dt)
{
    BossStepMachine& m = *machine.Get();
    for (;;) {
        switch (m.State) {
        case 0:
            m.Timer = 0;
            moveStart = basePosition;
            moveEnd = kDivePoint;
            m.State = 1;
            ClearFlag(kNoTrail);
            InGameSystem::PlayVoice(235, kAttackVoiceChannel);
            trailReset = true;
            continue;
        case 1: {
            m.Timer += dt;
            if (m.Timer < 1) {
                wobble->m_Amplitude = Easing::Linear(1, 0, m.Timer);
                basePosition = Easing::EvaluateVector3(2, moveStart, moveEnd, m.Timer);
                return true;
            }
            const float rest = m.Timer - 1;
            wobble->m_Amplitude = 0;
            basePosition = moveStart = moveEnd;
            moveEnd = kHoldPoint;
            InGameSystem::PlayVoice(229, kAttackVoiceChannel);
            Announce(false);
            BeginChild(kDrones);
            m.Timer = 0;
            m.State = 2;
            if (!(rest > BossStepMachine::kMinimumRest))
                return true;
            dt = rest;
            continue;
        }
        case 2: {
            m.Timer += dt;
            if (m.Timer < 1) {
                wobble->m_Amplitude = Easing::InQuad(0, 1, m.Timer);
                basePosition = Easing::EvaluateVector3(5, moveStart, moveEnd, m.Timer);
                return true;
            }
            const float rest = m.Timer - 1;
            wobble->m_Amplitude = 1;
            basePosition = moveEnd;
            SetFlag(kNoTrail);
            trailReset = true;
            m.Timer = 0;
            m.State = 3;
            if (!(rest > BossStepMachine::kMinimumRest))
                return true;
            dt = rest;
            continue;
        }
        case 3:
            if (ChildBusy(kDrones))
                return true;
            EndPoint();
            moveStart = basePosition;
            moveEnd = kHoldPoint;
            m.Timer = 0;
            m.State = 4;
            return true;
        default:
            m.Timer += dt;
            if (m.Timer < 0.5f) {
                basePosition = Easing::EvaluateVector3(3, moveStart, moveEnd, 2 * m.Timer);
                return true;
            }
            basePosition = moveEnd;
            m.State = 0;
            return false;
        }
    }
}

bool BossJ::StepSalvo(float)
{
    BossStepMachine& m = *machine.Get();
    auto* wall = TarnicIsInst<EnemyBehaviour114B>(Child(kSideWall));
    switch (m.State) {
    case 0:
        InGameSystem::PlayVoice(230, kAttackVoiceChannel);
        Announce(true);
        if (wall != nullptr)
            wall->Begin(0, 0);
        BeginChild(kEdgeRun);
        m.State = 1;
        return true;
    case 1:
        if (ChildBusy(kSideWall))
            return true;
        EndPoint();
        InGameSystem::PlayVoice(236, kAttackVoiceChannel);
        m.Timer = 0;
        m.State = 2;
        return true;
    default:
        if (wall != nullptr && wall->HasPieces())
            return true;
        m.State = 0;
        return false;
    }
}

bool BossJ::StepBarrage(float dt)
{
    BossStepMachine& m = *machine.Get();
    auto* wall = TarnicIsInst<EnemyBehaviour113B>(Child(kEdgeWall));
    switch (m.State) {
    case 0:
        InGameSystem::PlayVoice(231, kAttackVoiceChannel);
        Announce(false);
        if (wall != nullptr)
            wall->Begin(0, 0);
        BeginChild(kBarrel);
        m.State = 1;
        return true;
    case 1:
        if (ChildBusy(kEdgeWall))
            return true;
        m.Timer = 0;
        m.State = 2;
        return true;
    default:
        if (wall != nullptr && wall->HasPieces())
            return true;
        m.Timer += dt;
        if (m.Timer < 1.5f)
            return true;
        m.State = 0;
        return false;
    }
}

bool BossJ::StepCloneStrike(float dt)
{
    BossStepMachine& m = *machine.Get();
    switch (m.State) {
    case 0: {
        InGameSystem::PlayVoice(232, kAttackVoiceChannel);
        Announce(false);
        auto* rings = TarnicIsInst<EnemyBehaviour109>(Child(kRings));
        if (rings != nullptr)
            rings->Begin(0, 0);
        BeginChild(kFan);
        if (timeUp) {
            if (rings != nullptr)
                rings->SetEndless();
            BeginChild(kSplit);
        }
        moveStart = basePosition;
        moveEnd = kRetreatPoint;
        m.Timer = 0;
        m.State = 1;
        return true;
    }
    case 1: {
        m.Timer += dt;
        if (m.Timer < 1.8f) {
            const float e = Easing::InOutQuad(0, 1, m.Timer / 1.8f);
            basePosition = Easing::LerpVector3(moveStart, moveEnd, e);
            wobble->m_Speed = Easing::Linear(0.2f, 0.1f, e);
            return true;
        }
        basePosition = moveEnd;
        InGameSystem::PlayVoice(238, kAttackVoiceChannel);
        m.Timer = 0;
        m.State = 2;
        return true;
    }
    case 2:
        if (ChildBusy(kRings))
            return true;
        if (EnemyBehaviour* fan = Child(kFan))
            fan->Stop();
        EndPoint();
        m.Timer = 0;
        m.State = 3;
        return true;
    default: {
        m.Timer += dt;
        if (m.Timer < 2.5f) {
            wobble->m_Speed = Easing::Linear(0.1f, 0.2f, Easing::InOutQuad(0, 1, m.Timer / 2.5f));
            return true;
        }
        wobble->m_Amplitude = 1;
        m.State = 0;
        return false;
    }
    }
}

bool BossJ::UpdateChargePulses(float dt)
{
    switch (flashState) {
    case 0:
        BeginPoint(basePosition);
        FrameworkServices::PlaySound(0, kChargeCue);
        flashState = 1;
        flashTimer = 0.2f;
        break;
    case 1: {
        const float value = PointValue();
        if (value < 1) {
            SetColor(Color::Lerp(BattleColor(), HighlightColor(), value));
            break;
        }
        satelliteScale = satelliteScale + Vector3(0.3f, 0.3f, 0);
        for (int32_t i = 0; satelliteWobbles && i < satelliteWobbles->GetLength(); ++i)
            satelliteWobbles[i]->m_Amplitude += 0.1f;
        EndPoint();
        flashState = 2;
        break;
    }
    default: {
        const float value = PointValue();
        if (value > 0) {
            SetColor(Color::Lerp(BattleColor(), HighlightColor(), value));
            break;
        }
        SetColor(BattleColor());
        flashTimer -= dt;
        if (flashTimer <= 0) {
            ++flashCount;
            flashState = 0;
        }
        break;
    }
    }
    return flashCount < kPulses;
}

bool BossJ::StepDefeat(float dt)
{
    BossStepMachine& m = *machine.Get();
    bool running = true;
    switch (m.State) {
    case 0:
        flashCount = 0;
        satelliteScale = Vector3(1.6f, 1.6f, 1.6f);
        flashState = 0;
        m.Timer = 0.016667f;
        m.State = 1;
        break;
    case 1: {
        basePosition = basePosition + driftVelocity * dt;
        m.Timer += dt;
        if (m.Timer < 6.2f) {
            const float s = Easing::OutQuad(1.0f, 0.6f, m.Timer / 6.2f);
            SetBodyScale(Vector3(s, s, s));
            break;
        }
        SetBodyScale(Vector3(0.6f, 0.6f, 0.6f));
        Ref<Actor> charge;
        SpawnEffect(kChargeEffect, ScreenOf(basePosition), charge);
        FrameworkServices::PlaySound(0, 102);
        PlayParticles(particleA, false);
        m.Timer = 0;
        m.State = 2;
        break;
    }
    case 2:
        m.Timer += dt;
        if (m.Timer < 0.1f)
            break;
        if (mainRenderer) {
            mainRenderer->set_color(BattleColor());
            if (battleAnimator && battleAnimator->GetClipCount() > 0) {
                Ref<Array<Ref<VorlaEngine::Sprite>>> frames = battleAnimator->GetClipSprites(0);
                if (frames && frames->GetLength() > 0)
                    mainRenderer->set_sprite(frames[0]);
            }
        }
        for (int32_t i = 0; satelliteRenderers && i < satelliteRenderers->GetLength(); ++i)
            if (satelliteRenderers[i]) {
                satelliteRenderers[i]->set_enabled(true);
                satelliteRenderers[i]->set_color(HighlightColor());
            }
        ShowGlow(true);
        dampVelocity = Vector3(0, 0, 0);
        m.Timer = 0;
        m.State = 3;
        break;
    case 3: {
        Vector3 target = retreatTarget;
        MathUtil::SmoothDampVector3(basePosition, target, dampVelocity, 7.52f, dt, 1e30f);
        m.Timer += dt;
        if (m.Timer < 9.4f)
            break;
        UpdateChargePulses(0);
        if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
            dialogue->TriggerNextSection();
        m.State = 4;
        break;
    }
    case 4: {
        if (UpdateChargePulses(dt))
            break;
        spawnedEnemy = nullptr;
        Ref<EnemyPool> enemies = InGameSystem::GetStatics().enemyPool;
        Ref<Actor> spawned;
        // The launched enemy is optional: without that row the sequence goes on at once.
        if (enemies && kSpawnedRow < enemies->m_RowCount &&
            enemies->Spawn(kSpawnedRow, spawned, basePosition.x, basePosition.y, basePosition.z)) {
            spawnedEnemy = Ref<PartsEnemy>(TarnicIsInst<PartsEnemy>(spawned.Get()));
            // Started on its pattern and placed (dt 0); the next state waits for it to go.
            if (ILaunchedEnemy* launched = dynamic_cast<ILaunchedEnemy*>(spawned.Get()))
                launched->Launch(kSpawnedMode, 0);
        }
        m.State = 5;
        break;
    }
    case 5: {
        if (spawnedEnemy && spawnedEnemy->IsActive() && !spawnedEnemy->HasFlag(kDestroyed))
            break;
        spawnedEnemy = nullptr;
        const Vector3 at = ScreenOf(basePosition);
        Ref<Actor> block;
        if (SpawnEffect(kBlockEffect, at, block))
            if (auto* effect = TarnicIsInst<PropertyBlockEffect>(block.Get()))
                effect->SetColorVector(false, 0, 1.0f);
        Ref<Actor> charge;
        SpawnEffect(kChargeEffect, at, charge);
        FrameworkServices::PlaySound(0, 260);
        if (DialogueOn()) {
            Ref<SaveData> save = FrameworkServices::GetSaveData();
            const int32_t choice = save->playMode && save->playMode->GetLength() > 0 ? save->playMode[0] : 0;
            if (choice == 0)
                FrameworkServices::PlayVoice(kVoiceSheet, 48, kVoiceChannel);
            else if (choice == 1)
                FrameworkServices::PlayVoice(kVoiceSheet, 125, kVoiceChannel);
        }
        ShowGlow(false);
        for (int32_t i = 0; satelliteRenderers && i < satelliteRenderers->GetLength(); ++i)
            if (satelliteRenderers[i])
                satelliteRenderers[i]->set_enabled(false);
        SetColor(HighlightColor());
        dampVelocity = Vector3(0, 0, 0);
        m.State = 6;
        break;
    }
    default: {
        Vector3 target = exitTarget;
        MathUtil::SmoothDampVector3(basePosition, target, dampVelocity, 0.2f, dt, 1e30f);
        if (basePosition.x <= -40) {
            Kill();
            m.State = 0;
            running = false;
        }
        break;
    }
    }
    for (int32_t i = 0; satellites && satelliteWobbles && i < satellites->GetLength(); ++i) {
        if (!satellites[i] || i >= satelliteWobbles->GetLength())
            continue;
        Vector3 position, rotation;
        satelliteWobbles[i]->SampleBoth(dt, position, rotation);
        satellites[i]->set_localScale(satelliteScale + position);
        satellites[i]->set_localEulerAngles(Vector3(90, rotation.y, rotation.z));
    }
    return running;
}

} // namespace Game::InGame
