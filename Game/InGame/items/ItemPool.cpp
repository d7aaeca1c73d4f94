#include "Game/InGame/items/ItemPool.h"

#include "Game/InGame/items/Item.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

ItemPool::ItemPool()
{
    m_AttractEach = TarnicNewDelegate<ItemAction<Ref<Actor>>, &ItemPool::AttractOne>(this);
    m_SumTrailEach = TarnicNewDelegate<ItemAction<Ref<Actor>>, &ItemPool::SumTrailOne>(this);
}

void ItemPool::AttractAll()
{
    if (m_ActiveList)
        ForEachActive(m_AttractEach);
}

int32_t ItemPool::SumTrailItemValue()
{
    Item::GetStatics().trailTotal = 0;
    if (m_ActiveList)
        ForEachActive(m_SumTrailEach);
    return Item::GetStatics().trailTotal;
}

void ItemPool::AttractOne(Ref<Actor> actor)
{
    Item* item = dynamic_cast<Item*>(actor.Get());
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (item == nullptr || !item->IsActive() || !players)
        return;
    const VorlaEngine::Vector3 at = item->m_Position;
    int32_t slot = -1;
    if (players->TryGetPlayerIndex(slot, true, at.x, at.y, at.z))
        item->Attract(slot);
}

void ItemPool::SumTrailOne(Ref<Actor> actor)
{
    Item* item = dynamic_cast<Item*>(actor.Get());
    if (item != nullptr && item->IsActive() && item->kind == Item::kTrailKind)
        Item::GetStatics().trailTotal += item->value;
}

} // namespace Game::InGame

using Game::InGame::ItemPool;

TARNIC_DEFINE_CLASS(Game::InGame::ItemPool, "Game.InGame", "ItemPool", [](TarnicClassBuilder& b) {
    b.Field("attractEach", &ItemPool::m_AttractEach, kTarnicFieldPrivate);
    b.Field("sumTrailEach", &ItemPool::m_SumTrailEach, kTarnicFieldPrivate);
    TarnicAddConstructor<ItemPool>(b);
    TARNIC_METHOD(b, ItemPool, AttractAll);
    TARNIC_METHOD(b, ItemPool, SumTrailItemValue);
    TARNIC_METHOD(b, ItemPool, AttractOne);
    TARNIC_METHOD(b, ItemPool, SumTrailOne);
})
