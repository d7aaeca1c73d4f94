// Game.InGame.BulletPool: the pool of every projectile (in-game system slot 8, object-id
// kind 1): sub-kind 0 the enemy bullet, 1 the player's shot, 2 and 3 the two bombs, 4 the
// second projectile class. Its three sweeps cancel the active objects in active-list order,
// each taken as an IClearable (an object without the interface is passed over). The
// visitors are made once by the constructor. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/ObjectPool.h"

namespace Game::InGame {

class BulletPool final : public ObjectPool<Actor>
{
    TARNIC_CLASS_WITH_CTORS(BulletPool, ObjectPool<Actor>)

    static constexpr int32_t kKind = 1;
    static constexpr int32_t kHostileBullet = 0;
    static constexpr int32_t kPlayerShot = 1;

    BulletPool();

    // Every active object vanishes without an item.
    void CancelAll();
    // Every hostile object vanishes, dropping that item (the in-game control's bullet clear).
    void ClearHostile(int32_t itemKind, int32_t itemIndex);
    // Every friendly object goes at once.
    void RemoveFriendly();
    // The pool's tick, with the transforms of the objects that moved written together after
    // the walk (each object's own positions are current at once; see Actor::CatchUpTransform).
    void TickAll(float dt);
    // During a pool's TickAll: takes the actor's new local position, written to its transform
    // after the walk, and answers true. Otherwise (no tick running, an actor tracking its world
    // position, no room) false, and nothing is changed.
    static bool DeferLocalPosition(Actor* actor, const VorlaEngine::Vector3& position);

    int32_t m_ClearItemKind;
    int32_t m_ClearItemIndex;
    Ref<ItemAction<Ref<Actor>>> m_CancelEach;
    Ref<ItemAction<Ref<Actor>>> m_ClearHostileEach;
    Ref<ItemAction<Ref<Actor>>> m_RemoveFriendlyEach;
    // The tick's moved objects and, at the write, their transforms and positions.
    Ref<Array<Ref<Actor>>> m_Moved;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_MoveTransforms;
    Ref<Array<VorlaEngine::Vector3>> m_MovePositions;
    int32_t m_MoveCount;

    // ---- internal: the visitors' methods ----
    void CancelOne(Ref<Actor> item);
    void ClearHostileOne(Ref<Actor> item);
    void RemoveFriendlyOne(Ref<Actor> item);
    void WriteMoves();
};

} // namespace Game::InGame
