#include "Runtime/objects/managers/PreloadData.h"

#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_OBJECT_CLASS(PreloadData)
VORLA_REGISTER_ENGINE_CLASS(PreloadData, nullptr, nullptr, nullptr);

PreloadData::PreloadData(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Assets(label), m_Dependencies(label)
{
}

template <class TransferFunction> void PreloadData::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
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
