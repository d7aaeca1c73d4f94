#include "Runtime/scripting/TextAsset.h"

#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TextAsset)

TextAsset::TextAsset(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}

bool TextAsset::SetScript(const EngineString& text, bool)
{
    m_Script = text;
    return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
    static const EngineString* const empty = new EngineString();
    return *empty;
}

template <class TransferFunction> void TextAsset::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
    if constexpr (!TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Script, "m_Script", 0x4000001);
        transfer.Transfer(m_PathName, "m_PathName", 1);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(TextAsset)

template void TextAsset::TransferFields(StreamWriteTransfer&);
template void TextAsset::TransferFields(StreamReadTransfer&);
template void TextAsset::TransferFields(SwappedStreamReadTransfer&);
template void TextAsset::TransferFields(PPtrRemapTransfer&);
template void TextAsset::TransferFields(TypeTreeGenerator&);
template void TextAsset::TransferFields(CheckedReadTransfer&);
