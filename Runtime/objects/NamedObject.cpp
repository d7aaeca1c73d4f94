#include "Runtime/objects/NamedObject.h"

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(NamedObject)
VORLA_REGISTER_ENGINE_CLASS(NamedObject, nullptr, nullptr, nullptr);

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (m_Name == name)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

// "m_Name" as a string. Reading assigns only a changed text, so a checked read of data
// without the field keeps the name and its storage. References: none.
template <class TransferFunction> void NamedObject::TransferFields(TransferFunction& transfer)
{
    TransferName(transfer, 0);
}

template <class TransferFunction> void NamedObject::TransferName(TransferFunction& transfer, int32_t metaFlags)
{
    if constexpr (TransferFunction::IsRemapping()) {
        (void)transfer;
        (void)metaFlags;
    } else {
        BasicEngineString<kMemLabelTempAlloc> name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", metaFlags);
        if constexpr (TransferFunction::IsReading()) {
            if (!(m_Name == name.c_str()))
                m_Name.Assign(name.c_str(), kMemLabelString);
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(NamedObject)

template void NamedObject::TransferName(StreamWriteTransfer&, int32_t);
template void NamedObject::TransferName(StreamReadTransfer&, int32_t);
template void NamedObject::TransferName(SwappedStreamReadTransfer&, int32_t);
template void NamedObject::TransferName(PPtrRemapTransfer&, int32_t);
template void NamedObject::TransferName(TypeTreeGenerator&, int32_t);
template void NamedObject::TransferName(CheckedReadTransfer&, int32_t);

// Derived asset classes transfer this part first.
template void NamedObject::TransferFields(StreamWriteTransfer&);
template void NamedObject::TransferFields(StreamReadTransfer&);
template void NamedObject::TransferFields(SwappedStreamReadTransfer&);
template void NamedObject::TransferFields(PPtrRemapTransfer&);
template void NamedObject::TransferFields(TypeTreeGenerator&);
template void NamedObject::TransferFields(CheckedReadTransfer&);
