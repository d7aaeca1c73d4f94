#include "Game/InGame/system/GameStateHash.h"

#include <cstdio>
#include <cstring>

#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Scripting/VorlaEngine/application/GameStateProbe.h"

namespace Game::InGame {

namespace {

template <class V> uint64_t Fold(uint64_t hash, const V& value)
{
    return VorlaEngine::FoldStateBytes(hash, &value, sizeof value);
}

// Folds the pool's active actors in their list order (the order they were spawned in,
// which the fixed step repeats) and returns how many there are.
int32_t FoldPool(ObjectPool<Actor>* pool, uint64_t& hash)
{
    if (pool == nullptr || !pool->m_ActiveList)
        return 0;
    int32_t count = 0;
    for (auto node = pool->m_ActiveList->m_Head; node; node = node->m_Next) {
        Actor* actor = node->m_Value.Get();
        if (actor == nullptr)
            continue;
        hash = Fold(hash, actor->m_Id.GetRaw());
        hash = Fold(hash, actor->m_Position.x);
        hash = Fold(hash, actor->m_Position.y);
        hash = Fold(hash, actor->m_Position.z);
        hash = Fold(hash, actor->m_State);
        ++count;
    }
    return count;
}

} // namespace

bool ReportGameState(VorlaEngine::GameStateReport& report)
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (!s.initialized)
        return false;
    uint64_t hash = VorlaEngine::kStateHashSeed;
    const struct
    {
        int32_t kind;
        ObjectPool<Actor>* pool;
    } pools[] = {{InGameSystem::kEnemyKind, s.enemyPool.Get()},
                 {InGameSystem::kProjectileKind, s.projectilePool.Get()},
                 {InGameSystem::kItemKind, s.itemPool.Get()},
                 {InGameSystem::kEffectKind, s.effectPool.Get()},
                 {InGameSystem::kDisplayKind, s.displayPool.Get()}};
    char actors[160] = {};
    size_t used = 0;
    for (const auto& entry : pools) {
        hash = Fold(hash, entry.kind);
        const int32_t count = FoldPool(entry.pool, hash);
        hash = Fold(hash, count);
        const int written = std::snprintf(actors + used, sizeof actors - used, "%s%d:%d", used == 0 ? "" : ",",
                                          static_cast<int>(entry.kind), static_cast<int>(count));
        if (written > 0)
            used = std::min(sizeof actors - 1, used + static_cast<size_t>(written));
    }
    double score = 0.0;
    int32_t combo = 0, lives = 0, energy = -1;
    if (s.score) {
        score = s.score->score;
        combo = s.score->get_Combo();
        lives = s.score->get_Lives();
    }
    Ref<Player> craft;
    if (s.playerManager && s.playerManager->TryGetPlayer(0, craft))
        energy = craft->get_Energy();
    const float clock = s.stageEnvironment ? s.stageEnvironment->totalScrollTime : 0.0f;
    hash = Fold(hash, score);
    hash = Fold(hash, combo);
    hash = Fold(hash, lives);
    hash = Fold(hash, energy);
    hash = Fold(hash, clock);
    report.hash = hash;
    std::snprintf(report.summary, sizeof report.summary, "score %.0f combo %d lives %d energy %d clock %.3f actors %s",
                  score, static_cast<int>(combo), static_cast<int>(lives), static_cast<int>(energy),
                  static_cast<double>(clock), actors);
    return true;
}

} // namespace Game::InGame
