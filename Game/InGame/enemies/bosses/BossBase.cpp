#include "Game/InGame/enemies/bosses/BossBase.h"

#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/sound/SoundService.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

int32_t At(const Ref<Array<int32_t>>& table, int32_t i)
{
    return table && i >= 0 && i < table->GetLength() ? table[i] : 0;
}

} // namespace

BossBase::Statics& BossBase::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossBase::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.AnnounceCues = Array<int32_t>::New(2);
    s.AnnounceCues[0] = 117;
    s.AnnounceCues[1] = 155;
}

InGameControl& BossBase::GameControl()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (!control)
        tarnic_codegen_raise_null_reference_exception();
    return *control.Get();
}

InGameHud* BossBase::BossHud()
{
    Ref<InGameHud> hud = InGameSystem::GetStatics().hud;
    return VorlaEngine::Object::op_Implicit(hud) ? hud.Get() : nullptr;
}

BossBase::BossBase()
    : BaseDirection(0, 0, -1), TimeLimit(0), StageCount(1), StageIndex(1), TotalHitPoints(1), RemainingHitPoints(1),
      TurnVelocity(0), TurnSmoothTime(0.3f), Facing(0, 0, -1)
{
}

void BossBase::Setup()
{
    SetupParts();
    const int32_t stages = StageHitPoints ? StageHitPoints->GetLength() : 0;
    const int32_t scores = StageScores ? StageScores->GetLength() : 0;
    Ref<System::String> name = get_gameObject()->get_name();
    if (stages == 0)
        VorlaEngine::Debug::LogError(System::String::Concat(
            name, tarnic_string_new(": the boss has no stage hit points; it fights one stage of 1 hit point")));
    else if (scores < stages)
        VorlaEngine::Debug::LogError(System::String::Concat(
            name, tarnic_string_new(": the boss has fewer stage scores than stages; the missing ones count 0")));
    StageCount = stages > 0 ? stages : 1;
    TotalHitPoints = 0;
    for (int32_t i = 0; i < stages; ++i)
        TotalHitPoints += StageHitPoints[i];
    if (stages == 0)
        TotalHitPoints = 1;
    // The meshes are only drawn from now on: the readable copies go.
    Ref<Array<Ref<VorlaEngine::MeshFilter>>> filters = GetComponentsInChildren<VorlaEngine::MeshFilter>(true);
    for (int32_t i = 0; filters && i < filters->GetLength(); ++i)
        if (Ref<VorlaEngine::Mesh> mesh = filters[i]->get_sharedMesh(); VorlaEngine::Object::op_Implicit(mesh))
            mesh->UploadMeshData(true);
}

void BossBase::EnterStage()
{
    const bool empty = !StageHitPoints || StageHitPoints->GetLength() == 0;
    SetHitPoints(empty ? 1 : At(StageHitPoints, StageIndex));
    Score = At(StageScores, StageIndex);
}

void BossBase::ShowStageMarks()
{
    if (InGameHud* hud = BossHud())
        hud->SetBossStageMarks(StageHitPoints, TotalHitPoints, RemainingHitPoints);
}

void BossBase::SetSoundBlockWhenLow()
{
    if (RemainingHitPoints < kLowHitPoints)
        GameControl().voiceBlocked = true;
}

void BossBase::Reset()
{
    PartsEnemy::Reset();
    StageIndex = 0;
    EnterStage();
    RemainingHitPoints = TotalHitPoints;
    TurnVelocity = 0;
    InWorldView = true;
    SetFlag(kBossFlags);
    ShowStageMarks();
}

void BossBase::Stop()
{
    DisableParts();
    if (InGameHud* hud = BossHud())
        hud->SetBossGaugeShown(false, 0);
    GameControl().SetClockRunning(false);
}

bool BossBase::UpdateBoss(int32_t, float dt)
{
    InGameControl& control = GameControl();
    if (control.get_ClockRunning() && control.get_ClockTime() > TimeLimit)
        if (OnTimeLimit(control.get_ClockTime(), TimeLimit))
            control.SetClockRunning(false);
    return UpdateParts(dt);
}

bool BossBase::OnTimeLimit(float, float)
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (s.dialogue)
        s.dialogue->Stop(true);
    if (s.playerManager) {
        s.playerManager->SetPlayerModeAtCurrent(false);
        s.playerManager->SetMode(false);
    }
    GameControl().GameOver();
    return true;
}

void BossBase::Finish()
{
    InGameControl& control = GameControl();
    if (!NextStage()) {
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(false, 0);
        control.SetClockRunning(false);
        if (!HasFlag(kQuietEnd)) {
            if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
                players->SetMode(false);
            if (Ref<SoundService> sound = FrameworkServices::GetStatics().sound)
                sound->FadeOutBgm(kBgmFade);
            control.SetPauseLock(false);
        }
    }
    control.voiceBlocked = false;
}

bool BossBase::NextStage()
{
    StageIndex += 1;
    if (StageIndex >= StageCount)
        return false;
    EnterStage();
    ShowStageMarks();
    SetSoundBlockWhenLow();
    ClearFlag(kDestroyed);
    return true;
}

void BossBase::UpdateGauge()
{
    RemainingHitPoints = HitPoints;
    SetSoundBlockWhenLow();
    for (int32_t i = StageIndex + 1; i < StageCount; ++i)
        RemainingHitPoints += At(StageHitPoints, i);
    if (InGameHud* hud = BossHud())
        hud->SetBossGaugeValue(static_cast<float>(RemainingHitPoints) / static_cast<float>(TotalHitPoints));
}

void BossBase::SetVulnerable(bool on)
{
    if (on) {
        ClearFlag(kUntouchable);
        ClearPartsState(EnemyPart::kNoCollision);
        ResetPartsColor();
    } else {
        SetFlag(kUntouchable);
        SetPartsState(EnemyPart::kNoCollision);
    }
}

void BossBase::ResetFacing(Ref<VorlaEngine::Transform> model)
{
    model->set_localRotation(GameConfig::GetStatics().rotationIdentity);
    Facing = BaseDirection;
}

void BossBase::AimAtPlayer(Ref<VorlaEngine::Transform> model, float dt)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 player;
    if (!players || !players->TryGetPlayerPosition(0, player, true))
        return;
    TurnTowardsPoint(model, dt, player.x, player.y);
}

void BossBase::TurnTowardsPoint(Ref<VorlaEngine::Transform> model, float dt, float x, float y)
{
    const Vector3 core = get_CorePart() ? CorePart->m_ScreenPosition : Vector3(0, 0, 0);
    Vector3 direction(x - core.x, 0, y - core.y);
    MathUtil::NormalizeXZ(direction);
    TurnTowards(model, dt, direction);
}

void BossBase::TurnTowards(Ref<VorlaEngine::Transform> model, float dt, Vector3 direction)
{
    MathUtil::NormalizeXZ(Facing);
    float current = MathUtil::AngleBetween(BaseDirection, Facing);
    if (Facing.x > 0)
        current = -current;
    float target = MathUtil::AngleBetween(BaseDirection, direction);
    if (direction.x > 0)
        target = -target;
    target = target < -kMaxTurn ? -kMaxTurn : (target > kMaxTurn ? kMaxTurn : target);
    MathUtil::SmoothDamp(current, TurnVelocity, target, TurnSmoothTime, dt, std::numeric_limits<float>::infinity());
    const Quaternion rotation = Quaternion::AngleAxis(current, UpAxis());
    model->set_localRotation(rotation);
    Facing = rotation * BaseDirection;
}

bool BossBase::SpawnEffect(bool world, int32_t count0, int32_t count1, float x, float y, float z, float radius,
                           float speed)
{
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    Ref<Actor> spawned;
    if (!effects || !effects->Spawn(world ? kWorldBurst : kFieldBurst, spawned, x, y, z))
        return false;
    ParticleBurst* burst = dynamic_cast<ParticleBurst*>(spawned.Get());
    if (burst == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    if (!world)
        radius *= 0.1f;
    burst->Emit(0, count0, radius, speed);
    burst->Emit(1, count1, radius, 1.0f);
    return true;
}

} // namespace Game::InGame

using Game::InGame::BossBase;

TARNIC_DEFINE_CLASS(BossBase, "Game.InGame", "BossBase", [](TarnicClassBuilder& b) {
    b.Statics<BossBase::Statics>();
    TARNIC_STATIC_FIELD(b, BossBase::Statics, AnnounceCues);
    b.StaticConstructor(&BossBase::StaticConstructor);
    b.Field("BaseDirection", &BossBase::BaseDirection, kTarnicFieldPrivate);
    TARNIC_FIELD(b, BossBase, TimeLimit);
    TARNIC_FIELD(b, BossBase, StageScores);
    TARNIC_FIELD(b, BossBase, StageHitPoints);
    b.Field("StageCount", &BossBase::StageCount, kTarnicFieldPrivate);
    b.Field("StageIndex", &BossBase::StageIndex, kTarnicFieldPrivate);
    b.Field("TotalHitPoints", &BossBase::TotalHitPoints, kTarnicFieldPrivate);
    b.Field("RemainingHitPoints", &BossBase::RemainingHitPoints, kTarnicFieldPrivate);
    b.Field("TurnVelocity", &BossBase::TurnVelocity, kTarnicFieldPrivate);
    b.Field("TurnSmoothTime", &BossBase::TurnSmoothTime, kTarnicFieldPrivate);
    b.Field("Facing", &BossBase::Facing, kTarnicFieldPrivate);
    TARNIC_METHOD(b, BossBase, NextStage);
    TARNIC_METHOD(b, BossBase, UpdateGauge);
    TARNIC_METHOD(b, BossBase, GetStageIndex);
    TARNIC_METHOD(b, BossBase, SetVulnerable);
    TARNIC_METHOD(b, BossBase, SpawnEffect);
})
