// Out-of-line parts of the stream backends and the remap backend.
#include <algorithm>

#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"

void StreamWriteTransfer::TransferTypeless(int32_t* byteCount, const char*, int32_t)
{
    m_Cache.Write(byteCount, sizeof(int32_t));
}

void StreamWriteTransfer::WriteTypelessData(int32_t byteCount, const void* source)
{
    if (byteCount > 0)
        m_Cache.Write(source, static_cast<size_t>(byteCount));
    Align();
}

template <bool kSwap> bool StreamReadTransferBase<kSwap>::ReadCount(int32_t& count, size_t elementSize)
{
    count = 0;
    ReadScalar(count);
    const uint64_t left = m_Cache.GetBytesLeftInRange();
    if (count < 0 || static_cast<uint64_t>(count) > left / std::max<size_t>(elementSize, 1)) {
        m_Cache.ReportCorrupted();
        count = 0;
        return false;
    }
    return true;
}

template <bool kSwap> void StreamReadTransferBase<kSwap>::TransferTypeless(int32_t* byteCount, const char*, int32_t)
{
    int32_t count = 0;
    ReadCount(count, 1);
    *byteCount = count;
}

template <bool kSwap> void StreamReadTransferBase<kSwap>::ReadTypelessData(int32_t byteCount, void* destination)
{
    if (byteCount <= 0)
        return;
    if (static_cast<uint64_t>(byteCount) > m_Cache.GetBytesLeftInRange()) {
        m_Cache.ReportCorrupted();
        if (destination != nullptr)
            std::memset(destination, 0, static_cast<size_t>(byteCount));
        return;
    }
    if (destination != nullptr)
        m_Cache.Read(destination, static_cast<size_t>(byteCount));
    else
        m_Cache.Skip(static_cast<uint64_t>(byteCount));
    Align();
}

template class StreamReadTransferBase<false>;
template class StreamReadTransferBase<true>;

PPtrRemapTransfer::PPtrRemapTransfer(int32_t flags, bool writeBack)
    : m_Flags(flags), m_Functor(nullptr), m_MetaFlagStack(kMemLabelSerialization), m_CurrentMetaFlags(0),
      m_WriteBack(writeBack)
{
    m_MetaFlagStack.Reserve(4);
    m_MetaFlagStack.push_back(0);
}

void PPtrRemapTransfer::PushMetaFlag(int32_t flags)
{
    m_CurrentMetaFlags = flags | m_MetaFlagStack.back();
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void PPtrRemapTransfer::PopMetaFlag()
{
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void PPtrRemapTransfer::RemapInstanceID(int32_t& instanceID)
{
    if (m_Functor == nullptr)
        return;
    const int32_t result = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
    if (m_WriteBack)
        instanceID = result;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, int32_t)
{
    const InstanceIDRemapPair* pair = Find(instanceID);
    return pair != nullptr ? pair->to : instanceID;
}

const InstanceIDRemapPair* RemapFunctorTempRemapTable::Find(int32_t instanceID) const
{
    const InstanceIDRemapPair* end = m_Pairs + m_Count;
    const InstanceIDRemapPair* it = std::lower_bound(
        m_Pairs, end, instanceID, [](const InstanceIDRemapPair& pair, int32_t id) { return pair.from < id; });
    return it != end && it->from == instanceID ? it : nullptr;
}
