#include "Game/InGame/projectiles/BulletPool.h"

#include "Game/InGame/projectiles/IClearable.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

namespace {

IClearable* ClearableOf(Actor* item)
{
    return dynamic_cast<IClearable*>(item);
}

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
    TarnicAddConstructor<BulletPool>(b);
    TARNIC_METHOD(b, BulletPool, CancelAll);
    TARNIC_METHOD(b, BulletPool, ClearHostile);
    TARNIC_METHOD(b, BulletPool, RemoveFriendly);
    TARNIC_METHOD(b, BulletPool, CancelOne);
    TARNIC_METHOD(b, BulletPool, ClearHostileOne);
    TARNIC_METHOD(b, BulletPool, RemoveFriendlyOne);
})
