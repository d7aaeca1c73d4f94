// Test helper: a stand-in for an engine class whose code lives elsewhere, registered under
// the real class id, name and base so that class tests, lookups by name and messages see
// it as the engine would. Header-only, so that test programs share it without a library.
#pragma once

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"

// Class kID, registered below the registered class kBaseID; CppBase is its C++ base. Each
// instantiation defines s_Name.
template <int32_t kID, int32_t kBaseID, class CppBase> class StandIn : public CppBase
{
public:
    static constexpr int32_t kClassID = kID;
    static ClassTypeInfo s_TypeInfo;
    static const char* s_Name;

    StandIn(MemoryLabel label, CreationMode mode) : CppBase(label, mode) {}
    int32_t GetClassIDVirtual() const override { return kID; }

    static Object* Produce(MemoryLabel label, CreationMode mode)
    {
        void* memory = AllocateObjectMemory(sizeof(StandIn), alignof(StandIn), label);
        return new (memory) StandIn(label, mode);
    }
    static void RegisterTypeOnce()
    {
        if (FindTypeInfoByClassID(kBaseID) == nullptr) {
            if (ClassCallbackFunction registerBase = FindRegisterTypeFunction(kBaseID))
                registerBase();
        }
        RegisterTypeInfo(kID, &s_TypeInfo, FindTypeInfoByClassID(kBaseID), s_Name, sizeof(StandIn), &Produce, false);
    }
    static void Register() { RegisterClassID(kID, &RegisterTypeOnce, nullptr, nullptr, nullptr); }
    // Only when no engine code registers the id.
    static void RegisterUnlessImplemented()
    {
        for (EngineClassRegistrar* r = GetEngineClassRegistrars(); r != nullptr; r = r->next) {
            if (r->classID == kID)
                return;
        }
        Register();
    }
};

template <int32_t kID, int32_t kBaseID, class CppBase> ClassTypeInfo StandIn<kID, kBaseID, CppBase>::s_TypeInfo;

// A class registered by id, name and base only, as a class described without code: no
// factory produces it. Each instantiation defines s_Name.
template <int32_t kID, int32_t kBaseID> class DescribedOnlyClass
{
public:
    static constexpr int32_t kClassID = kID;
    static ClassTypeInfo s_TypeInfo;
    static const char* s_Name;

    static void RegisterTypeOnce()
    {
        if (FindTypeInfoByClassID(kBaseID) == nullptr) {
            if (ClassCallbackFunction registerBase = FindRegisterTypeFunction(kBaseID))
                registerBase();
        }
        RegisterTypeInfo(kID, &s_TypeInfo, FindTypeInfoByClassID(kBaseID), s_Name, 0, nullptr, false);
    }
    static void Register() { RegisterClassID(kID, &RegisterTypeOnce, nullptr, nullptr, nullptr); }
};

template <int32_t kID, int32_t kBaseID> ClassTypeInfo DescribedOnlyClass<kID, kBaseID>::s_TypeInfo;
