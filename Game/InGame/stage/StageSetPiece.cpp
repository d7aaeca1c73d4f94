#include "Game/InGame/stage/StageSetPiece.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/StageEnemy.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/ObjectId.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

StageSetPiece::StageSetPiece()
    : enemyCount(0), running(false), risePhase(0), riseTimer(0), currentEnemy(0), cued(false), lastPoint(0),
      effectPlaying(false)
{
}

void StageSetPiece::Init()
{
    ownTransform = get_transform();
    enemies = GetComponentsInChildren<PartsEnemy>(true);
    enemyCount = enemies->GetLength();
    cueTargets = Array<Ref<IStageCue>>::New(enemyCount);
    for (int32_t i = 0; i < enemyCount; ++i) {
        enemies[i]->Init(ObjectId(ObjectId::MakeKind(EnemyPool::kKind) | ObjectId::MakeIndex(i)));
        cueTargets[i] = Ref<IStageCue>(dynamic_cast<IStageCue*>(enemies[i].Get()));
    }
    queue = TarnicNew<ActionQueue>(2);
    steps = Array<Ref<ActionQueue::Step>>::New(2);
    steps[0] = TarnicNewDelegate<ActionQueue::Step, &StageSetPiece::StepRise>(this);
    if (VorlaEngine::Object::op_Implicit(effect)) {
        Ref<VorlaEngine::Transform> moved = effect->get_transform();
        moved->SetParent(ownTransform->get_parent());
        moved->set_position(Vector3(2300, -500, 600));
        moved->set_eulerAngles(Vector3(0, 0, 0));
    }
    // The meshes are drawn as they are: their CPU copies go once they are uploaded.
    Ref<Array<Ref<VorlaEngine::MeshFilter>>> filters = GetComponentsInChildren<VorlaEngine::MeshFilter>(true);
    for (int32_t i = 0; i < filters->GetLength(); ++i)
        if (Ref<VorlaEngine::Mesh> mesh = filters[i]->get_sharedMesh())
            mesh->UploadMeshData(true);
    running = false;
}

void StageSetPiece::Begin()
{
    if (!queue)
        return; // never initialised by its area
    queue->Clear();
    queue->Enqueue(steps[0]);
    for (int32_t i = 0; i < enemyCount; ++i) {
        Ref<PartsEnemy> enemy = enemies[i];
        const Vector3 at = enemy->get_transform()->get_localPosition();
        enemy->Activate(i, at.x, at.y, at.z);
        enemy->SetFlag(kActiveBits);
    }
    running = true;
    risePhase = 0;
    riseTimer = 0;
    currentEnemy = 0;
    cued = false;
    if (IsLowQuality())
        if (Ref<StageEnvironment> env = InGameSystem::GetStatics().stageEnvironment)
            if (env->scenery)
                env->scenery->HideArea(1);
}

void StageSetPiece::Stop()
{
    effectPlaying = false;
    if (Ref<GameCallback> stop = HxLib::HxUtility::GetStatics().StopParticle)
        if (VorlaEngine::Object::op_Implicit(effect))
            stop->Invoke(effect);
    for (int32_t i = 0; i < enemyCount; ++i)
        enemies[i]->Deactivate();
    running = false;
}

bool StageSetPiece::IsLowQuality()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    return control && control->lowQuality;
}

bool StageSetPiece::IsEffectPlaying()
{
    // Whether the rise started it and nothing stopped it since: a stopped effect whose
    // particles still fade (alive, even "playing" to the engine) is not stopped again.
    return effectPlaying;
}

bool StageSetPiece::AnyEscortActive()
{
    Ref<EnemyPool> pool = InGameSystem::GetStatics().enemyPool;
    if (!pool || !escortRows)
        return false;
    for (int32_t i = 0; i < escortRows->GetLength(); ++i) {
        // A negative row would ask the pool for any active enemy at all.
        if (escortRows[i] >= 0 && pool->AnyActive(escortRows[i]))
            return true;
    }
    return false;
}

bool StageSetPiece::StepRise(float dt)
{
    if (risePhase == 0) {
        if (!IsLowQuality())
            if (Ref<GameCallback> play = HxLib::HxUtility::GetStatics().PlayParticle)
                if (VorlaEngine::Object::op_Implicit(effect))
                    effectPlaying = play->Invoke(effect);
        ownTransform->set_localPosition(Vector3(0, kRiseFrom, 0));
        ownTransform->set_localEulerAngles(Vector3(-10, 0, 0));
        risePhase = 1;
        return true;
    }
    riseTimer += dt;
    float t = riseTimer * kRiseRate;
    bool more = true;
    if (t >= 1) {
        t = 1;
        risePhase = 0;
        more = false;
    }
    const float height = Easing::InOutQuad(kRiseFrom, kRiseTo, t);
    ownTransform->set_localPosition(Vector3(0, height, 0));
    ownTransform->set_localEulerAngles(
        Vector3::Lerp(Vector3(-20, 70, 0), Vector3(0, 0, 0), Easing::InOutCubic(0, 1, t)));
    if (height > kEffectStopHeight && IsEffectPlaying()) {
        effectPlaying = false;
        if (Ref<GameCallback> stop = HxLib::HxUtility::GetStatics().StopParticle)
            stop->Invoke(effect);
    }
    return more;
}

void StageSetPiece::UpdatePiece(float dt)
{
    if (!running)
        return;
    queue->Update(dt);
    for (int32_t i = 0; i < enemyCount; ++i)
        if (enemies[i]->IsActive())
            enemies[i]->Tick(i, dt);
    UpdateEnemies();
}

void StageSetPiece::UpdateEnemies()
{
    // Past the last enemy there is nothing left to fight (the index would leave the array).
    if (currentEnemy >= enemyCount || currentEnemy > kMaxEnemies)
        return;
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    Ref<StageEnvironment> env = hub.stageEnvironment;
    if (!env)
        return;
    if (!env->waiting) {
        cued = false;
        if (enemies[currentEnemy]->HasFlag(PartsEnemy::kDestroyed))
            ++currentEnemy;
        const int32_t point = env->get_PointIndex();
        if (point == lastPoint)
            return;
        lastPoint = point;
        if (currentEnemy < enemyCount && ((currentEnemy == 3 && point == 28) || (currentEnemy == 2 && point == 20))) {
            if (StageEnemy* staged = dynamic_cast<StageEnemy*>(enemies[currentEnemy].Get()))
                staged->SwitchForm();
            if (point == 28)
                FrameworkServices::PlaySound(0, kFormCue);
        }
        return;
    }
    if (cued) {
        if (currentEnemy == 4 && !AnyEscortActive())
            enemies[4]->Destroy(0, 1.0f);
        return;
    }
    cued = true;
    if (currentEnemy == 4)
        return;
    if (currentEnemy == 3) {
        enemies[3]->Destroy(0, 1.0f);
        env->Apply();
        return;
    }
    if (cueTargets[currentEnemy])
        cueTargets[currentEnemy]->Engage();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::StageSetPiece, "Game.InGame", "StageSetPiece", [](TarnicClassBuilder& b) {
    using Game::InGame::StageSetPiece;
    TarnicAddConstructor<StageSetPiece>(b);
    TARNIC_IMPLEMENTS(b, StageSetPiece, Game::InGame::IAreaObject);
    constexpr uint16_t kRunTime = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Field("effect", &StageSetPiece::effect);
    b.Field("ownTransform", &StageSetPiece::ownTransform, kRunTime);
    b.Field("enemies", &StageSetPiece::enemies, kRunTime);
    b.Field("cueTargets", &StageSetPiece::cueTargets, kRunTime);
    b.Field("enemyCount", &StageSetPiece::enemyCount, kRunTime);
    b.Field("queue", &StageSetPiece::queue, kRunTime);
    b.Field("running", &StageSetPiece::running, kRunTime);
    b.Field("risePhase", &StageSetPiece::risePhase, kRunTime);
    b.Field("riseTimer", &StageSetPiece::riseTimer, kRunTime);
    b.Field("currentEnemy", &StageSetPiece::currentEnemy, kRunTime);
    b.Field("cued", &StageSetPiece::cued, kRunTime);
    b.Field("lastPoint", &StageSetPiece::lastPoint, kRunTime);
    b.Field("steps", &StageSetPiece::steps, kRunTime);
    b.Field("effectPlaying", &StageSetPiece::effectPlaying, kRunTime);
    b.Field("escortRows", &StageSetPiece::escortRows);
    TARNIC_METHOD(b, StageSetPiece, Begin);
    TARNIC_METHOD(b, StageSetPiece, Stop);
    TARNIC_METHOD(b, StageSetPiece, UpdatePiece);
    TARNIC_METHOD(b, StageSetPiece, StepRise);
})
