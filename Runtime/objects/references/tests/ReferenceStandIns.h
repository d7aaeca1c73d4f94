// Stand-ins for the walks over object references: classes registered under the engine's
// ids and names (materials, textures, scripts, script components) with one reference
// field each, a component with a reference, a component that records messages, and a
// component class whose factory can be switched off to act as a class without code.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/serialization/typetree/TypeTree.h"

// A class registered as kID below kBaseID (C++ base CppBase) holding one reference and
// one number; its reference is one that collectors follow (meta flag 0x40).
template <int32_t kID, int32_t kBaseID, class CppBase> class RefHolder : public CppBase
{
public:
    static constexpr int32_t kClassID = kID;
    static ClassTypeInfo s_TypeInfo;
    static const char* s_Name;
    // While set, the factory gives no object (a class without code).
    static bool s_Uncreatable;
    // Counts the reference walks over objects of this class.
    static int s_RemapWalks;

    RefHolder(MemoryLabel label, CreationMode mode) : CppBase(label, mode) {}
    int32_t GetClassIDVirtual() const override { return kID; }

    PPtr<Object> ref;
    PPtr<Object> plainRef; // without meta flag 0x40
    int32_t value = 0;

    template <class T> void Fields(T& transfer)
    {
        if constexpr (!std::is_base_of_v<GameManager, CppBase>)
            CppBase::TransferFields(transfer);
        transfer.Transfer(ref, "m_Ref", kMetaFlagCollectedRef);
        transfer.Transfer(plainRef, "m_PlainRef");
        transfer.Transfer(value, "m_Value");
    }
    void Transfer(StreamWriteTransfer& t) override { Fields(t); }
    void Transfer(StreamReadTransfer& t) override { Fields(t); }
    void Transfer(PPtrRemapTransfer& t) override
    {
        ++s_RemapWalks;
        Fields(t);
    }

    static Object* Produce(MemoryLabel label, CreationMode mode)
    {
        if (s_Uncreatable)
            return nullptr;
        void* memory = AllocateObjectMemory(sizeof(RefHolder), alignof(RefHolder), label);
        return new (memory) RefHolder(label, mode);
    }
    static void RegisterTypeOnce()
    {
        if (FindTypeInfoByClassID(kBaseID) == nullptr) {
            if (ClassCallbackFunction registerBase = FindRegisterTypeFunction(kBaseID))
                registerBase();
        }
        RegisterTypeInfo(kID, &s_TypeInfo, FindTypeInfoByClassID(kBaseID), s_Name, sizeof(RefHolder), &Produce, false);
    }
    static void Register(ClassCallbackFunction initialize = nullptr)
    {
        RegisterClassID(kID, &RegisterTypeOnce, initialize, nullptr, nullptr);
    }
};

template <int32_t kID, int32_t kBaseID, class CppBase> ClassTypeInfo RefHolder<kID, kBaseID, CppBase>::s_TypeInfo;
template <int32_t kID, int32_t kBaseID, class CppBase> bool RefHolder<kID, kBaseID, CppBase>::s_Uncreatable = false;
template <int32_t kID, int32_t kBaseID, class CppBase> int RefHolder<kID, kBaseID, CppBase>::s_RemapWalks = 0;

typedef RefHolder<21, 130, NamedObject> TestMaterial;
// A texture class still without code of its own (Texture2D has its real class).
typedef RefHolder<117, 27, NamedObject> TestTexture;
typedef RefHolder<115, 49, NamedObject> TestScript;
typedef RefHolder<114, 8, Component> TestScriptBehaviour;
typedef RefHolder<7, 2, Component> RefComponent;
// A component class "without code" while its factory is switched off.
typedef RefHolder<198, 2, Component> TestParticleSystem;
// A per-scene manager (RenderSettings), made for every new scene.
typedef RefHolder<104, 3, LevelGameManager> TestLevelManager;
// Records "OnTransformChildrenChanged" with the ids of the receiver's children at that time.
typedef RefHolder<11, 2, Component> ChildrenReceiver;

struct ReceivedChildrenChanged
{
    int32_t receiverID;
    // Whether every child's GameObject was awake and active when the message came.
    bool childrenActive;
};
extern std::vector<ReceivedChildrenChanged> g_ChildrenChanged;

void RegisterReferenceStandIns();
