// Transfer bodies of engine strings: an int32 character count, then the characters; the
// holder aligns after the string. Stored counts are checked against the bytes left.
#include <cstring>

#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

template <MemoryLabel kLabel> void TransferEngineString(BasicEngineString<kLabel>& value, StreamWriteTransfer& transfer)
{
    const int32_t count = static_cast<int32_t>(value.size());
    transfer.GetCacheWriter().Write(&count, sizeof(count));
    transfer.GetCacheWriter().Write(value.data(), value.size());
}

namespace {
template <class Reader, MemoryLabel kLabel> void ReadEngineString(BasicEngineString<kLabel>& value, Reader& transfer)
{
    int32_t count = 0;
    if (!transfer.ReadCount(count, 1) || static_cast<size_t>(count) > BasicEngineString<kLabel>::kMaxLength) {
        value.clear();
        return;
    }
    value.resize(static_cast<size_t>(count));
    if (count != 0)
        transfer.ReadDirect(value.data(), static_cast<size_t>(count));
}
} // namespace

template <MemoryLabel kLabel> void TransferEngineString(BasicEngineString<kLabel>& value, StreamReadTransfer& transfer)
{
    ReadEngineString(value, transfer);
}

template <MemoryLabel kLabel>
void TransferEngineString(BasicEngineString<kLabel>& value, SwappedStreamReadTransfer& transfer)
{
    // Characters are single bytes: only the count is swapped.
    ReadEngineString(value, transfer);
}

template <MemoryLabel kLabel> void TransferEngineString(BasicEngineString<kLabel>&, TypeTreeGenerator& transfer)
{
    transfer.BeginArray(CommonStringAt(kCommonStringArray), CommonStringAt(kCommonStringArray), nullptr,
                        kMetaFlagInnerField);
    transfer.BeginField(CommonStringAt(kCommonStringData), CommonStringAt(kCommonStringChar), nullptr, 0);
    transfer.SetCurrentByteSize(1);
    transfer.EndField();
    transfer.EndVariableSizeField();
    transfer.Align();
}

template <MemoryLabel kLabel> void TransferEngineString(BasicEngineString<kLabel>& value, CheckedReadTransfer& transfer)
{
    int32_t count = static_cast<int32_t>(value.size());
    if (!transfer.BeginArray(CommonStringAt(kCommonStringArray), CommonStringAt(kCommonStringArray), &count))
        return;
    value.resize(static_cast<size_t>(count));
    if (count > 0) {
        const char* charType = CommonStringAt(kCommonStringChar);
        const int probe = transfer.BeginField(CommonStringAt(kCommonStringData), charType, nullptr, false);
        if (probe == CheckedReadTransfer::kFieldMatchedFixedSize &&
            transfer.GetCurrentStoredNode().GetNode().m_ByteSize == 1) {
            // Exactly "char" elements of one byte: one read of all characters.
            const int64_t start = transfer.GetCurrentBytePosition();
            if (count > transfer.GetBytesLeftAt(start)) {
                transfer.GetCacheReader().ReportCorrupted();
                value.clear();
            } else {
                transfer.GetCacheReader().ReadAt(value.data(), static_cast<size_t>(count),
                                                 static_cast<uint64_t>(start));
            }
            transfer.EndField();
        } else {
            if (probe != CheckedReadTransfer::kFieldAbsent)
                transfer.EndField();
            // Element by element, through the converters where the stored type differs.
            dynamic_array<char> characters(kMemLabelTempAlloc);
            characters.resize_uninitialized(static_cast<size_t>(count));
            std::memcpy(characters.data(), value.data(), static_cast<size_t>(count));
            transfer.SetArrayIndex(0);
            for (int32_t i = 0; i < count; ++i)
                transfer.Transfer(characters[static_cast<size_t>(i)], CommonStringAt(kCommonStringData));
            value.Assign(characters.data(), static_cast<size_t>(count));
        }
    }
    transfer.EndArray();
}

#define INSTANTIATE_STRING_TRANSFER(kLabel)                                                                            \
    template void TransferEngineString(BasicEngineString<kLabel>&, StreamWriteTransfer&);                              \
    template void TransferEngineString(BasicEngineString<kLabel>&, StreamReadTransfer&);                               \
    template void TransferEngineString(BasicEngineString<kLabel>&, SwappedStreamReadTransfer&);                        \
    template void TransferEngineString(BasicEngineString<kLabel>&, TypeTreeGenerator&);                                \
    template void TransferEngineString(BasicEngineString<kLabel>&, CheckedReadTransfer&);

INSTANTIATE_STRING_TRANSFER(kMemLabelString)
INSTANTIATE_STRING_TRANSFER(kMemLabelTempAlloc)
