#include "Game/InGame/enemies/base/EnemyPool.h"

#include <limits>

#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

namespace {

constexpr int32_t kAllOfThem = 2147483647;

} // namespace

EnemyPool::EnemyPool() : m_ReferencePoint(0, 0, 0), m_DestroyFilter(-1)
{
    m_DestroyVisitor = TarnicNewDelegate<ItemAction<Ref<Actor>>, &EnemyPool::DestroyOne>(this);
    m_DistanceSelector = TarnicNewDelegate<ItemKey<Ref<Actor>>, &EnemyPool::DistanceTo>(this);
}

Ref<Array<int32_t>> EnemyPool::CurrentStageEntries()
{
    Ref<SaveData> save = FrameworkServices::GetSaveData();
    const int32_t stage = save ? save->stage : 0;
    if (stage < 1 || stage > DirectionTable::kStageCount)
        return nullptr;
    return DirectionTable::GetStatics().stageEnemyEntries[stage - 1];
}

void EnemyPool::PreloadCommon()
{
    if (m_Rows)
        PrewarmRows(DirectionTable::GetStatics().preloadedEnemyEntries, kAllOfThem);
}

void EnemyPool::PreloadStage()
{
    Ref<Array<int32_t>> entries = CurrentStageEntries();
    if (m_Rows && entries)
        PrewarmRows(entries, kAllOfThem);
}

void EnemyPool::UnloadStage()
{
    Ref<Array<int32_t>> entries = CurrentStageEntries();
    if (m_Rows && entries)
        DestroyRows(entries);
}

bool EnemyPool::FindNearest(Ref<PartsEnemy>& enemy, float x, float y, float z)
{
    enemy = nullptr;
    m_ReferencePoint = VorlaEngine::Vector3(x, y, z);
    Ref<Actor> found;
    if (!m_ActiveList || !FindBest(m_DistanceSelector, true, found))
        return false;
    enemy = TarnicIsInst<PartsEnemy>(found.Get());
    return static_cast<bool>(enemy);
}

void EnemyPool::DestroyAll()
{
    DestroyAllOfKind(-1);
}

void EnemyPool::DestroyAllOfKind(int32_t subKind)
{
    m_DestroyFilter = subKind;
    if (m_ActiveList)
        ForEachActive(m_DestroyVisitor);
}

void EnemyPool::DestroyOne(Ref<Actor> item)
{
    if (m_DestroyFilter > 0 && item->m_Id.GetSubKind() != m_DestroyFilter)
        return;
    PartsEnemy* enemy = dynamic_cast<PartsEnemy*>(item.Get());
    if (enemy == nullptr || enemy->HasFlag(PartsEnemy::kUntouchable))
        return;
    enemy->DestroyAllParts(-1);
}

float EnemyPool::DistanceTo(Ref<Actor> item)
{
    PartsEnemy* enemy = dynamic_cast<PartsEnemy*>(item.Get());
    if (enemy == nullptr || !enemy->IsActive() || enemy->HasFlag(PartsEnemy::kUntouchable) || !enemy->CorePart)
        return std::numeric_limits<float>::infinity();
    const VorlaEngine::Vector3 d = enemy->CorePart->get_transform()->get_position() - m_ReferencePoint;
    return d.get_magnitude();
}

} // namespace Game::InGame

using Game::InGame::EnemyPool;

TARNIC_DEFINE_CLASS(Game::InGame::EnemyPool, "Game.InGame", "EnemyPool", [](TarnicClassBuilder& b) {
    b.Field("referencePoint", &EnemyPool::m_ReferencePoint);
    b.Field("destroyFilter", &EnemyPool::m_DestroyFilter);
    b.Field("destroyVisitor", &EnemyPool::m_DestroyVisitor, kTarnicFieldPrivate);
    b.Field("distanceSelector", &EnemyPool::m_DistanceSelector, kTarnicFieldPrivate);
    TarnicAddConstructor<EnemyPool>(b);
    TARNIC_METHOD(b, EnemyPool, PreloadCommon);
    TARNIC_METHOD(b, EnemyPool, PreloadStage);
    TARNIC_METHOD(b, EnemyPool, UnloadStage);
    TARNIC_METHOD(b, EnemyPool, DestroyAll);
    TARNIC_METHOD(b, EnemyPool, DestroyAllOfKind);
    TARNIC_METHOD(b, EnemyPool, DestroyOne);
    TARNIC_METHOD(b, EnemyPool, DistanceTo);
})
