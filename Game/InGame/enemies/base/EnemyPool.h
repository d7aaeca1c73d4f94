// Game.InGame.EnemyPool: the pool of every pooled enemy (in-game system slot 7, object-id kind
// 4; sub-kind = enemy prefab entry). Besides spawning and ticking it creates the entries every
// stage uses and those of the stage in play, finds the active enemy nearest to a point and
// destroys every enemy (or every enemy of one entry) at once without crediting a player. The
// two delegates are made once by the constructor: the queries allocate nothing. Main thread
// only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/ObjectPool.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class PartsEnemy;

class EnemyPool final : public ObjectPool<Actor>
{
    TARNIC_CLASS_WITH_CTORS(EnemyPool, ObjectPool<Actor>)

    static constexpr int32_t kKind = 4;

    EnemyPool();

    // Creates every object of the entries all stages use (nothing before the rows are read).
    void PreloadCommon();
    // The same for the entries of the save's current stage (1-5; another number loads none).
    void PreloadStage();
    // Destroys the objects of the current stage's entries (nothing for a stage outside 1-5).
    void UnloadStage();
    // The active, hittable enemy nearest to the point; false when there is none.
    bool FindNearest(Ref<PartsEnemy>& enemy, float x, float y, float z);
    // Every part of every hittable active enemy destroyed at once, no player credited.
    void DestroyAll();
    // The same for the enemies of one entry; 0 or less: every enemy.
    void DestroyAllOfKind(int32_t subKind);

    VorlaEngine::Vector3 m_ReferencePoint;
    int32_t m_DestroyFilter;
    Ref<ItemAction<Ref<Actor>>> m_DestroyVisitor;
    Ref<ItemKey<Ref<Actor>>> m_DistanceSelector;

    // ---- internal: the delegates' methods ----
    void DestroyOne(Ref<Actor> item);
    float DistanceTo(Ref<Actor> item);

private:
    // The entries of the save's current stage, or null outside 1-5.
    static Ref<Array<int32_t>> CurrentStageEntries();
};

} // namespace Game::InGame
