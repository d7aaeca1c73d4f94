// Boss E's fight script: the cycle step, the entrance and the attack steps of each form. Each
// step keeps its progress in `phase` and `timer`, returns true while it runs and sets `phase`
// back to 0 when it finishes.
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/e/BossE.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour070.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour071.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour072.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour073.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour074.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour075.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour077.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour078.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour079.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour080.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour081.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour083.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour084.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour087.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour088.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour089.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour090.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour091.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour092.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour093.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/sound/SoundService.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

namespace BossEScript {
namespace {

template <class T> bool Busy(const Ref<T>& b)
{
    return b && b->get_IsBusy();
}

template <class T> void BeginAll(const Ref<Array<Ref<T>>>& list, float delay)
{
    for (int32_t i = 0; list && i < list->GetLength(); ++i)
        if (list[i])
            list[i]->Begin(0, delay);
}

template <class T> void BeginAt(const Ref<Array<Ref<T>>>& list, int32_t i, float delay)
{
    if (list && i < list->GetLength() && list[i])
        list[i]->Begin(0, delay);
}

template <class T> bool BusyAt(const Ref<Array<Ref<T>>>& list, int32_t i)
{
    return list && i < list->GetLength() && Busy(list[i]);
}

void ScriptSound(int32_t cue)
{
    InGameSystem::PlayVoice(cue, 1);
}

void ChannelSound(int32_t sheet, int32_t cue, int32_t channel)
{
    FrameworkServices::PlaySoundOnChannel(sheet, cue, channel);
}

int32_t EnergySteps()
{
    Ref<InGameSettings> settings = InGameSystem::GetStatics().settings;
    return settings ? settings->settingT : 0;
}

Ref<Player> PlayerZero()
{
    Ref<Player> player;
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->TryGetPlayer(0, player);
    return player;
}

void StepFireMode(bool on)
{
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->SetMode(on);
}

bool DialogueRunning()
{
    Ref<DialoguePlayer> d = InGameSystem::GetStatics().dialogue;
    return d && d->IsRunning();
}

void NextLine()
{
    if (Ref<DialoguePlayer> d = InGameSystem::GetStatics().dialogue)
        d->TriggerNextSection();
}

void ArmAngles(BossE& boss, float z)
{
    for (int32_t i = 0; i < 2; ++i)
        if (VorlaEngine::Object::op_Implicit(boss.armTransforms[i]))
            boss.armTransforms[i]->set_localEulerAngles(Vector3(0, 0, i == 0 ? -z : z));
}

void ArmAmplitude(BossE& boss, float a)
{
    boss.armWobbles[0]->m_Amplitude = a;
    boss.armWobbles[1]->m_Amplitude = a;
}

} // namespace
} // namespace BossEScript

using namespace BossEScript;

bool BossE::StepCycle(float)
{
    Push(kCycle);
    switch (StageIndex) {
    case 0:
        Push(kRotorBurst);
        Push(kCrossFire);
        Push(kSpinVolley);
        Push(kClawSweep);
        break;
    case 1:
        Push(kDive);
        Push(kArmSpread);
        Push(kArmPull);
        Push(kTwinLance);
        Push(kCharge);
        break;
    case 2:
        Push(kLastStand);
        break;
    default:
        break;
    }
    phase = 0;
    timer = subTimer = 0;
    cycleCount += 1;
    return true;
}

bool BossE::StepEntrance(float dt)
{
    const Statics& s = GetStatics();
    float carry = 0;
    switch (phase) {
    case 0:
        musicDelay = 1.8833709f;
        powerUpCount = 0;
        SetArms(armStartLeft, armStartRight);
        for (int32_t i = 0; i < 2; ++i)
            if (VorlaEngine::Object::op_Implicit(armTransforms[i]))
                armTransforms[i]->set_localRotation(VorlaEngine::Quaternion::get_identity());
        lampCursor = lampGroup = prevLampCursor = prevLampGroup = 0;
        NextPhase(1);
        break;
    case 1: {
        Ref<DialoguePlayer> d = InGameSystem::GetStatics().dialogue;
        if (d && d->IsRunning() && d->GetRemainingLines() > 2)
            break;
        turnSmoothTime = 5.0f;
        targetTurnSpeed = 400.0f;
        NextPhase(2);
        break;
    }
    case 2:
        if (Advance(dt, 0.7f)) {
            carry = Leftover(0.7f);
            ChannelSound(0, 256, 4);
            NextPhase(3);
        }
        break;
    case 3: {
        const bool done = Advance(dt, 0.6f);
        const float t = done ? 1.0f : timer / 0.6f;
        bodyColour.a = done ? 1.0f : Easing::Linear(0.3f, 1, Easing::InOutQuad(0, 1, t));
        const int32_t size = s.lampGroups[lampGroup];
        for (int32_t k = lampCursor; k < lampCursor + size && k < coreBodySprites->GetLength(); ++k)
            coreBodySprites[k]->set_color(bodyColour);
        if (!done)
            break;
        carry = Leftover(0.6f);
        prevLampCursor = lampCursor;
        prevLampGroup = lampGroup;
        lampCursor += size;
        lampGroup += 1;
        if (lampGroup < 4) {
            NextPhase(2);
        } else {
            ChannelSound(0, 250, 4);
            SetSprites(coreSprites, true, Color(1, 1, 1, 0));
            NextPhase(4);
        }
        break;
    }
    case 4: {
        const bool done = Advance(dt, 1.3f);
        const float t = done ? 1.0f : timer / 1.3f;
        const float u = timer - 0.7f > 0 ? timer - 0.7f : 0.0f;
        const float uf = u / 0.6f > 1 ? 1.0f : u / 0.6f;
        bodyColour.a = done ? 0.3f : Easing::InOutQuad(1, 0.3f, uf);
        const int32_t size = s.lampGroups[prevLampGroup];
        for (int32_t k = prevLampCursor; k < prevLampCursor + size && k < coreBodySprites->GetLength(); ++k)
            coreBodySprites[k]->set_color(bodyColour);
        if (!done) {
            LerpArms(armStartLeft, armStartRight, armEntryLeft, armEntryRight, Easing::OutQuad(0, 1, t));
            for (int32_t i = 0; i < 2; ++i)
                if (VorlaEngine::Object::op_Implicit(armSprites[i]))
                    armSprites[i]->set_color(
                        Color(armSpriteColour.r, armSpriteColour.g, armSpriteColour.b, Easing::InCubic(0, 1, t)));
            for (int32_t k = 0; k < coreSprites->GetLength(); ++k) {
                const Color c = coreSpriteColours[k];
                coreSprites[k]->set_color(Color(c.r, c.g, c.b, Easing::InQuad(0, c.a, uf)));
            }
            break;
        }
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, 0);
        if (!DialogueOn()) {
            Ref<Array<int32_t>> cues = BossBase::GetStatics().AnnounceCues;
            Ref<Player> player = PlayerZero();
            const int32_t ship = player ? (player->shipType == 1 ? 1 : 0) : 0;
            InGameSystem::PlayVoice(cues[ship], 0);
            if (player)
                player->AddItem(2, 0, EnergySteps());
        }
        SetArms(armEntryLeft, armEntryRight);
        for (int32_t i = 0; i < 2; ++i)
            if (VorlaEngine::Object::op_Implicit(armSprites[i]))
                armSprites[i]->set_color(armSpriteColour);
        for (int32_t k = 0; k < coreSprites->GetLength(); ++k)
            coreSprites[k]->set_color(coreSpriteColours[k]);
        NextPhase(5);
        break;
    }
    case 5: {
        if (DialogueRunning())
            break;
        Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
        if (!stage || stage->get_PointIndex() <= fightPoint)
            break;
        turnSmoothTime = 0.3f;
        GameControl().SetClockRunning(true);
        for (int32_t i = 0; i < 3; ++i)
            PartAt(i)->EnableCollision(false, 1.0f);
        ResetPartsColor();
        StepFireMode(true);
        NextPhase(6);
        break;
    }
    case 6:
        if (Advance(dt, 0.6f)) {
            phase = 0;
            return false;
        }
        break;
    default:
        break;
    }
    Ref<SoundService> sound = Music();
    if (sound && !sound->IsBgmPlaying()) {
        musicDelay -= dt;
        if (musicDelay < 0) {
            sound->PlayBgm(1, 11);
            if (!DialogueOn())
                FrameworkServices::PlaySound(6, 66);
        }
    }
    Ref<DialoguePlayer> d = InGameSystem::GetStatics().dialogue;
    if (GameControl().IsPlaying() && d && d->IsRunning() && d->GetRemainingLines() <= 4) {
        powerUpCount += 1;
        if (powerUpCount <= EnergySteps())
            if (Ref<Player> player = PlayerZero())
                player->AddItem(2, 0, 1);
    }
    if (carry > kRest)
        return StepEntrance(carry);
    return true;
}

bool BossE::StepClawSweep(float dt)
{
    switch (phase) {
    case 0:
        targetTurnSpeed = 400;
        NextPhase(1);
        break;
    case 1: {
        if (!Advance(dt, 0.6f)) {
            const float f = Easing::InOutQuad(0, 1, timer / 0.6f);
            ArmAngles(*this, 30 * f);
            ArmAmplitude(*this, Easing::Linear(1, 0.4f, f));
            break;
        }
        ArmAmplitude(*this, 0.4f);
        BeginAll(enemyBehaviour089, 0);
        BeginAt(enemyBehaviour088, 0, 2.33338f);
        BeginAt(enemyBehaviour088, 1, 0.33334f);
        if (enemyBehaviour087)
            enemyBehaviour087->Begin(0, 3.6667397f);
        ScriptSound(190);
        ArmAngles(*this, 30);
        NextPhase(2);
        break;
    }
    case 2: {
        if (Busy(enemyBehaviour087))
            break;
        if (!Advance(dt, 2.0f)) {
            const float f = Easing::InOutQuad(1, 0, timer / 2.0f);
            ArmAngles(*this, 30 * f);
            ArmAmplitude(*this, Easing::Linear(0.4f, 1, 1 - f));
            break;
        }
        ArmAmplitude(*this, 1.0f);
        ArmAngles(*this, 0);
        phase = 0;
        return false;
    }
    default:
        break;
    }
    return true;
}

bool BossE::StepSpinVolley(float dt)
{
    switch (phase) {
    case 0:
        targetTurnSpeed = -400;
        BeginAll(enemyBehaviour078, 0);
        if (enemyBehaviour077)
            enemyBehaviour077->Begin(0, 0);
        if (enemyBehaviour079)
            enemyBehaviour079->Begin(0, 2.0000398f);
        lastVolleyCount = 0;
        ScriptSound(187);
        NextPhase(1);
        break;
    case 1:
        if (enemyBehaviour079 && enemyBehaviour079->get_Count() != lastVolleyCount) {
            targetTurnSpeed = -targetTurnSpeed;
            lastVolleyCount = enemyBehaviour079->get_Count();
        }
        if (Busy(enemyBehaviour079))
            break;
        if (Advance(dt, 2.0f)) {
            phase = 0;
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

bool BossE::StepCrossFire(float dt)
{
    switch (phase) {
    case 0:
        targetTurnSpeed = 400;
        if (enemyBehaviour090)
            enemyBehaviour090->Begin(0, 0);
        BeginAll(enemyBehaviour091, 5);
        ScriptSound(191);
        NextPhase(1);
        break;
    case 1:
        if (BusyAt(enemyBehaviour091, 0))
            break;
        if (enemyBehaviour090)
            enemyBehaviour090->Stop();
        if (Advance(dt, 1.0f)) {
            phase = 0;
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

bool BossE::StepRotorBurst(float dt)
{
    switch (phase) {
    case 0:
        targetTurnSpeed = 0;
        if (enemyBehaviour081)
            enemyBehaviour081->Begin(0, 0);
        NextPhase(1);
        break;
    case 1:
        if (Advance(dt, 1.0f)) {
            ScriptSound(189);
            NextPhase(2);
        }
        break;
    case 2:
        if (!Busy(enemyBehaviour081))
            NextPhase(3);
        break;
    case 3:
        if (Advance(dt, 7.0f)) {
            phase = 0;
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

bool BossE::StepCharge(float dt)
{
    const Statics& s = GetStatics();
    if (phase == 1 || phase == 2)
        UpdateEyeFlash(dt);
    switch (phase) {
    case 0:
        SetPartsState(kChargeState);
        ChannelSound(0, 250, 4);
        ChannelSound(0, 253, 5);
        Easing::GetStatics().overshoot = 2.55237f;
        if (!GameControl().effectsOff)
            for (int32_t i = 0; i < 2; ++i)
                AttachAll(clawEffects[i]);
        targetTurnSpeed = 800;
        BeginRedShift();
        AttachAll(chargeEffects);
        SetSprites(shellSprites, true, Color(1, 1, 1, 0));
        eyeTimer = 0;
        if (VorlaEngine::Object::op_Implicit(eyeSprite)) {
            eyeSprite->set_enabled(true);
            eyeSprite->set_color(Color(1, 1, 1, 0));
        }
        voicePending = true;
        NextPhase(1);
        break;
    case 1: {
        if (!Advance(dt, 0.3f)) {
            const float t = timer / 0.3f;
            const float a = Easing::OutQuad(0, 1, t);
            const float b = Easing::OutQuart(0, 1, t);
            SetClaws(Easing::OutBack(-15, -55, t));
            finAngle = Easing::OutBack(20, -16, t);
            LerpArms(armRestLeft, armRestRight, armChargeLeft, armChargeRight, a);
            FadeSprites(shellSprites, shellColours, a, true);
            FadeSprites(glowSpritesA, glowColoursA, b, true);
            SetSkyColour(Easing::EvaluateColor(2, skyColourGreen, skyColourRed, t));
            break;
        }
        Easing::GetStatics().overshoot = 1.70158f;
        SetClaws(-55);
        finAngle = -16;
        SetArms(armChargeLeft, armChargeRight);
        FadeSprites(shellSprites, shellColours, 1, false);
        FadeSprites(glowSpritesA, glowColoursA, 1, false);
        const bool odd = (cycleCount & 1) != 0;
        BeginAt(enemyBehaviour084, 0, odd ? 1.875f : 1.5f);
        BeginAt(enemyBehaviour084, 1, odd ? 1.5f : 1.875f);
        NextPhase(2);
        break;
    }
    case 2:
        if (!Advance(dt, 3.0f)) {
            FadeSprites(glowSpritesB, glowColoursB, Easing::InOutQuad(0, 1, timer / 3.0f), false);
            break;
        }
        if (enemyBehaviour083)
            enemyBehaviour083->Show();
        ChannelSound(0, 273, 5);
        FadeSprites(glowSpritesB, glowColoursB, 1, false);
        NextPhase(3);
        break;
    case 3: {
        const bool done = Advance(dt, 3.3f);
        if (linePending1 && voicePending && timer > 1.3f) {
            NextLine();
            linePending1 = voicePending = false;
        }
        if (!done) {
            const Vector3 p = Easing::LerpVector3(formOneHome, chargePosition, Easing::InOutQuad(0, 1, timer / 3.3f));
            SetPosition(p.x, p.y, p.z);
            break;
        }
        SetPosition(chargePosition.x, chargePosition.y, chargePosition.z);
        if (voicePending)
            ScriptSound(199);
        voicePending = false;
        ChannelSound(0, 252, 2);
        if (enemyBehaviour083)
            enemyBehaviour083->Begin(0, 0);
        lampCount = 0;
        SetRotorBZ(60);
        NextPhase(4);
        break;
    }
    case 4:
        if (Busy(enemyBehaviour083))
            break;
        targetTurnSpeed = 200;
        DetachAll(chargeEffects);
        for (int32_t i = 0; enemyBehaviour084 && i < enemyBehaviour084->GetLength(); ++i)
            if (enemyBehaviour084[i])
                enemyBehaviour084[i]->Stop();
        NextPhase(5);
        break;
    case 5: {
        if (!Advance(dt, 2.5f)) {
            const float t = timer / 2.5f;
            const float e = Easing::InOutQuad(0, 1, t);
            const Vector3 p = Easing::LerpVector3(chargePosition, formOneHome, e);
            SetPosition(p.x, p.y, p.z);
            bodyWobble->m_Amplitude = Easing::Linear(0.4f, 1, e);
            SetRotorBZ(Easing::OutQuad(60, 7.272f, t));
            finAngle = Easing::Linear(-16, 0, e);
            LerpArms(armChargeLeft, armChargeRight, armRestLeft, armRestRight, e);
            FadeSprites(shellSprites, shellColours, 1 - e, true);
            FadeSprites(glowSpritesA, glowColoursA, 1 - e, true);
            for (int32_t j = 0; j < 4; ++j)
                SetLamps(j, Color(s.redTint.r, s.redTint.g, s.redTint.b, Easing::InOutQuad(1, 0, e)));
            const Color part = Color::Lerp(Color(1, 0.5f, 0.5f, 1), Color(0.5f, 0.5f, 0.5f, 1), e);
            SetPartsColor(0, part.r, part.g, part.b, part.a);
            SetScreenColour(Color::Lerp(s.violetTint, BaseScreenColour(), e));
            FadeSprites(glowSpritesB, glowColoursB, 1 - e, false);
            SetSkyColour(Color::Lerp(skyColourRed, skyColourGreen, e));
        } else {
            SetPosition(formOneHome.x, formOneHome.y, formOneHome.z);
            bodyWobble->m_Amplitude = 1.0f;
            SetRotorBZ(7.272f);
            finAngle = 0;
            SetArms(armRestLeft, armRestRight);
            EnableSprites(shellSprites, false);
            EnableSprites(glowSpritesA, false);
            finWobble->Reseed(0);
            finWobble->m_Amplitude = 1.0f;
            SetScreenColour(BaseScreenColour());
            DisableAllLamps();
            SetPartsColor(1, 0.5f, 0.5f, 0.5f, 1);
            EnableSprites(glowSpritesB, false);
            SetSkyColour(skyColourGreen);
            ClearPartsState(kChargeState);
            phase = 0;
            return false;
        }
        break;
    }
    default:
        break;
    }
    if (phase >= 4 && linePending2) {
        InGameHud* hud = BossHud();
        if (!hud || !hud->IsPanelShown()) {
            NextLine();
            linePending2 = false;
        }
    }
    return true;
}

bool BossE::StepTwinLance(float dt)
{
    switch (phase) {
    case 0:
        ScriptSound(188);
        BeginAt(enemyBehaviour092, 0, 0);
        BeginAt(enemyBehaviour092, 1, 1.9333719f);
        BeginAt(enemyBehaviour093, 0, 1.9333719f);
        BeginAt(enemyBehaviour093, 1, 0);
        NextPhase(1);
        break;
    case 1:
        if (BusyAt(enemyBehaviour093, 0))
            break;
        LightNextLamp();
        NextPhase(2);
        break;
    case 2:
        if (Advance(dt, 1.0f)) {
            phase = 0;
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

bool BossE::StepArmSpread(float dt)
{
    switch (phase) {
    case 0:
        SetSprites(shellSprites, true, Color(1, 1, 1, 0));
        NextPhase(1);
        break;
    case 1: {
        if (!Advance(dt, 1.0f)) {
            const float t = timer;
            bodyWobble->m_Amplitude = Easing::Linear(1, 0.4f, Easing::InOutQuad(0, 1, t));
            const float o = Easing::OutQuad(0, 1, t);
            LerpArms(armRestLeft, armRestRight, armSpreadLeft, armSpreadRight, o);
            FadeSprites(shellSprites, shellColours, o, true);
            break;
        }
        bodyWobble->m_Amplitude = 0.4f;
        SetArms(armSpreadLeft, armSpreadRight);
        FadeSprites(shellSprites, shellColours, 1, false);
        ScriptSound(198);
        BeginAll(enemyBehaviour071, 0);
        for (int32_t l = 0; enemyBehaviour070 && l < enemyBehaviour070->GetLength(); ++l)
            BeginAt(enemyBehaviour070, l, (60 * l + 30) * kTick);
        NextPhase(3);
        break;
    }
    case 3:
        if (!BusyAt(enemyBehaviour071, 0))
            NextPhase(4);
        break;
    case 4:
        if (Advance(dt, 0.8f)) {
            BeginAll(enemyBehaviour074, 0);
            BeginAll(enemyBehaviour072, 0);
            for (int32_t k = 0; enemyBehaviour073 && k < enemyBehaviour073->GetLength(); ++k)
                BeginAt(enemyBehaviour073, k, 0.50000995f * k);
            NextPhase(5);
        }
        break;
    case 5:
        if (BusyAt(enemyBehaviour074, 0))
            break;
        LightNextLamp();
        NextPhase(6);
        break;
    case 6: {
        if (!Advance(dt, 2.0f)) {
            const float t = timer / 2.0f;
            bodyWobble->m_Amplitude = Easing::Linear(0.4f, 1, Easing::InOutQuad(0, 1, t));
            const float o = Easing::OutQuad(0, 1, t);
            LerpArms(armSpreadLeft, armSpreadRight, armRestLeft, armRestRight, o);
            FadeSprites(shellSprites, shellColours, 1 - o, true);
            break;
        }
        bodyWobble->m_Amplitude = 1.0f;
        SetArms(armRestLeft, armRestRight);
        EnableSprites(shellSprites, false);
        phase = 0;
        return false;
    }
    default:
        break;
    }
    return true;
}

bool BossE::StepArmPull(float dt)
{
    switch (phase) {
    case 0:
        NextPhase(1);
        break;
    case 1:
        if (!Advance(dt, 1.0f)) {
            LerpArms(armRestLeft, armRestRight, armPullLeft, armPullRight, Easing::OutQuad(0, 1, timer));
            break;
        }
        SetArms(armPullLeft, armPullRight);
        BeginAll(enemyBehaviour080, 0);
        ScriptSound(192);
        NextPhase(2);
        break;
    case 2:
        if (BusyAt(enemyBehaviour080, 0))
            break;
        LightNextLamp();
        NextPhase(3);
        break;
    case 3:
        if (!Advance(dt, 2.0f)) {
            LerpArms(armPullLeft, armPullRight, armRestLeft, armRestRight, Easing::InOutQuad(0, 1, timer / 2.0f));
            break;
        }
        SetArms(armRestLeft, armRestRight);
        phase = 0;
        return false;
    default:
        break;
    }
    return true;
}

bool BossE::StepDive(float dt)
{
    Ref<VorlaEngine::SpriteRenderer> glow =
        glowSpritesB && glowSpritesB->GetLength() > 1 ? glowSpritesB[1] : Ref<VorlaEngine::SpriteRenderer>();
    const bool hasGlow = VorlaEngine::Object::op_Implicit(glow);
    switch (phase) {
    case 0:
        targetTurnSpeed = 800;
        for (int32_t i = 0; i < 2; ++i)
            DetachAll(clawEffects[i]);
        ChannelSound(0, 250, 4);
        NextPhase(1);
        break;
    case 1: {
        if (!Advance(dt, 2.0f)) {
            const float t = timer / 2.0f;
            const Vector3 p = Easing::LerpVector3(formOneHome, divePosition, Easing::InOutQuad(0, 1, t));
            SetPosition(p.x, p.y, p.z);
            const float o = Easing::OutQuad(0, 1, t);
            SetClaws(Easing::Linear(-55, -15, o));
            finAngle = Easing::Linear(0, 20, o);
            finWobble->m_Amplitude = Easing::Linear(1, 0, o);
            bodyWobble->m_Amplitude = Easing::InOutQuad(1, 0.4f, t);
            break;
        }
        SetPosition(divePosition.x, divePosition.y, divePosition.z);
        SetClaws(-15);
        finAngle = 20;
        finWobble->m_Amplitude = 0;
        bodyWobble->m_Amplitude = 0.4f;
        if (hasGlow) {
            glow->set_enabled(true);
            glow->set_color(Color(1, 1, 1, 0));
        }
        ChannelSound(0, 255, 4);
        NextPhase(2);
        break;
    }
    case 2: {
        if (!Advance(dt, 1.0f)) {
            const float b = Easing::OutQuad(0, 1, timer);
            SetRotorBZ(Easing::Linear(7.272f, 60, b));
            bodyWobble->m_Amplitude = Easing::InOutQuad(0.4f, 0, timer);
            if (hasGlow)
                glow->set_color(Color(1, 0, 1, 0.375f * b));
            break;
        }
        SetRotorBZ(60);
        bodyWobble->m_Amplitude = 0;
        if (hasGlow)
            glow->set_color(Color(1, 0, 1, 0.375f));
        ScriptSound(197);
        if (enemyBehaviour075)
            enemyBehaviour075->Begin(0, 0);
        NextPhase(3);
        break;
    }
    case 3:
        if (!Advance(dt, 3.0f)) {
            bodyWobble->m_Amplitude = Easing::InOutQuad(0, 0.4f, timer / 3.0f);
            break;
        }
        bodyWobble->m_Amplitude = 0.4f;
        targetTurnSpeed = 200;
        NextPhase(5);
        break;
    case 5:
        if (!Busy(enemyBehaviour075))
            NextPhase(4);
        break;
    case 4: {
        const bool done = Advance(dt, 4.0f);
        if (timer > 2.0f && lampCount == 3)
            LightNextLamp();
        if (!done) {
            const float t = timer / 4.0f;
            const Vector3 p = Easing::EvaluateVector3(3, divePosition, formOneHome, t);
            SetPosition(p.x, p.y, p.z);
            const float b = Easing::OutQuad(0, 1, t);
            SetRotorBZ(Easing::Linear(60, 7.272f, b));
            if (hasGlow)
                glow->set_color(Color(1, 0, 1, 0.375f * (1 - b)));
            break;
        }
        SetPosition(formOneHome.x, formOneHome.y, formOneHome.z);
        SetRotorBZ(7.272f);
        if (hasGlow)
            glow->set_enabled(false);
        phase = 0;
        return false;
    }
    default:
        break;
    }
    return true;
}

bool BossE::StepLastStand(float)
{
    if (phase == 0) {
        StepFireMode(true);
        ResetPartsColor();
        PartAt(8)->EnableCollision(false, 1.0f);
        timer = 0;
        if (Ref<SoundService> sound = Music())
            sound->PlayBgm(1, 6);
        phase = 2;
    }
    return true;
}

} // namespace Game::InGame
