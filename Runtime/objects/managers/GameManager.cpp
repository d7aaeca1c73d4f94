#include "Runtime/objects/managers/GameManager.h"

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GameManager)
VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(LevelGameManager)
VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GlobalGameManager)

VORLA_REGISTER_ENGINE_CLASS(GameManager, nullptr, nullptr, nullptr);
VORLA_REGISTER_ENGINE_CLASS(LevelGameManager, nullptr, nullptr, nullptr);
VORLA_REGISTER_ENGINE_CLASS(GlobalGameManager, nullptr, nullptr, nullptr);

// The stored form is the Object part only: no fields of its own.
template <class TransferFunction> void GameManager::TransferFields(TransferFunction& transfer)
{
    (void)transfer;
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(GameManager)

void GameManager::CleanupOnMainThread()
{
    ManagerContext& context = GetManagerContext();
    for (int i = 0; i < ManagerContext::kManagerCount; ++i) {
        if (context.m_Managers[i] == this)
            context.m_Managers[i] = nullptr;
    }
}

const char* LevelGameManager::GetName() const
{
    return GetClassName();
}

const char* GlobalGameManager::GetName() const
{
    return GetClassName();
}
