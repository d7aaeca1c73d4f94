#include "Game/InGame/enemies/bosses/e/BossE.h"

#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/e/BossESprites.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour070.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour071.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour072.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour073.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour074.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour075.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour076.h"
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
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Light.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

namespace BossECore {
namespace {

constexpr float kBossEInf = std::numeric_limits<float>::infinity();

Color Bytes(int r, int g, int b, int a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

template <class T> Ref<Array<Ref<T>>> FindAll(BossE& boss)
{
    Ref<Array<Ref<T>>> found = boss.GetComponentsInChildren<T>(true);
    return found ? found : Array<Ref<T>>::New(0);
}

template <class T> Ref<T> FindFirst(BossE& boss)
{
    Ref<Array<Ref<T>>> found = boss.GetComponentsInChildren<T>(true);
    return found && found->GetLength() > 0 ? found[0] : Ref<T>();
}

template <class T> int32_t Length(const Ref<Array<T>>& a)
{
    return a ? a->GetLength() : 0;
}

bool Live(const Ref<VorlaEngine::Object>& o)
{
    return VorlaEngine::Object::op_Implicit(o);
}

// Colours of the sprites (white for a missing one).
Ref<Array<Color>> ColoursOf(const BossE::SpriteArray& sprites)
{
    const int32_t n = Length(sprites);
    Ref<Array<Color>> out = Array<Color>::New(n);
    for (int32_t i = 0; i < n; ++i)
        out[i] = Live(sprites[i]) ? sprites[i]->get_color() : Color(1, 1, 1, 1);
    return out;
}

Ref<VorlaEngine::Material> Sky()
{
    Ref<VorlaEngine::Material> sky = VorlaEngine::RenderSettings::get_skybox();
    return Live(sky) ? sky : Ref<VorlaEngine::Material>();
}

} // namespace
} // namespace BossECore

using namespace BossECore;

BossE::Statics& BossE::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossE::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.lampScaleIdle = Array<Vector3>::New(4);
    s.lampScaleRed = Array<Vector3>::New(4);
    for (int32_t i = 0; i < 3; ++i) {
        s.lampScaleIdle[i] = Vector3(12, 12, 12);
        s.lampScaleRed[i] = Vector3(15, 12, 12);
    }
    s.lampScaleIdle[3] = Vector3(4, 8, 4);
    s.lampScaleRed[3] = Vector3(4, 8, 4);
    s.lampColour = Bytes(200, 25, 0, 255);
    s.lampColours = Array<Color>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        s.lampColours[i] = s.lampColour;
    s.redTint = Color(1, 0, 0, 1);
    s.violetTint = Bytes(151, 96, 170, 255);
    // Cues of sheet 0 as each lamp lights, and how many core sprites each entrance pulse lights.
    static const int32_t cues[4] = {257, 258, 259, 260};
    static const int32_t groups[4] = {2, 3, 3, 4};
    s.lampCues = Array<int32_t>::New(4);
    s.lampGroups = Array<int32_t>::New(4);
    for (int32_t i = 0; i < 4; ++i) {
        s.lampCues[i] = cues[i];
        s.lampGroups[i] = groups[i];
    }
    static const float angles[5] = {0, 216, 72, 288, 144};
    s.starPoints = Array<Vector3>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        s.starPoints[i] = Quaternion::Euler(0, 0, angles[i]) * Vector3(400, 0, 0);
}

BossE::BossE()
    : fightPoint(76), skyColourPropertyId(-1), skyValuePropertyId(-1), skyValue(140.0f), cycleCount(-1),
      turnSmoothTime(0.3f), turnSpeed(50.0f), targetTurnSpeed(50.0f), turnVelocity(0), homePosition(0, 0, 0),
      bodyColour(1, 1, 1, 1), finCount(0), finAngle(0), tintTimer(0), lampIndex(-1), lampFading(false),
      redShifting(false), armSpriteColour(1, 1, 1, 1), eyeColour(1, 1, 1, 1), linePending0(false), linePending1(false),
      linePending2(false), armStartLeft(-600, 1500, -800), armStartRight(600, 1500, -800),
      armEntryLeft(-260, 874.2f, -230), armEntryRight(260, 874.2f, -230), armRestLeft(-132, -80, 0),
      armRestRight(132, -80, 0), armSpreadLeft(-200, -80, -30), armSpreadRight(240, -80, -30),
      armPullLeft(-140, -70, -100), armPullRight(140, -70, -100), armChargeLeft(-180, -80, -60),
      armChargeRight(180, -80, -60), bodyWobbleScale(120, 10, 40), formOneHome(0, -660, 260),
      chargePosition(0, -660, 350), divePosition(0, -660, 280), skyColourDark(0.125f, 0.125f, 0.125f, 1),
      skyColourGreen(Bytes(11, 56, 38, 255)), skyColourRed(Bytes(203, 44, 44, 255)), formTwoWobbleScale(260, 100, 100),
      phase(0), timer(0), subTimer(0), lampCursor(0), lampGroup(0), prevLampCursor(0), prevLampGroup(0), musicDelay(0),
      powerUpCount(0), lastVolleyCount(0), lampCount(0), riseLength(0), voicePending(false), eyeTimer(0),
      formTwoStart(0, -3000, 200), formTwoHome(0, -1000, 130), savedAmplitude(0), savedFinAngle(0), sinkTimer(0),
      moveFrom(0, 0, 0), moveTo(0, 0, 0), sinkOffset(0, -1000, 0), sinkFrom(0, 0, 0), debrisCount(0),
      endTimeScale(1.0f), endTarget(0, 0, 0), tiltAngle(0), tiltVelocity(0), pitchAngle(0), pitchVelocity(0),
      phaseLength(0), endVelocity(0, -1000, 50), endOffsetStart(0, 0, 0), riseLinePending(false)
{
    stepStack = TarnicNew<ActionQueue>(15);
    bodyWobble = TarnicNew<NoiseWobble>();
    armWobbles = Array<Ref<NoiseWobble>>::New(2);
    armBasePositions = Array<Vector3>::New(2);
    armSprites = Array<Ref<SpriteRenderer>>::New(2);
    armTransforms = Array<Ref<Transform>>::New(2);
    lowerArmTransforms = Array<Ref<Transform>>::New(2);
    clawTransforms = Array<Ref<Transform>>::New(2);
    clawEffects = Array<EffectArray>::New(2);
    steps = Array<Ref<ActionQueue::Step>>::New(kStepCount);
    finWobble = TarnicNew<NoiseWobble>();
}

// ---- helpers shared by the step files ----

bool BossE::DialogueOn()
{
    Ref<SaveData> save = FrameworkServices::GetSaveData();
    return save && save->gameOption;
}

Ref<SoundService> BossE::Music()
{
    if (Ref<GameManager> manager = GameManager::GetStatics().instance)
        return manager->m_Sound;
    return FrameworkServices::GetStatics().sound;
}

Ref<TimeController> BossE::Clock()
{
    if (Ref<GameManager> manager = GameManager::GetStatics().instance)
        return manager->m_Time;
    return FrameworkServices::GetStatics().time;
}

void BossE::Attach(const Ref<VorlaEngine::Component>& effect)
{
    // The hooks take a particle system: an effect of another component class is left alone.
    if (!Live(effect) || !tarnic_codegen_is_inst(effect.Get(), VorlaEngine::ParticleSystem::StaticClass()))
        return;
    if (Ref<GameCallback> hook = HxLib::HxUtility::GetStatics().PlayParticle)
        hook->Invoke(effect);
}

void BossE::Detach(const Ref<VorlaEngine::Component>& effect)
{
    if (!Live(effect) || !tarnic_codegen_is_inst(effect.Get(), VorlaEngine::ParticleSystem::StaticClass()))
        return;
    if (Ref<GameCallback> hook = HxLib::HxUtility::GetStatics().StopParticle)
        hook->Invoke(effect);
}

void BossE::AttachAll(const EffectArray& effects)
{
    for (int32_t i = 0; i < Length(effects); ++i)
        Attach(effects[i]);
}

void BossE::DetachAll(const EffectArray& effects)
{
    for (int32_t i = 0; i < Length(effects); ++i)
        Detach(effects[i]);
}

void BossE::SetSprites(const SpriteArray& list, bool enabled, Color colour)
{
    for (int32_t i = 0; i < Length(list); ++i)
        if (Live(list[i])) {
            list[i]->set_enabled(enabled);
            list[i]->set_color(colour);
        }
}

void BossE::FadeSprites(const SpriteArray& list, const ColorArray& saved, float alpha, bool absolute)
{
    for (int32_t i = 0; i < Length(list); ++i) {
        if (!Live(list[i]))
            continue;
        const Color c = i < Length(saved) ? saved[i] : Color(1, 1, 1, 1);
        list[i]->set_color(Color(c.r, c.g, c.b, absolute ? alpha : c.a * alpha));
    }
}

void BossE::EnableSprites(const SpriteArray& list, bool enabled)
{
    for (int32_t i = 0; i < Length(list); ++i)
        if (Live(list[i]))
            list[i]->set_enabled(enabled);
}

void BossE::Push(int32_t step)
{
    stepStack->Enqueue(steps[step]);
}

void BossE::SetSkyColour(Color c)
{
    if (Ref<VorlaEngine::Material> sky = Sky())
        sky->SetColor(skyColourPropertyId, c);
}

void BossE::WriteSkyValue()
{
    if (Ref<VorlaEngine::Material> sky = Sky())
        sky->SetFloat(skyValuePropertyId, skyValue);
}

void BossE::SetFins(float angle)
{
    for (int32_t i = 0; i < Length(fins); ++i)
        if (Live(fins[i]))
            fins[i]->set_localEulerAngles(Vector3(angle, 0, 0));
}

void BossE::SetArms(Vector3 left, Vector3 right)
{
    armBasePositions[0] = left;
    armBasePositions[1] = right;
}

void BossE::LerpArms(Vector3 fromL, Vector3 fromR, Vector3 toL, Vector3 toR, float t)
{
    SetArms(Easing::LerpVector3(fromL, toL, t), Easing::LerpVector3(fromR, toR, t));
}

void BossE::SmoothTurn(float smoothTime, float dt)
{
    MathUtil::SmoothDamp(turnSpeed, turnVelocity, targetTurnSpeed, smoothTime, dt, kBossEInf);
}

void BossE::FlapFins(float dt)
{
    const float a = finAngle + finWobble->Sample(dt).x + 34.0f;
    for (int32_t i = 0; i < finCount; ++i) {
        const Vector3 w = finWobbles[i]->Sample(dt);
        if (Live(fins[i]))
            fins[i]->set_localEulerAngles(Vector3(a + w.x, w.y, w.z));
    }
}

void BossE::SetClaws(float angle)
{
    for (int32_t i = 0; i < 2; ++i)
        if (Live(clawTransforms[i]))
            clawTransforms[i]->set_localEulerAngles(Vector3(angle, 0, 0));
}

void BossE::SetRotorBZ(float z)
{
    if (Live(rotorB))
        rotorB->set_localPosition(Vector3(0, -202.8f, z));
}

void BossE::SetLamps(int32_t lamp, Color c)
{
    for (int32_t f = 0; f < finCount; ++f) {
        SpriteArray lamps = finLamps[f];
        if (lamp < Length(lamps) && Live(lamps[lamp]))
            lamps[lamp]->set_color(c);
    }
}

void BossE::DisableAllLamps()
{
    for (int32_t f = 0; f < finCount; ++f)
        EnableSprites(finLamps[f], false);
}

EnemyPart* BossE::PartAt(int32_t i)
{
    if (!Parts || i < 0 || i >= Parts->GetLength() || !Parts[i])
        tarnic_codegen_raise_null_reference_exception();
    return Parts[i].Get();
}

void BossE::StartPart(int32_t i)
{
    EnemyPart* part = PartAt(i);
    const int32_t count = part->m_BehaviourCount;
    part->m_BehaviourCount = 0;
    part->Begin();
    part->m_BehaviourCount = count;
    for (int32_t k = 0; k < count; ++k)
        if (Ref<IEnemyBehaviour> b = part->m_Behaviours[k])
            b->AimDefault();
}

Vector3 BossE::PartWorld(int32_t i)
{
    return PartAt(i)->get_transform()->get_position();
}

Color BossE::BaseScreenColour()
{
    return GameControl().get_ScreenColor();
}

void BossE::SetScreenColour(Color c)
{
    GameControl().SetScreenColor(c);
}

bool BossE::Advance(float dt, float d)
{
    timer += dt;
    return timer >= d;
}

void BossE::NextPhase(int32_t next)
{
    phase = next;
    timer = 0;
}

// ---- set-up, reset, stop ----

void BossE::Lookups()
{
    enemyBehaviour089 = FindAll<EnemyBehaviour089>(*this);
    enemyBehaviour088 = FindAll<EnemyBehaviour088>(*this);
    enemyBehaviour087 = FindFirst<EnemyBehaviour087>(*this);
    enemyBehaviour078 = FindAll<EnemyBehaviour078>(*this);
    enemyBehaviour077 = FindFirst<EnemyBehaviour077>(*this);
    enemyBehaviour079 = FindFirst<EnemyBehaviour079>(*this);
    enemyBehaviour090 = FindFirst<EnemyBehaviour090>(*this);
    enemyBehaviour091 = FindAll<EnemyBehaviour091>(*this);
    enemyBehaviour081 = FindFirst<EnemyBehaviour081>(*this);
    if (enemyBehaviour081)
        enemyBehaviour081->Setup(rotorA);
    enemyBehaviour084 = FindAll<EnemyBehaviour084>(*this);
    enemyBehaviour083 = FindFirst<EnemyBehaviour083>(*this);
    enemyBehaviour092 = FindAll<EnemyBehaviour092>(*this);
    enemyBehaviour093 = FindAll<EnemyBehaviour093>(*this);
    enemyBehaviour080 = FindAll<EnemyBehaviour080>(*this);
    enemyBehaviour070 = FindAll<EnemyBehaviour070>(*this);
    enemyBehaviour071 = FindAll<EnemyBehaviour071>(*this);
    enemyBehaviour072 = FindAll<EnemyBehaviour072>(*this);
    enemyBehaviour074 = FindAll<EnemyBehaviour074>(*this);
    enemyBehaviour073 = FindAll<EnemyBehaviour073>(*this);
    enemyBehaviour075 = FindFirst<EnemyBehaviour075>(*this);
    enemyBehaviour076 = FindFirst<EnemyBehaviour076>(*this);
    const bool pairs =
        Length(enemyBehaviour089) >= 2 && Length(enemyBehaviour088) >= 2 && Length(enemyBehaviour078) >= 2 &&
        Length(enemyBehaviour091) >= 2 && Length(enemyBehaviour084) >= 2 && Length(enemyBehaviour092) >= 2 &&
        Length(enemyBehaviour093) >= 2 && Length(enemyBehaviour080) >= 2 && Length(enemyBehaviour070) >= 1 &&
        Length(enemyBehaviour071) >= 1 && Length(enemyBehaviour072) >= 1 && Length(enemyBehaviour074) >= 1 &&
        Length(enemyBehaviour073) >= 1;
    const bool singles = enemyBehaviour087 && enemyBehaviour077 && enemyBehaviour079 && enemyBehaviour090 &&
                         enemyBehaviour081 && enemyBehaviour083 && enemyBehaviour075 && enemyBehaviour076;
    if (!pairs || !singles || PartCount < kPartCount)
        VorlaEngine::Debug::LogError(System::String::Concat(
            get_gameObject()->get_name(),
            tarnic_string_new(": boss E needs its nine parts and every attack behaviour (two of each pair)")));
}

void BossE::Setup()
{
    BossBase::Setup();
    skyColourPropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kSkyTint));
    skyValuePropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kSkyValue));
    steps[kCycle] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepCycle>(this);
    steps[kEntrance] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepEntrance>(this);
    steps[kClawSweep] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepClawSweep>(this);
    steps[kSpinVolley] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepSpinVolley>(this);
    steps[kCrossFire] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepCrossFire>(this);
    steps[kRotorBurst] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepRotorBurst>(this);
    steps[kRise] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepRise>(this);
    steps[kCharge] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepCharge>(this);
    steps[kTwinLance] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepTwinLance>(this);
    steps[kArmSpread] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepArmSpread>(this);
    steps[kArmPull] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepArmPull>(this);
    steps[kDive] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepDive>(this);
    steps[kCoreExposed] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepCoreExposed>(this);
    steps[kLastStand] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepLastStand>(this);
    steps[kDestruction] = TarnicNewDelegate<ActionQueue::Step, &BossE::StepDestruction>(this);
    Lookups();
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t part = 1 + i;
        if (part < PartCount)
            armTransforms[i] = Parts[part]->get_transform();
        if (4 + i < PartCount)
            lowerArmTransforms[i] = Parts[4 + i]->get_transform();
        if (6 + i < PartCount) {
            Ref<Transform> claw = Parts[6 + i]->get_transform();
            clawTransforms[i] = claw->get_childCount() > 0 ? claw->GetChild(0) : claw;
            Ref<Array<Ref<VorlaEngine::ParticleSystem>>> found =
                clawTransforms[i]->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
            EffectArray effects = Array<Ref<VorlaEngine::Component>>::New(Length(found));
            for (int32_t k = 0; k < Length(found); ++k)
                effects[k] = Ref<VorlaEngine::Component>(found[k].Get());
            clawEffects[i] = effects;
        } else {
            clawEffects[i] = Array<Ref<VorlaEngine::Component>>::New(0);
        }
    }
    shellColours = ColoursOf(shellSprites);
    if (Live(eyeSprite)) {
        eyeTransform = eyeSprite->get_transform();
        eyeColour = eyeSprite->get_color();
    }
    glowColoursA = ColoursOf(glowSpritesA);
    glowColoursB = ColoursOf(glowSpritesB);
    bodyWobble->m_Speed = 0.15f;
    bodyWobble->m_Scale = bodyWobbleScale;
    for (int32_t i = 0; i < 2; ++i) {
        Ref<NoiseWobble> w = TarnicNew<NoiseWobble>();
        w->m_Speed = 0.1f;
        w->m_Scale = Vector3(70, 40, 70);
        armWobbles[i] = w;
        if (Live(armTransforms[i]))
            armSprites[i] = armTransforms[i]->GetComponentInChildren<SpriteRenderer>(true);
    }
    finCount = Length(fins);
    finWobble->m_Speed = 0.2f;
    finWobble->m_Scale = Vector3(20, 0, 0);
    finWobbles = Array<Ref<NoiseWobble>>::New(finCount);
    finLamps = Array<SpriteArray>::New(finCount);
    finLampTransforms = Array<TransformArray>::New(finCount);
    for (int32_t i = 0; i < finCount; ++i) {
        Ref<NoiseWobble> w = TarnicNew<NoiseWobble>();
        w->m_Speed = 0.3f;
        w->m_Scale = Vector3(4, 0, 0);
        finWobbles[i] = w;
        SpriteArray lamps =
            Live(fins[i]) ? fins[i]->GetComponentsInChildren<SpriteRenderer>(true) : Array<Ref<SpriteRenderer>>::New(0);
        finLamps[i] = lamps;
        TransformArray t = Array<Ref<Transform>>::New(Length(lamps));
        for (int32_t k = 0; k < Length(lamps); ++k)
            t[k] = lamps[k]->get_transform();
        finLampTransforms[i] = t;
    }
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Disable();
    coreBodySprites =
        PartCount > 0 ? Parts[0]->GetComponentsInChildren<SpriteRenderer>(true) : Array<Ref<SpriteRenderer>>::New(0);
    if (Length(coreBodySprites) > 0)
        bodyColour = coreBodySprites[0]->get_color();
    coreSpriteColours = ColoursOf(coreSprites);
    if (Live(armSprites[0]))
        armSpriteColour = armSprites[0]->get_color();
    markerTransforms = Array<Ref<Transform>>::New(Length(markerSprites));
    for (int32_t i = 0; i < Length(markerSprites); ++i)
        if (Live(markerSprites[i]))
            markerTransforms[i] = markerSprites[i]->get_transform();
    markerColours = ColoursOf(markerSprites);
    sprites = FindFirst<BossESprites>(*this);
    if (sprites)
        sprites->Setup();
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void BossE::Reset()
{
    BossBase::Reset();
    SetFlag(kQuietEnd);
    bodyWobble->m_Speed = 0.15f;
    if (PartCount > 0)
        CorePart = Parts[0];
    homePosition = m_LocalPosition;
    linePending0 = linePending1 = linePending2 = DialogueOn();
    cycleCount = -1;
    stepStack->Clear();
    Push(kCycle);
    Push(kEntrance);
    skyValue = 140.0f;
    bodyWobble->Reseed(100);
    bodyWobble->m_Amplitude = 1.0f;
    if (Live(bodyOffset)) {
        bodyOffset->set_localPosition(Vector3(0, 0, 0));
        bodyOffset->set_eulerAngles(Vector3(0, 0, 0));
    }
    for (int32_t i = 0; i < 2; ++i) {
        armWobbles[i]->Reseed(100);
        armWobbles[i]->m_Amplitude = 1.0f;
        if (Live(armSprites[i]))
            armSprites[i]->set_color(Color(1, 1, 1, 0));
    }
    EnableSprites(shellSprites, false);
    turnSmoothTime = 0.3f;
    turnSpeed = 50.0f;
    targetTurnSpeed = 50.0f;
    turnVelocity = 0;
    finWobble->Reseed(0);
    const Statics& s = GetStatics();
    for (int32_t f = 0; f < finCount; ++f) {
        finWobbles[f]->Reseed(0);
        SpriteArray lamps = finLamps[f];
        for (int32_t j = 0; j < Length(lamps); ++j) {
            lamps[j]->set_enabled(false);
            if (j < 4)
                finLampTransforms[f][j]->set_localScale(s.lampScaleIdle[j]);
        }
    }
    lampFading = redShifting = false;
    if (Live(eyeSprite))
        eyeSprite->set_enabled(false);
    EnableSprites(glowSpritesA, false);
    EnableSprites(glowSpritesB, false);
    if (Live(mainRenderer))
        mainRenderer->set_enabled(true);
    bodyColour.a = 0.3f;
    SetSprites(coreBodySprites, true, bodyColour);
    for (int32_t i = 0; i < Length(coreSprites); ++i)
        if (Live(coreSprites[i])) {
            coreSprites[i]->set_color(coreSpriteColours[i]);
            coreSprites[i]->set_enabled(false);
        }
    Attach(introEffect);
    for (int32_t i = 0; i < 3 && i < PartCount; ++i)
        StartPart(i);
    if (PartCount > 3)
        Parts[3]->Disable();
    phase = 0;
}

void BossE::Stop()
{
    if (Live(m_CachedTransform))
        m_CachedTransform->SetParent(m_HomeParent, true);
    flashObject = nullptr;
    Detach(introEffect);
    SetSkyColour(skyColourDark);
    skyValue = 0;
    WriteSkyValue();
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control) {
        control->SetScreenColor(control->get_ScreenColor());
    }
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        if (Live(stage->mainLight))
            stage->mainLight->set_enabled(true);
    for (int32_t i = 0; i < Length(markerTransforms); ++i)
        if (Live(markerTransforms[i]))
            markerTransforms[i]->SetParent(markerParent, true);
    // At the scene's end the pools return the boss after the stage's objects have gone.
    if (Live(sprites))
        sprites->Hide();
    BossBase::Stop();
}

// ---- per frame ----

bool BossE::UpdateBoss(int32_t index, float dt)
{
    stepStack->Update(dt);
    // The ending's last step deactivates the boss: nothing more of it runs, and the pool
    // takes it back.
    if (!IsActive())
        return false;
    if (!HasFlag(kChanging) && !HasFlag(kDestroyed)) {
        if (StageIndex == 0) {
            for (int32_t i = 0; i < 2; ++i) {
                const Vector3 w = armWobbles[i]->Sample(dt);
                if (Live(armTransforms[i]))
                    armTransforms[i]->set_localPosition(armBasePositions[i] + w);
            }
            SmoothTurn(turnSmoothTime, dt);
            if (Live(rotorA))
                rotorA->Rotate(Vector3(0, 0, 1), turnSpeed * dt);
        } else if (StageIndex == 1) {
            if (!enemyBehaviour083 || !enemyBehaviour083->get_IsBusy()) {
                const Vector3 w = bodyWobble->Sample(dt);
                if (Live(bodyOffset))
                    bodyOffset->set_localPosition(w);
            }
            for (int32_t i = 0; i < 2; ++i) {
                const Vector3 w = armWobbles[i]->Sample(dt);
                if (Live(lowerArmTransforms[i]))
                    lowerArmTransforms[i]->set_localPosition(armBasePositions[i] + w);
            }
            FlapFins(dt);
            SmoothTurn(2.0f, dt);
            if (Live(rotorB))
                rotorB->Rotate(Vector3(0, 0, 1), turnSpeed * dt);
        } else {
            if (PartCount > 3 && !Parts[3]->IsRunning()) {
                SmoothTurn(2.0f, dt);
                if (Live(rotorC))
                    rotorC->Rotate(Vector3(0, 0, 1), turnSpeed * dt);
                if (Live(markerParent)) {
                    const Vector3 p = InGameControl::WorldToScreen(ViewCamera, markerParent->get_position());
                    for (int32_t i = 0; i < Length(markerTransforms); ++i)
                        if (Live(markerTransforms[i]))
                            markerTransforms[i]->set_localPosition(p);
                }
            } else {
                FlapFins(dt);
            }
            const Vector3 w = bodyWobble->Sample(dt);
            if (Live(bodyOffset))
                bodyOffset->set_localPosition(w);
        }
    }
    if (StageIndex >= 1) {
        skyValue += 2.0f * dt;
        WriteSkyValue();
    }
    const bool alive = BossBase::UpdateBoss(index, dt);
    UpdateTints(dt);
    return alive;
}

void BossE::UpdateTints(float dt)
{
    const Statics& s = GetStatics();
    if (lampFading) {
        tintTimer += dt;
        const Color c = s.lampColours[lampIndex];
        if (tintTimer < 1.0f) {
            SetLamps(lampIndex, Color(c.r, c.g, c.b, Easing::InOutQuad(0, 1, tintTimer)));
        } else {
            SetLamps(lampIndex, c);
            lampFading = false;
        }
    }
    if (redShifting) {
        tintTimer += dt;
        if (tintTimer < 0.1f) {
            const float e = Easing::OutQuad(0, 1, tintTimer / 0.1f);
            for (int32_t j = 0; j < 4; ++j)
                SetLamps(j, Color::Lerp(s.lampColours[j], s.redTint, e));
            const Color part = Color::Lerp(Color(0.5f, 0.5f, 0.5f, 1), Color(1, 0.5f, 0.5f, 1), e);
            SetPartsColor(0, part.r, part.g, part.b, part.a);
            SetScreenColour(Color::Lerp(BaseScreenColour(), s.violetTint, e));
        } else {
            for (int32_t j = 0; j < 4; ++j)
                SetLamps(j, s.redTint);
            SetPartsColor(0, 1, 0.5f, 0.5f, 1);
            SetScreenColour(s.violetTint);
            redShifting = false;
        }
    }
}

void BossE::LightNextLamp()
{
    lampFading = true;
    tintTimer = 0;
    lampIndex = lampCount;
    for (int32_t f = 0; f < finCount; ++f) {
        SpriteArray lamps = finLamps[f];
        if (lampIndex < Length(lamps) && Live(lamps[lampIndex])) {
            lamps[lampIndex]->set_enabled(true);
            lamps[lampIndex]->set_color(Color(1, 1, 1, 0));
        }
    }
    FrameworkServices::PlaySoundOnChannel(0, GetStatics().lampCues[lampCount], 6);
    FrameworkServices::PlaySoundOnChannel(0, 256, 4);
    lampCount += 1;
}

void BossE::BeginRedShift()
{
    redShifting = true;
    tintTimer = 0;
    const Statics& s = GetStatics();
    for (int32_t f = 0; f < finCount; ++f) {
        SpriteArray lamps = finLamps[f];
        for (int32_t j = 0; j < Length(lamps); ++j) {
            lamps[j]->set_enabled(true);
            lamps[j]->set_color(s.redTint);
            if (j < 4)
                finLampTransforms[f][j]->set_localScale(s.lampScaleRed[j]);
        }
    }
    for (int32_t k = 0; k < Length(glowSpritesA); ++k)
        if (Live(glowSpritesA[k])) {
            glowSpritesA[k]->set_enabled(true);
            const Color c = glowColoursA[k];
            glowSpritesA[k]->set_color(Color(c.r, c.g, c.b, 0));
        }
    for (int32_t k = 0; k < Length(glowSpritesB); ++k)
        if (Live(glowSpritesB[k])) {
            glowSpritesB[k]->set_enabled(true);
            const Color c = glowColoursB[k];
            glowSpritesB[k]->set_color(Color(c.r, c.g, c.b, 0));
        }
}

void BossE::UpdateEyeFlash(float dt)
{
    if (!Live(eyeSprite) || !eyeSprite->get_enabled())
        return;
    eyeTimer += dt;
    if (eyeTimer < 0.5f) {
        const float t = 2.0f * eyeTimer;
        eyeSprite->set_color(Color(eyeColour.r, eyeColour.g, eyeColour.b, Easing::Linear(1, 0, t)));
        if (Live(eyeTransform))
            eyeTransform->set_localScale(Vector3(Easing::OutQuad(1, 5.5f, t), Easing::OutQuint(4, 0.5f, t), 1));
    } else {
        eyeSprite->set_enabled(false);
    }
}

void BossE::OnDamaged(int32_t attacker, int32_t damage)
{
    BossBase::OnDamaged(attacker, damage);
    UpdateGauge();
    if (!linePending0)
        return;
    const int32_t full = StageHitPoints && StageIndex < StageHitPoints->GetLength() ? StageHitPoints[StageIndex] : 1;
    if (static_cast<float>(HitPoints) / static_cast<float>(full) < 0.8f) {
        if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
            dialogue->TriggerNextSection();
        linePending0 = false;
    }
}

} // namespace Game::InGame

using Game::InGame::BossE;

TARNIC_DEFINE_CLASS(BossE, "Game.InGame", "BossE", [](TarnicClassBuilder& b) {
    typedef BossE C;
    b.Statics<C::Statics>();
    TARNIC_STATIC_FIELD(b, C::Statics, lampScaleIdle);
    TARNIC_STATIC_FIELD(b, C::Statics, lampScaleRed);
    TARNIC_STATIC_FIELD(b, C::Statics, lampColours);
    TARNIC_STATIC_FIELD(b, C::Statics, lampCues);
    TARNIC_STATIC_FIELD(b, C::Statics, lampGroups);
    TARNIC_STATIC_FIELD(b, C::Statics, starPoints);
    b.StaticConstructor(&C::StaticConstructor);
    TARNIC_FIELD(b, C, bodyOffset);
    TARNIC_FIELD(b, C, introEffect);
    TARNIC_FIELD(b, C, rotorA);
    TARNIC_FIELD(b, C, formChangeEffects);
    TARNIC_FIELD(b, C, coreSprites);
    TARNIC_FIELD(b, C, spinners);
    TARNIC_FIELD(b, C, rotorB);
    TARNIC_FIELD(b, C, fins);
    TARNIC_FIELD(b, C, exitPath);
    TARNIC_FIELD(b, C, formOneEffects);
    TARNIC_FIELD(b, C, shellSprites);
    TARNIC_FIELD(b, C, glowSpritesA);
    TARNIC_FIELD(b, C, eyeSprite);
    TARNIC_FIELD(b, C, chargeEffects);
    TARNIC_FIELD(b, C, glowSpritesB);
    TARNIC_FIELD(b, C, rotorC);
    TARNIC_FIELD(b, C, mainRenderer);
    TARNIC_FIELD(b, C, tiltTransforms);
    TARNIC_FIELD(b, C, formTwoEffects);
    TARNIC_FIELD(b, C, markerSprites);
    TARNIC_FIELD(b, C, markerParent);
    TARNIC_FIELD(b, C, fightPoint);
    b.Field("skyValue", &C::skyValue, kTarnicFieldPrivate);
    b.Field("cycleCount", &C::cycleCount, kTarnicFieldPrivate);
    b.Field("stepStack", &C::stepStack, kTarnicFieldPrivate);
    b.Field("bodyWobble", &C::bodyWobble, kTarnicFieldPrivate);
    b.Field("steps", &C::steps, kTarnicFieldPrivate);
    b.Field("phase", &C::phase, kTarnicFieldPrivate);
    b.Field("timer", &C::timer, kTarnicFieldPrivate);
    b.Field("lampCount", &C::lampCount, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, StepCycle);
    TARNIC_METHOD(b, C, StepEntrance);
    TARNIC_METHOD(b, C, StepClawSweep);
    TARNIC_METHOD(b, C, StepSpinVolley);
    TARNIC_METHOD(b, C, StepCrossFire);
    TARNIC_METHOD(b, C, StepRotorBurst);
    TARNIC_METHOD(b, C, StepRise);
    TARNIC_METHOD(b, C, StepCharge);
    TARNIC_METHOD(b, C, StepTwinLance);
    TARNIC_METHOD(b, C, StepArmSpread);
    TARNIC_METHOD(b, C, StepArmPull);
    TARNIC_METHOD(b, C, StepDive);
    TARNIC_METHOD(b, C, StepCoreExposed);
    TARNIC_METHOD(b, C, StepLastStand);
    TARNIC_METHOD(b, C, StepDestruction);
})
