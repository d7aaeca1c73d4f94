#include "Runtime/objects/managers/PreloadData.h"

#include "Runtime/objects/EngineClassRegistration.h"

ClassTypeInfo PreloadData::s_TypeInfo;

Object* PreloadData::Produce(MemoryLabel label, CreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(PreloadData), alignof(PreloadData), label);
    return new (memory) PreloadData(label, mode);
}

// Registered below NamedObject, the base of the asset classes (130), which has no code of
// its own yet: its registered record is used as the base.
void PreloadData::RegisterTypeOnce()
{
    const int32_t kNamedObjectClassID = 130;
    if (FindTypeInfoByClassID(kNamedObjectClassID) == nullptr) {
        if (ClassCallbackFunction registerBase = FindRegisterTypeFunction(kNamedObjectClassID))
            registerBase();
    }
    const ClassTypeInfo* base = FindTypeInfoByClassID(kNamedObjectClassID);
    if (base == nullptr) {
        if (FindTypeInfoByClassID(Super::kClassID) == nullptr)
            Super::RegisterTypeOnce();
        base = &Super::s_TypeInfo;
    }
    RegisterTypeInfo(kClassID, &s_TypeInfo, base, "PreloadData", sizeof(PreloadData), &PreloadData::Produce, false);
}

VORLA_REGISTER_ENGINE_CLASS(PreloadData, nullptr, nullptr, nullptr);

PreloadData::PreloadData(MemoryLabel label, CreationMode mode)
    : EditorExtension(label, mode), m_Assets(label), m_Dependencies(label)
{
}

template <class TransferFunction> void PreloadData::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(PreloadData)

void PreloadData::GetAssetInstanceIDs(dynamic_array<int32_t>& out) const
{
    out.Reserve(out.size() + m_Assets.size());
    for (size_t i = 0; i < m_Assets.size(); ++i)
        out.push_back(m_Assets[i].GetInstanceID());
}
