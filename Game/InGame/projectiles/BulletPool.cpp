#include "Game/InGame/projectiles/BulletPool.h"

#include "Game/InGame/projectiles/IClearable.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

namespace {

IClearable* ClearableOf(Actor* item)
{
    return dynamic_cast<IClearable*>(item);
}

// The pool whose walk is running (main thread only).
BulletPool* g_TickingBulletPool = nullptr;

struct TickingScope
{
    explicit TickingScope(BulletPool* pool) : previous(g_TickingBulletPool) { g_TickingBulletPool = pool; }
    ~TickingScope() { g_TickingBulletPool = previous; }
    BulletPool* previous;
};

} // namespace

BulletPool::BulletPool()
{
    m_ClearItemKind = 3;
    m_CancelEach = TarnicNewDelegate<ItemAction<Ref<Actor>>, &BulletPool::CancelOne>(this);
    m_ClearHostileEach = TarnicNewDelegate<ItemAction<Ref<Actor>>, &BulletPool::ClearHostileOne>(this);
    m_RemoveFriendlyEach = TarnicNewDelegate<ItemAction<Ref<Actor>>, &BulletPool::RemoveFriendlyOne>(this);
}

void BulletPool::CancelAll()
{
    if (m_ActiveList)
        ForEachActive(m_CancelEach);
}

void BulletPool::ClearHostile(int32_t itemKind, int32_t itemIndex)
{
    m_ClearItemKind = itemKind;
    m_ClearItemIndex = itemIndex;
    if (m_ActiveList)
        ForEachActive(m_ClearHostileEach);
}

void BulletPool::RemoveFriendly()
{
    if (m_ActiveList)
        ForEachActive(m_RemoveFriendlyEach);
}

void BulletPool::TickAll(float dt)
{
    if (m_ActiveList) {
        const int32_t capacity = m_ActiveList->m_Capacity;
        if (!m_Moved || m_Moved->GetLength() < capacity) {
            // Made once per size of the pool, never per frame.
            m_Moved = Array<Ref<Actor>>::New(capacity);
            m_MoveTransforms = Array<Ref<VorlaEngine::Transform>>::New(capacity);
            m_MovePositions = Array<VorlaEngine::Vector3>::New(capacity);
            m_MoveCount = 0;
        }
        // Moves left by a walk that ended in an exception.
        WriteMoves();
    }
    {
        TickingScope scope(m_Moved ? this : nullptr);
        ObjectPool<Actor>::TickAll(dt);
    }
    if (m_Moved)
        WriteMoves();
}

bool BulletPool::DeferLocalPosition(Actor* actor, const VorlaEngine::Vector3& position)
{
    BulletPool* pool = g_TickingBulletPool;
    if (pool == nullptr || actor->m_UseWorldPosition)
        return false;
    if (!actor->m_MoveDeferred) {
        if (pool->m_MoveCount >= pool->m_Moved->GetLength())
            return false;
        pool->m_Moved->Data()[pool->m_MoveCount] = actor;
        pool->m_MoveCount += 1;
        actor->m_MoveDeferred = true;
    }
    actor->m_LocalPosition = position;
    actor->m_Position = position;
    return true;
}

void BulletPool::WriteMoves()
{
    const int32_t count = m_MoveCount;
    m_MoveCount = 0;
    if (count == 0)
        return;
    // The objects still waiting (one caught up or given a new position since is done).
    Ref<Actor>* moved = m_Moved->Data();
    Ref<VorlaEngine::Transform>* transforms = m_MoveTransforms->Data();
    VorlaEngine::Vector3* positions = m_MovePositions->Data();
    constexpr int32_t kAhead = 8;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(&moved[i + kAhead].Get()->m_LocalPosition);
        Actor* actor = moved[i].Get();
        if (!actor->m_MoveDeferred)
            continue;
        actor->m_MoveDeferred = false;
        transforms[n] = actor->m_CachedTransform;
        positions[n] = actor->m_LocalPosition;
        ++n;
    }
    VorlaEngine::Transform::SetLocalPositions(m_MoveTransforms, m_MovePositions, n);
}

void BulletPool::CancelOne(Ref<Actor> item)
{
    if (IClearable* clearable = ClearableOf(item.Get()))
        clearable->Cancel(true, 3, 0);
}

void BulletPool::ClearHostileOne(Ref<Actor> item)
{
    IClearable* clearable = ClearableOf(item.Get());
    if (clearable != nullptr && clearable->get_IsHostile())
        clearable->Cancel(true, m_ClearItemKind, m_ClearItemIndex);
}

void BulletPool::RemoveFriendlyOne(Ref<Actor> item)
{
    IClearable* clearable = ClearableOf(item.Get());
    if (clearable != nullptr && !clearable->get_IsHostile())
        clearable->Cancel(false, 3, 0);
}

} // namespace Game::InGame

using Game::InGame::BulletPool;
using Game::InGame::IClearable;

TARNIC_DEFINE_INTERFACE(Game::InGame::IClearable, "Game.InGame", "IClearable", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, IClearable, get_IsHostile);
    TARNIC_METHOD(b, IClearable, Cancel);
})
TARNIC_DEFINE_CLASS(Game::InGame::BulletPool, "Game.InGame", "BulletPool", [](TarnicClassBuilder& b) {
    b.Field("clearItemKind", &BulletPool::m_ClearItemKind);
    b.Field("clearItemIndex", &BulletPool::m_ClearItemIndex);
    b.Field("cancelEach", &BulletPool::m_CancelEach, kTarnicFieldPrivate);
    b.Field("clearHostileEach", &BulletPool::m_ClearHostileEach, kTarnicFieldPrivate);
    b.Field("removeFriendlyEach", &BulletPool::m_RemoveFriendlyEach, kTarnicFieldPrivate);
    b.Field("moved", &BulletPool::m_Moved, kTarnicFieldPrivate);
    b.Field("moveTransforms", &BulletPool::m_MoveTransforms, kTarnicFieldPrivate);
    b.Field("movePositions", &BulletPool::m_MovePositions, kTarnicFieldPrivate);
    b.Field("moveCount", &BulletPool::m_MoveCount, kTarnicFieldPrivate);
    TarnicAddConstructor<BulletPool>(b);
    TARNIC_METHOD(b, BulletPool, CancelAll);
    TARNIC_METHOD(b, BulletPool, ClearHostile);
    TARNIC_METHOD(b, BulletPool, RemoveFriendly);
    TARNIC_METHOD(b, BulletPool, CancelOne);
    TARNIC_METHOD(b, BulletPool, ClearHostileOne);
    TARNIC_METHOD(b, BulletPool, RemoveFriendlyOne);
})
