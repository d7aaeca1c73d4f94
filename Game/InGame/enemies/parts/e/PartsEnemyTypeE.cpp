#include "Game/InGame/enemies/parts/e/PartsEnemyTypeE.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour061.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour062.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour063.h"
#include "Game/InGame/enemies/parts/e/EnemyBehaviour068.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

PartsEnemyTypeE::PartsEnemyTypeE()
    : shakeOnDefeat(false), pattern(0), homePosition(0, 0, 0), homeRotation(Quaternion::get_identity())
{
}

void PartsEnemyTypeE::OnInit()
{
    StageEnemy::OnInit();
    homePosition = get_transform()->get_localPosition();
    homeRotation = get_transform()->get_localRotation();
    behaviours063 = GetComponentsInChildren<EnemyBehaviour063>(true);
    behaviours062 = GetComponentsInChildren<EnemyBehaviour062>(true);
    behaviours061 = GetComponentsInChildren<EnemyBehaviour061>(true);
    behaviours068 = GetComponentsInChildren<EnemyBehaviour068>(true);
}

void PartsEnemyTypeE::PlayEffects(bool play)
{
    const HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    Ref<GameCallback> hook = play ? hooks.PlayParticle : hooks.StopParticle;
    for (int32_t i = 0; hook && effects && i < effects->GetLength(); ++i)
        if (VorlaEngine::Object::op_Implicit(effects[i]))
            hook->Invoke(effects[i]);
}

void PartsEnemyTypeE::StopPatterns()
{
    for (int32_t i = 0; behaviours063 && i < behaviours063->GetLength(); ++i)
        behaviours063[i]->Stop();
    for (int32_t i = 0; behaviours062 && i < behaviours062->GetLength(); ++i)
        behaviours062[i]->Stop();
    for (int32_t i = 0; behaviours061 && i < behaviours061->GetLength(); ++i)
        behaviours061[i]->Stop();
    for (int32_t i = 0; behaviours068 && i < behaviours068->GetLength(); ++i)
        behaviours068[i]->Stop();
}

void PartsEnemyTypeE::OnActivate(int32_t)
{
    // At its authored pose before the parts take their first positions.
    SetPosition(homePosition.x, homePosition.y, homePosition.z);
    SetLocalRotation(homeRotation);
    BeginStage(kStageBits, 0);
    // Beginning the parts begins every pattern below them; only Engage starts the attack.
    StopPatterns();
    if (!IsLowQuality())
        PlayEffects(true);
}

void PartsEnemyTypeE::OnDeactivate()
{
    StageEnemy::OnDeactivate();
    PlayEffects(false);
}

bool PartsEnemyTypeE::OnUpdate(int32_t, float dt)
{
    return engaged ? UpdateParts(dt) : true;
}

void PartsEnemyTypeE::Engage()
{
    if (!HasFlag(kEngageable) || engaged)
        return;
    engaged = true;
    EnableAllCollision();
    ResetPartsColor();
    if (pattern == 0) {
        for (int32_t i = 0; behaviours063 && i < behaviours063->GetLength(); ++i)
            behaviours063[i]->Begin(0, 1.5000299f);
        for (int32_t j = 0; behaviours062 && j < behaviours062->GetLength(); ++j)
            behaviours062[j]->Begin(0, static_cast<float>(j) * 0.583345f + 0.50000995f);
    } else if (pattern == 1) {
        for (int32_t i = 0; behaviours061 && i < behaviours061->GetLength(); ++i)
            behaviours061[i]->Begin(0, static_cast<float>(i) * 2.0000398f + 0.50000995f);
        const int32_t n = behaviours068 ? behaviours068->GetLength() : 0;
        for (int32_t j = 0; j < n; ++j)
            behaviours068[j]->Begin(0, static_cast<float>(j) * 2.0000398f / static_cast<float>(n) + 2.5167167f);
    }
}

void PartsEnemyTypeE::OnDefeated(int32_t)
{
    // Gone at once: the pool takes it back after this frame.
    Kill();
    engaged = false;
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (s.stageEnvironment)
        s.stageEnvironment->Apply();
    PlayEffects(false);
    if (!IsLowQuality())
        PlayEffect();
    if (shakeOnDefeat && s.control)
        s.control->Shake(true, 1.0f, 20.0f);
    const Vector3 main = MainPartPosition();
    PlayDestroyEffect(false, true, main.x, main.y, main.z, 0.4f);
    FrameworkServices::PlaySound(0, kDefeatCue);
    const Vector3 at = get_transform()->get_position();
    if (s.effectPool && s.effectPool->m_ActiveList) {
        Ref<Actor> blast;
        if (kBlastKind < s.effectPool->m_RowCount && s.effectPool->Spawn(kBlastKind, blast, at.x, at.y, at.z))
            if (Ref<ParticleEffect> particles = TarnicIsInst<ParticleEffect>(blast.Get())) {
                particles->SetLayer(1.5f);
                particles->SetLocalRotation(get_transform()->get_localRotation());
            }
        Ref<Actor> sparks;
        if (kBurstKind < s.effectPool->m_RowCount && s.effectPool->Spawn(kBurstKind, sparks, at.x, at.y, at.z))
            if (Ref<ParticleBurst> burst = TarnicIsInst<ParticleBurst>(sparks.Get())) {
                burst->Emit(0, 15, 100.0f, 1.0f);
                burst->Emit(1, 8, 150.0f, 1.0f);
            }
    }
    // The screen wave comes with the control's post effects; without them there is none.
    if (s.control && s.control->waveEffect && VorlaEngine::Object::op_Implicit(ViewCamera))
        s.control->StartScreenWave(ViewCamera->WorldToViewportPoint(at), 0.3f);
    const VorlaEngine::Color grey = DirectionTable::GetStatics().grey;
    SetPartsColor(1, grey.r, grey.g, grey.b, grey.a);
    if (s.dialogue)
        s.dialogue->TriggerNextSection();
    if (s.control)
        s.control->voiceBlocked = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeE, "Game.InGame", "PartsEnemyTypeE", [](TarnicClassBuilder& b) {
    using Game::InGame::PartsEnemyTypeE;
    TarnicAddConstructor<PartsEnemyTypeE>(b);
    b.Field("effects", &PartsEnemyTypeE::effects);
    b.Field("shakeOnDefeat", &PartsEnemyTypeE::shakeOnDefeat);
    b.Field("pattern", &PartsEnemyTypeE::pattern);
    b.Field("homePosition", &PartsEnemyTypeE::homePosition, kTarnicFieldPrivate);
    b.Field("homeRotation", &PartsEnemyTypeE::homeRotation, kTarnicFieldPrivate);
    b.Field("behaviours063", &PartsEnemyTypeE::behaviours063, kTarnicFieldPrivate);
    b.Field("behaviours062", &PartsEnemyTypeE::behaviours062, kTarnicFieldPrivate);
    b.Field("behaviours061", &PartsEnemyTypeE::behaviours061, kTarnicFieldPrivate);
    b.Field("behaviours068", &PartsEnemyTypeE::behaviours068, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PartsEnemyTypeE, Engage);
})
