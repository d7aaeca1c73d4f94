// Stand-ins for the settings managers whose classes have no code in this program: global
// managers registered under the real class id and name, with no serialized fields.
#pragma once

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/GameManager.h"

template <int32_t kID> class StandInManager : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = kID;
    static ClassTypeInfo s_TypeInfo;
    static const char* s_Name;

    StandInManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
    int32_t GetClassIDVirtual() const override { return kID; }

    static Object* Produce(MemoryLabel label, CreationMode mode)
    {
        void* memory = AllocateObjectMemory(sizeof(StandInManager), alignof(StandInManager), label);
        return new (memory) StandInManager(label, mode);
    }
    static void RegisterTypeOnce()
    {
        if (FindTypeInfoByClassID(GlobalGameManager::kClassID) == nullptr)
            GlobalGameManager::RegisterTypeOnce();
        RegisterTypeInfo(kID, &s_TypeInfo, &GlobalGameManager::s_TypeInfo, s_Name, sizeof(StandInManager),
                         &StandInManager::Produce, false);
    }
    // Only when no engine code registers the id.
    static void RegisterUnlessImplemented()
    {
        for (EngineClassRegistrar* r = GetEngineClassRegistrars(); r != nullptr; r = r->next) {
            if (r->classID == kID)
                return;
        }
        RegisterClassID(kID, &RegisterTypeOnce, nullptr, nullptr, nullptr);
    }
};

template <int32_t kID> ClassTypeInfo StandInManager<kID>::s_TypeInfo;

#define VORLA_STAND_IN_MANAGER(id, name) template <> const char* StandInManager<id>::s_Name = name;
