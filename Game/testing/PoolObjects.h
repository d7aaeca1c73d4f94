// Tear-down of a pool a fixture made: every object of every row is destroyed, so that the
// sanitized run's leak checker finds none left over.
#pragma once

#include "Game/framework/actors/Actor.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace GameTests {

template <class Pool> void DestroyPoolObjects(Pool* pool)
{
    for (int32_t r = 0; pool != nullptr && pool->m_Instances && r < pool->m_Instances->GetLength(); ++r) {
        Array<Ref<Game::Actor>>* slots = pool->GetRowInstances(r).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->m_NativeObject != nullptr)
                DestroyObjectImmediate(
                    static_cast<::Object*>(ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
    }
}

} // namespace GameTests
