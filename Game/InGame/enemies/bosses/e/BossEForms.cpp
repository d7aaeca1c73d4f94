// Boss E's form changes and its end: the handler the base calls when a form's hit points are
// used up, the rise into form 1 (step 6) with its debris, the opening of form 2 (step 12) and
// the destruction with the ending that clears the stage (step 14).
#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/e/BossE.h"
#include "Game/InGame/enemies/bosses/e/BossESprites.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour076.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/effects/PostEffectB.h"
#include "Game/framework/effects/PostEffectD.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/time/TimeController.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Light.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace BossEFormChange {
namespace {

constexpr float kFormInf = std::numeric_limits<float>::infinity();
constexpr int32_t kExplosionRow = 6;
constexpr int32_t kScreenFlashRow = 12;

bool FormLive(const Ref<VorlaEngine::Object>& o)
{
    return VorlaEngine::Object::op_Implicit(o);
}

Ref<DialoguePlayer> Dialogue()
{
    return InGameSystem::GetStatics().dialogue;
}

void FormFireMode(bool on)
{
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->SetMode(on);
}

// The root manager when the game runs under one (the tests' domains run without).
GameManager* Manager()
{
    return GameManager::GetStatics().instance.Get();
}

Ref<Actor> SpawnPooled(int32_t row, Vector3 at)
{
    Ref<Actor> effect;
    if (Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool)
        if (pool->Spawn(row, effect, at.x, at.y, at.z))
            return effect;
    return nullptr;
}

bool RowInUse(int32_t row)
{
    Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
    if (!pool || !pool->m_Instances || row >= pool->m_Instances->GetLength())
        return false;
    Ref<Array<Ref<Actor>>> slots = pool->GetRowInstances(row);
    for (int32_t j = 0; slots && j < slots->GetLength(); ++j)
        if (slots[j] && slots[j]->IsActive())
            return true;
    return false;
}

Vector3 DebrisStar(float scale)
{
    return BossE::GetStatics().starPoints[VorlaEngine::Random::Range(0, 5)] * scale;
}

int32_t DebrisRow()
{
    return VorlaEngine::Random::Range(0, 3) == 0 ? 3 : 2;
}

void SetStageLight(bool on)
{
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        if (FormLive(stage->mainLight))
            stage->mainLight->set_enabled(on);
}

} // namespace
} // namespace BossEFormChange

using namespace BossEFormChange;

void BossE::OnFormDestroyed()
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && !players->IsPlayerAlive())
        return;
    InGameControl& control = GameControl();
    cycleCount = -1;
    phase = 0;
    timer = 0;
    SetFlag(kChanging);
    FrameworkServices::StopVoice(1);
    // The base advances the form; with none left it hides the gauge, stops the clock, fades the
    // music and stops the craft's firing, and clears the voice block either way.
    Finish();
    const bool dialogue = DialogueOn();
    if (StageIndex >= kFormCount) {
        // The boss's end is quiet for the base (kQuietEnd): the music and the craft's firing
        // end here, and pausing only without the dialogue (below).
        if (Ref<SoundService> sound = Music())
            sound->FadeOutBgm(2.0f);
        FormFireMode(false);
        SetStageLight(false);
    }
    if (StageIndex == 1) {
        Ref<DialoguePlayer> d = Dialogue();
        if (linePending0) {
            if (d)
                d->SkipSection();
            linePending0 = false;
        } else if (d && d->IsRunning()) {
            d->Stop(false);
        }
        CorePart = Parts[3];
        stepStack->Clear();
        Push(kCycle);
        Push(kRise);
        if (Ref<Actor> boom = SpawnPooled(kExplosionRow, control.WorldToViewport(m_CachedTransform->get_position())))
            boom->SetLocalScale(2, 2, 2);
        const Vector3 body = FormLive(bodyOffset) ? bodyOffset->get_position() : m_LocalPosition;
        PlayDestroyEffect(true, true, body.x, body.y, body.z, 0.4f);
        EnableSprites(coreBodySprites, false);
        Detach(introEffect);
        PartAt(1)->Disable();
        PartAt(2)->Disable();
        if (!dialogue)
            InGameSystem::PlayVoice(195, 1);
        AttachAll(formChangeEffects);
        FormFireMode(false);
        if (FormLive(control.backgroundCamera))
            control.backgroundCamera->set_clearFlags(1);
        return;
    }
    if (StageIndex == 2) {
        if (Ref<DialoguePlayer> d = Dialogue()) {
            if (linePending1)
                d->SkipSection();
            if (linePending2)
                d->SkipSection();
        }
        linePending1 = linePending2 = false;
        CorePart = Parts[8];
        stepStack->Clear();
        Push(kCycle);
        Push(kCoreExposed);
        ClearFlag(0x30);
        const Vector3 core = PartWorld(3);
        PlayDestroyEffect(true, true, core.x, core.y, core.z, 0.4f);
        FrameworkServices::PlaySound(0, 95);
        for (int32_t i = 4; i <= 5; ++i) {
            SpawnPooled(kExplosionRow, control.WorldToViewport(PartWorld(i)));
            PartAt(i)->Disable();
        }
        SetRotorBZ(7.272f);
        DisableAllLamps();
        SetPartsColor(0, 0.5f, 0.3f, 0.3f, 1);
        FormFireMode(false);
        InGameSystem::PlayVoice(193, 1);
        if (Ref<SoundService> sound = Music())
            sound->FadeOutBgm(2.0f);
        return;
    }
    // Form 2 fell: the boss is defeated.
    stepStack->Clear();
    Push(kDestruction);
    const Vector3 heart = PartWorld(8);
    PlayExplosion(false, true, heart.x, heart.y, heart.z, 2.0f);
    PlayDestroyEffect(true, false, heart.x, heart.y, heart.z, 0.4f);
    SetPartsColor(0, 110 / 255.0f, 40 / 255.0f, 0, 1);
    SetScreenColour(BaseScreenColour());
    DetachAll(formTwoEffects);
    SetSprites(markerSprites, false, Color(1, 1, 1, 0));
    if (Ref<DialoguePlayer> d = Dialogue())
        d->Stop(false);
    InGameSystem::PlayVoice(196, 1);
    if (!dialogue)
        control.SetPauseLock(false);
    phase = 0;
}

void BossE::EmitDebris(float dt)
{
    subTimer -= dt;
    if (subTimer > kRest)
        return;
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 200.0f;
        const Vector3 a = DebrisStar(1.0f) + Vector3(c.x, 0, c.y);
        const Vector3 at = homePosition + Vector3(a.x, 150, a.z);
        if (Ref<Actor> debris = SpawnPooled(DebrisRow(), at)) {
            const Vector3 s = debris->GetLocalScale() * 1.5f;
            debris->SetLocalScale(s.x, s.y, s.z);
        }
    }
    debrisCount += 1;
    if (debrisCount % 10 == 0)
        PlayRandomSound();
    subTimer += kTick;
}

bool BossE::StepRise(float dt)
{
    InGameControl& control = GameControl();
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    const bool dialogue = DialogueOn();
    switch (phase) {
    case 0:
        // The rise shows the stage's fifth area where its scenery has one (an index past the
        // areas would throw on every frame of the rise and stop the fight there).
        if (stage && stage->scenery && stage->scenery->areaCount > kRiseArea)
            stage->ShowArea(kRiseArea);
        riseLength = 0;
        riseLinePending = true;
        lampCount = 0;
        subTimer = dt;
        debrisCount = 0;
        NextPhase(1);
        break;
    case 1: {
        EmitDebris(dt);
        const bool done = Advance(dt, 2.5f);
        if (riseLinePending && timer > 1.2f) {
            if (Ref<DialoguePlayer> d = Dialogue())
                d->TriggerNextSection();
            riseLinePending = false;
        }
        if (!done) {
            const float s = timer / 2.5f;
            SetPosition(m_LocalPosition.x, homePosition.y + Easing::InCubic(0, 10000, s), m_LocalPosition.z);
            control.stagePositionOffset = Vector3(0, Easing::InQuad(0, 4000, s), 0);
            control.stageRotationOffset = Quaternion::AngleAxis(Easing::InOutQuad(0, -66, s), Vector3(1, 0, 0));
            for (int32_t i = 0; spinners && i < spinners->GetLength(); ++i)
                if (FormLive(spinners[i]))
                    spinners[i]->set_localEulerAngles(
                        Vector3(Easing::InOutQuad(0, 90, 0.97f * s), 90.0f * static_cast<float>(i), 0));
            break;
        }
        control.stagePositionOffset = Vector3(0, 4000, 0);
        control.stageRotationOffset = Quaternion::AngleAxis(-66, Vector3(1, 0, 0));
        AttachToRoot(true);
        m_CachedTransform->set_localRotation(Quaternion::get_identity());
        m_CachedTransform->set_localScale(Vector3(1, 1, 1));
        if (FormLive(bodyOffset))
            bodyOffset->set_localEulerAngles(Vector3(40, 0, 0));
        PartAt(0)->Disable();
        for (int32_t i = 3; i <= 7; ++i)
            StartPart(i);
        if (!control.effectsOff)
            AttachAll(formOneEffects);
        if (stage && stage->scenery) {
            for (int32_t area = kRiseArea; area <= kRiseArea + 1 && area < stage->scenery->areaCount; ++area)
                stage->HideArea(area);
        }
        SetArms(armRestLeft, armRestRight);
        armWobbles[0]->m_Amplitude = armWobbles[1]->m_Amplitude = 0.5f;
        SetRotorBZ(7.272f);
        for (int32_t i = 0; i < 2; ++i)
            if (FormLive(lowerArmTransforms[i]))
                lowerArmTransforms[i]->set_localRotation(Quaternion::get_identity());
        SetClaws(-15);
        turnSpeed = targetTurnSpeed = 200;
        turnVelocity = 0;
        bodyWobble->Reseed(0);
        FrameworkServices::PlaySoundOnChannel(0, 250, 4);
        NextPhase(2);
        break;
    }
    case 2:
        if (!Advance(dt, 1.5f)) {
            SetSkyColour(Easing::EvaluateColor(2, skyColourDark, skyColourGreen, timer / 1.5f));
            break;
        }
        SetSkyColour(skyColourGreen);
        if (!dialogue)
            FrameworkServices::PlayVoice(6, 71, 1);
        timer = subTimer = 0;
        phase = 3;
        riseLength = dialogue ? 9.0f : 4.5f;
        if (!dialogue)
            lampCount = 4;
        break;
    case 3: {
        const bool done = Advance(dt, riseLength);
        if (timer > 2.5f && lampCount <= 3) {
            subTimer += dt;
            while (subTimer > 1.3f && lampCount <= 3) {
                LightNextLamp();
                subTimer -= 1.3f;
            }
        }
        if (!done) {
            const float s = timer / riseLength;
            const float e = dialogue ? Easing::OutQuart(0, 1, s) : Easing::OutQuad(0, 1, s);
            if (exitPath) {
                MovePath::Cursor cursor;
                exitPath->Advance(cursor, e);
                SetPosition(cursor.position.x, cursor.position.y, cursor.position.z);
            }
            m_CachedTransform->set_localRotation(Quaternion::AngleAxis(Easing::OutCubic(-290, 0, s), Vector3(0, 0, 1)));
            if (FormLive(bodyOffset))
                bodyOffset->set_localEulerAngles(Vector3(Easing::InOutQuad(90, 40, s), 0, Easing::OutCubic(-40, 0, s)));
            finAngle = Easing::InOutQuart(-50, 54, s);
            SetFins(finAngle);
            bodyWobble->m_Amplitude = Easing::InQuad(0, 0.4f, s);
            const Vector3 w = bodyWobble->Sample(dt);
            if (FormLive(bodyOffset))
                bodyOffset->set_localPosition(w);
            for (int32_t i = 0; i < 2; ++i) {
                const Vector3 a = armWobbles[i]->Sample(dt);
                if (FormLive(lowerArmTransforms[i]))
                    lowerArmTransforms[i]->set_localPosition(armBasePositions[i] + a);
            }
            SmoothTurn(2.0f, dt);
            if (FormLive(rotorB))
                rotorB->Rotate(Vector3(0, 0, 1), turnSpeed * dt);
            break;
        }
        SetPosition(formOneHome.x, formOneHome.y, formOneHome.z);
        m_CachedTransform->set_localRotation(Quaternion::get_identity());
        bodyWobble->m_Amplitude = 0.4f;
        finAngle = 20;
        finWobble->m_Amplitude = 0;
        for (int32_t i = 0; i < finCount; ++i)
            finWobbles[i]->Reseed(0);
        ClearFlag(kChanging);
        NextPhase(4);
        break;
    }
    case 4:
        if (Advance(dt, 0.2f)) {
            for (int32_t i : {3, 6, 7})
                PartAt(i)->EnableCollision(true, 1.0f);
            FormFireMode(true);
            phase = 0;
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

bool BossE::StepCoreExposed(float dt)
{
    InGameControl& control = GameControl();
    const Statics& st = GetStatics();
    const bool dialogue = DialogueOn();
    float carry = 0;
    if (phase >= 0 && phase <= 4) {
        // The debris of the opening: two bursts per interval, the flash on one of each pair.
        subTimer -= dt;
        if (subTimer <= kRest) {
            const Vector3 core = PartWorld(3);
            for (int32_t k = 0; k < 2; ++k) {
                const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 100.0f;
                const Vector3 a = DebrisStar(0.5f) + Vector3(c.x, 0, c.y);
                const Vector3 p = core + Vector3(a.x, a.z - 250, 0);
                if (k == debrisCount % 2)
                    BossBase::SpawnEffect(true, 1, 0, p.x, p.y, p.z, 30, 1.0f);
                if (Ref<Actor> debris = SpawnPooled(DebrisRow(), p))
                    debris->SetLocalRotation(Quaternion::AngleAxis(-90, Vector3(1, 0, 0)));
            }
            debrisCount += 1;
            if (!flashObject)
                PlayRandomSound();
            subTimer += kDebrisInterval;
        }
    }
    Vector3 position = m_LocalPosition;
    switch (phase) {
    case 0:
        savedAmplitude = bodyWobble->m_Amplitude;
        sinkFrom = Vector3(0, 0, 0);
        savedFinAngle = finAngle;
        moveFrom = m_LocalPosition;
        moveTo = Vector3(-50, -660, 300);
        sinkTimer = 0;
        debrisCount = 0;
        flashObject = nullptr;
        timer = subTimer = 0;
        phase = 1;
        position = moveFrom;
        break;
    case 1: {
        const bool done = Advance(dt, 1.4f);
        if (!done) {
            const float t = timer / 1.4f;
            bodyWobble->m_Amplitude = Easing::InOutQuad(savedAmplitude, 0, t);
            finAngle = Easing::OutSine(savedFinAngle, 0, t);
            SetFins(finAngle);
            position = Easing::EvaluateVector3(3, moveFrom, moveTo, t);
            break;
        }
        carry = Leftover(1.4f);
        bodyWobble->m_Amplitude = 0;
        finAngle = 0;
        SetFins(0);
        position = moveTo;
        if (dialogue) {
            if (Ref<DialoguePlayer> d = Dialogue())
                d->TriggerNextSection();
        } else {
            FrameworkServices::PlayVoice(6, 76, 1);
        }
        for (int32_t claw : {6}) {
            const Vector3 p = control.ViewportToWorld(PartAt(claw)->m_ScreenPosition);
            SpawnPooled(kExplosionRow, control.WorldToViewport(p));
            FrameworkServices::PlaySoundOnChannel(0, 246, 2);
            DropEnergyItems(0, 40, true, p.x, p.y, p.z);
            PartAt(claw)->Disable();
        }
        moveFrom = moveTo;
        moveTo = Vector3(100, -660, 200);
        NextPhase(2);
        break;
    }
    case 2: {
        if (!Advance(dt, 1.0f)) {
            position = Easing::EvaluateVector3(5, moveFrom, moveTo, timer);
            if (FormLive(bodyOffset))
                bodyOffset->set_localEulerAngles(
                    Easing::EvaluateVector3(5, Vector3(40, 0, 0), Vector3(35, 0, -5), timer));
            break;
        }
        carry = Leftover(1.0f);
        position = moveTo;
        const Vector3 p = control.ViewportToWorld(PartAt(7)->m_ScreenPosition);
        SpawnPooled(kExplosionRow, control.WorldToViewport(p));
        FrameworkServices::PlaySoundOnChannel(0, 246, 2);
        DropEnergyItems(0, 40, true, p.x, p.y, p.z);
        PartAt(7)->Disable();
        DetachAll(formOneEffects);
        moveFrom = moveTo;
        moveTo = Vector3(-150, -660, 200);
        NextPhase(3);
        break;
    }
    case 3:
        if (!Advance(dt, 1.0f)) {
            position = Easing::EvaluateVector3(2, moveFrom, moveTo, timer);
            if (FormLive(bodyOffset))
                bodyOffset->set_localEulerAngles(
                    Easing::EvaluateVector3(2, Vector3(35, 0, -5), Vector3(37, 0, 3), timer));
            break;
        }
        carry = Leftover(1.0f);
        position = moveTo;
        moveFrom = moveTo;
        moveTo = Vector3(0, -660, 200);
        NextPhase(4);
        break;
    case 4: {
        const bool done = Advance(dt, 6.0f);
        if (!RowInUse(kScreenFlashRow) && timer > 5.55f)
            flashObject = control.GetPooledObject(1);
        if (!done) {
            const float s = timer / 6.0f;
            position = Easing::EvaluateVector3(1, moveFrom, moveTo, s);
            if (FormLive(bodyOffset))
                bodyOffset->set_localEulerAngles(Easing::EvaluateVector3(17, Vector3(37, 0, 3), Vector3(90, 0, 0), s));
            finAngle = Easing::InQuad(0, -56, s);
            SetFins(finAngle);
            break;
        }
        carry = Leftover(6.0f);
        position = moveTo;
        if (FormLive(bodyOffset))
            bodyOffset->set_localEulerAngles(Vector3(90, 0, 0));
        finAngle = -56;
        SetFins(finAngle);
        NextPhase(5);
        break;
    }
    case 5: {
        position = moveTo;
        if (flashObject && flashObject->IsActive())
            break;
        flashObject = control.GetPooledObject(2);
        if (Ref<TimeController> time = Clock())
            time->SetSlowMotion(nullptr, 0.5f, 2.0f, 1.0f);
        control.Shake(false, 1.2000239f, 20);
        control.StartScreenWave(Vector3(0.5f, 0.5f, 0), 1.6f);
        const float size = CorePart ? CorePart->GetHitBoxSize() * 0.5f : 0.0f;
        BossBase::SpawnEffect(false, 40, 30, 0, 0, 0, size, 1.3f);
        FrameworkServices::PlaySoundOnChannel(0, 109, 2);
        PartAt(3)->Disable();
        StartPart(8);
        SetFlag(kOpened);
        position = formTwoStart;
        if (FormLive(bodyOffset))
            bodyOffset->set_localRotation(Quaternion::get_identity());
        m_CachedTransform->set_localEulerAngles(Vector3(90, 0, 0));
        for (int32_t i = 0; tiltTransforms && i < tiltTransforms->GetLength(); ++i)
            if (FormLive(tiltTransforms[i]))
                tiltTransforms[i]->set_localEulerAngles(Vector3(90, 0, 0));
        turnSmoothTime = 2.0f;
        turnSpeed = 0;
        targetTurnSpeed = 400;
        turnVelocity = 0;
        bodyWobble->Reseed(100);
        bodyWobble->m_Amplitude = 0;
        bodyWobble->m_Speed = 0.3f;
        bodyWobble->m_Scale = formTwoWobbleScale;
        SetSprites(markerSprites, true, Color(1, 1, 1, 0));
        for (int32_t i = 0; markerTransforms && i < markerTransforms->GetLength(); ++i)
            if (FormLive(markerTransforms[i]))
                markerTransforms[i]->SetParent(nullptr, true);
        SetPartsColor(1, 0.5f, 0.5f, 0.5f, 1);
        SetScreenColour(BaseScreenColour());
        NextPhase(6);
        break;
    }
    case 6: {
        position = formTwoStart;
        const bool done = Advance(dt, 1.0f);
        if (dialogue) {
            Ref<DialoguePlayer> d = Dialogue();
            if (timer > 0.5f && d && !d->IsRunning())
                d->TriggerNextSection();
        } else if (timer > 0.6f && !FrameworkServices::IsVoicePlaying(1)) {
            FrameworkServices::PlayVoice(6, 78, 1);
        }
        if (!done)
            break;
        carry = Leftover(1.0f);
        if (!control.effectsOff)
            AttachAll(formTwoEffects);
        NextPhase(7);
        break;
    }
    case 7: {
        const bool done = Advance(dt, 3.0f);
        if (!done) {
            const float t = timer / 3.0f;
            const float e = Easing::InOutQuad(0, 1, t);
            const Vector3 p = Easing::LerpVector3(formTwoStart, formTwoHome, e);
            SetPosition(p.x, p.y, p.z);
            for (int32_t i = 0; tiltTransforms && i < tiltTransforms->GetLength(); ++i)
                if (FormLive(tiltTransforms[i]))
                    tiltTransforms[i]->set_localEulerAngles(Vector3(90 * (1 - e), 0, 0));
            FadeSprites(markerSprites, markerColours, Easing::InQuart(0, 1, t), false);
            const Color part = Color::Lerp(Color(0.5f, 0.5f, 0.5f, 1), Color(1, 0.5f, 0.5f, 1), e);
            SetPartsColor(0, part.r, part.g, part.b, part.a);
            SetScreenColour(Color::Lerp(BaseScreenColour(), st.violetTint, e));
            m_CachedTransform->set_localEulerAngles(Vector3(Easing::InOutQuad(90, 25, e), 0, 0));
            SetSkyColour(Color::Lerp(skyColourGreen, skyColourRed, e));
            bodyWobble->m_Amplitude = Easing::InQuad(0, 1, t);
            return true;
        }
        SetPosition(formTwoHome.x, formTwoHome.y, formTwoHome.z);
        for (int32_t i = 0; tiltTransforms && i < tiltTransforms->GetLength(); ++i)
            if (FormLive(tiltTransforms[i]))
                tiltTransforms[i]->set_localRotation(Quaternion::get_identity());
        FadeSprites(markerSprites, markerColours, 1, false);
        SetPartsColor(0, 1, 0.5f, 0.5f, 1);
        SetScreenColour(st.violetTint);
        if (enemyBehaviour076)
            enemyBehaviour076->Begin(0, 0);
        bodyWobble->m_Amplitude = 1;
        ClearFlag(kChanging);
        phase = 0;
        return false;
    }
    default:
        return true;
    }
    // Phases 0-6 sink the boss slowly while they move it.
    sinkTimer += dt;
    position = position + Easing::EvaluateVector3(4, sinkFrom, sinkOffset, sinkTimer * 0.125f);
    SetPosition(position.x, position.y, position.z);
    if (carry > kRest)
        return StepCoreExposed(carry);
    return true;
}

float BossE::RealFrameTime(float frameDt)
{
    if (FrameworkServices::IsPaused())
        return frameDt;
    // The ending runs on real time: the frame before the game's time scale, cut to a limit.
    Ref<TimeController> time = Clock();
    const float scale = time ? time->GetBaseScale() : 1.0f;
    const float dt = scale > 0 ? frameDt / scale : frameDt;
    return dt > kFrameLimit ? kFrameLimit : dt;
}

bool BossE::StepDestruction(float frameDt)
{
    return RunDestruction(RealFrameTime(frameDt));
}

bool BossE::RunDestruction(float dt)
{
    InGameControl& control = GameControl();
    const bool dialogue = DialogueOn();
    Ref<TimeController> time = Clock();
    float carry = 0;
    switch (phase) {
    case 0: {
        subTimer = kTick;
        targetTurnSpeed = 100;
        debrisCount = 0;
        endTarget = Vector3(0, 0, 0);
        tiltAngle = 0;
        tiltVelocity = 20;
        pitchAngle = 25;
        pitchVelocity = 10;
        endTimeScale = 1.0f;
        NextPhase(1);
        phaseLength = dialogue ? 4.0f : 2.0f;
        endOffsetStart = FormLive(bodyOffset) ? bodyOffset->get_localPosition() : Vector3(0, 0, 0);
        Ref<Player> player;
        if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
            if (players->TryGetPlayer(0, player) && player) {
                const Vector3 p = player->m_LocalPosition;
                players->SetPlayerMode(false, p.x, 0, p.y - 80, phaseLength);
                player->ResetEnergy();
            }
        break;
    }
    case 1: {
        if (!Advance(dt, phaseLength)) {
            const float e = Easing::InOutQuad(0, 1, timer / phaseLength);
            SetSkyColour(Color::Lerp(skyColourRed, Color(0.5f, 0.5f, 0.5f, 1), e));
            control.stageRotationOffset = Quaternion::AngleAxis(-5 * e, Vector3(1, 0, 0));
            if (FormLive(bodyOffset))
                bodyOffset->set_localPosition(Easing::LerpVector3(endOffsetStart, Vector3(0, 0, 0), e));
            break;
        }
        carry = Leftover(phaseLength);
        SetSkyColour(Color(0.5f, 0.5f, 0.5f, 1));
        control.stageRotationOffset = Quaternion::AngleAxis(-5, Vector3(1, 0, 0));
        if (FormLive(bodyOffset))
            bodyOffset->set_localPosition(Vector3(0, 0, 0));
        if (Ref<PostEffectB> point = control.get_PointEffect()) {
            point->set_enabled(true);
            point->SetParams(0, 1, 0);
        }
        if (!dialogue) {
            NextPhase(5);
            phaseLength = 2.0f;
            if (Ref<PostEffectD> wave = control.get_WaveEffect()) {
                wave->set_enabled(true);
                wave->Set(Vector3(0.5f, 0.5f, 0), 0, 0.02f);
            }
        } else {
            if (sprites)
                sprites->Appear();
            NextPhase(2);
            phaseLength = 4.0f;
        }
        break;
    }
    case 2: {
        const bool done = Advance(dt, 2.0f);
        const float f = done ? 1.0f : timer / 2.0f;
        endTimeScale = done ? 0.05f : Easing::OutQuad(1, 0.05f, f);
        if (time)
            time->SetBaseScale(endTimeScale);
        if (Ref<PostEffectB> point = control.get_PointEffect())
            point->SetParams(0, 1, f);
        const Color part =
            Color::Lerp(Color(110 / 255.0f, 40 / 255.0f, 0, 1), Color(0.5f, 0.5f, 0.5f, 1), Easing::InQuad(0, 1, f));
        SetPartsColor(0, part.r, part.g, part.b, part.a);
        if (done) {
            carry = Leftover(2.0f);
            NextPhase(3);
        }
        break;
    }
    case 3:
        if (Advance(dt, 1.0f)) {
            carry = Leftover(1.0f);
            FrameworkServices::PlayVoice(6, 156, 1);
            NextPhase(4);
        }
        break;
    case 4:
        if (Advance(dt, 54.5f)) {
            control.SetPauseLock(false);
            if (sprites)
                sprites->SetColor();
            phase = 5;
            timer = -2.0f;
            if (Ref<PostEffectD> wave = control.get_WaveEffect()) {
                wave->set_enabled(true);
                wave->Set(Vector3(0.5f, 0.5f, 0), 0, 0.02f);
            }
        }
        break;
    case 5: {
        const bool done = Advance(dt, phaseLength);
        if (timer < 0)
            break;
        const Vector3 heart = PartWorld(8);
        const Vector3 v = FormLive(ViewCamera) ? ViewCamera->WorldToViewportPoint(heart) : Vector3(0.5f, 0.5f, 0);
        Ref<PostEffectD> wave = control.get_WaveEffect();
        if (!done) {
            if (wave)
                wave->Set(Vector3(v.x, v.y, 0), Easing::InQuint(0, 1, timer / phaseLength), 0.02f);
            break;
        }
        carry = Leftover(phaseLength);
        if (Manager() != nullptr)
            GameManager::ChangeState(0, 0.2f, 1, 1, 1, 1);
        if (wave)
            wave->Set(Vector3(v.x, v.y, 0), 1.0f, 0.02f);
        NextPhase(6);
        break;
    }
    case 6: {
        if (Manager() != nullptr && !GameManager::IsStateIdle())
            break;
        endTimeScale = 1.0f;
        if (time)
            time->SetBaseScale(1.0f);
        if (Ref<PostEffectB> point = control.get_PointEffect())
            point->Stop();
        if (Ref<PostEffectD> wave = control.get_WaveEffect())
            wave->Stop();
        if (Manager() != nullptr)
            GameManager::SetUiSortingLayer(kUiLayer);
        if (InGameHud* hud = BossHud())
            hud->get_gameObject()->SetActive(false);
        if (FormLive(control.backgroundCamera)) {
            control.backgroundCamera->set_clearFlags(2);
            control.backgroundCamera->set_backgroundColor(Color(1, 1, 1, 1));
        }
        control.SetBehaviourEnabled(false);
        if (sprites)
            sprites->Hide();
        if (!dialogue)
            FrameworkServices::PlaySoundOnChannel(0, 109, 2);
        NextPhase(7);
        break;
    }
    case 7:
        if (Advance(dt, 5.5f)) {
            Deactivate();
            if (Manager() != nullptr)
                GameManager::ChangeStateC(0, 0);
            control.StageClear();
            phase = 0;
            return false;
        }
        return true;
    default:
        return true;
    }
    // Phases 0-6: the wreck drifts, tilts and spins on, shedding debris.
    const float dt2 = dt * endTimeScale;
    if (sprites)
        sprites->Animate(dt);
    Vector3 p = m_LocalPosition;
    MathUtil::SmoothDampVector3(p, endTarget, endVelocity, 4.0f, dt2, kFormInf);
    SetPosition(p.x, p.y, p.z);
    MathUtil::SmoothDamp(tiltAngle, tiltVelocity, 90, 4.0f, dt2, kFormInf);
    for (int32_t i = 0; tiltTransforms && i < tiltTransforms->GetLength(); ++i)
        if (FormLive(tiltTransforms[i]))
            tiltTransforms[i]->set_localEulerAngles(Vector3(tiltAngle, 0, 0));
    MathUtil::SmoothDamp(pitchAngle, pitchVelocity, 90, 4.0f, dt2, kFormInf);
    m_CachedTransform->set_localEulerAngles(Vector3(pitchAngle, 0, 0));
    SmoothTurn(2.0f, dt2);
    if (FormLive(rotorC))
        rotorC->Rotate(Vector3(0, 0, 1), dt2 * turnSpeed);
    subTimer -= dt2;
    if (subTimer < kRest) {
        const Vector3 heart = PartWorld(8);
        for (int32_t k = 0; k < 2; ++k) {
            const Vector3 q = VorlaEngine::Random::get_insideUnitSphere() * 70.0f + DebrisStar(0.7f);
            const Vector3 at = heart + Vector3(q.x, q.z, 0);
            if (Ref<Actor> debris = SpawnPooled(DebrisRow(), at)) {
                debris->SetLocalRotation(Quaternion::AngleAxis(-90, Vector3(1, 0, 0)));
                debris->SetLocalScale(1.2f, 1.2f, 1.2f);
            }
        }
        debrisCount += 1;
        if (phase <= 1)
            PlayRandomSound();
        subTimer += kDebrisInterval;
    }
    if (carry > kRest)
        return RunDestruction(carry);
    return true;
}

} // namespace Game::InGame
