#include "Game/InGame/collision/CollisionSystem.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using ColliderList = System::Collections::Generic::List<Ref<Collider>>;

CollisionSystem::CollisionSystem(int32_t capacity)
{
    m_Colliders = Array<Ref<Collider>>::New(capacity > 0 ? capacity : 0);
    for (int32_t i = 0; i < m_Colliders->GetLength(); ++i)
        m_Colliders[i] = TarnicNew<Collider>();
    m_Groups = Array<Ref<ColliderList>>::New(kGroupCount);
    for (int32_t i = 0; i < kGroupCount; ++i)
        m_Groups[i] = TarnicNew<ColliderList>();
}

Ref<ColliderList> CollisionSystem::GetGroup(int32_t group)
{
    if (group < 0 || group >= kGroupCount)
        return nullptr;
    Ref<ColliderList> list = m_Groups[group];
    for (int32_t i = list->get_Count() - 1; i >= 0; --i) {
        if (!list->get_Item(i)->m_Enabled)
            list->RemoveAt(i);
    }
    return list;
}

Ref<Collider> CollisionSystem::Register(int32_t group, Ref<ICollisionOwner> owner, Ref<System::Object> ownerData,
                                        int32_t index)
{
    Ref<ColliderList> list = GetGroup(group);
    if (!list)
        return nullptr;
    for (int32_t i = 0; i < m_Colliders->GetLength(); ++i) {
        Ref<Collider> collider = m_Colliders[i];
        if (collider->m_Enabled)
            continue;
        collider->m_Enabled = true;
        collider->m_Group = group;
        collider->m_Owner = owner;
        collider->m_OwnerData = ownerData;
        collider->m_Index = index;
        collider->m_Depth = 0;
        list->Add(collider);
        return collider;
    }
    return nullptr;
}

int32_t CollisionSystem::GetFreeCount() const
{
    int32_t free = 0;
    for (int32_t i = 0; i < m_Colliders->GetLength(); ++i)
        free += m_Colliders->Data()[i]->m_Enabled ? 0 : 1;
    return free;
}

} // namespace Game::InGame

using Game::InGame::CollisionSystem;

TARNIC_DEFINE_CLASS(Game::InGame::CollisionSystem, "Game.InGame", "CollisionSystem", [](TarnicClassBuilder& b) {
    b.Field("colliders", &CollisionSystem::m_Colliders);
    b.Field("groups", &CollisionSystem::m_Groups);
    TarnicAddConstructor<CollisionSystem, int32_t>(b);
    TARNIC_METHOD(b, CollisionSystem, Register);
    TARNIC_METHOD(b, CollisionSystem, GetGroup);
    TARNIC_METHOD(b, CollisionSystem, GetFreeCount);
})
