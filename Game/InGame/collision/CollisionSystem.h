// Game.InGame.CollisionSystem: a fixed store of colliders handed out to owners by group.
// A collider is free while it is not enabled; Disable gives it back.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/collections/TarnicList.h"

namespace Game::InGame {

class CollisionSystem final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CollisionSystem, System::Object)

    static constexpr int32_t kGroupCount = 8;

    explicit CollisionSystem(int32_t capacity);

    // A free collider, enabled and added to the group's list, or null when none is free or
    // the group is out of range.
    Ref<Collider> Register(int32_t group, Ref<ICollisionOwner> owner, Ref<System::Object> ownerData, int32_t index);
    // The enabled colliders of the group (disabled ones are dropped from the list first).
    Ref<System::Collections::Generic::List<Ref<Collider>>> GetGroup(int32_t group);
    int32_t GetFreeCount() const;

    Ref<Array<Ref<Collider>>> m_Colliders;
    Ref<Array<Ref<System::Collections::Generic::List<Ref<Collider>>>>> m_Groups;
};

} // namespace Game::InGame
