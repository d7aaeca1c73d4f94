// Reads fields from a byte stream: StreamReadTransfer in native byte order,
// SwappedStreamReadTransfer from data written with the other byte order (every scalar and
// count reversed). Counts read from the data are checked against the bytes left in the
// object's range: a count that cannot fit marks the read failed and leaves the value empty.
#pragma once

#include "Runtime/serialization/cache/BufferedCacheReader.h"
#include "Runtime/serialization/transfer/SerializeTraits.h"
#include "Runtime/serialization/transfer/TransferFlags.h"

template <bool kSwap> class StreamReadTransferBase
{
public:
    explicit StreamReadTransferBase(int32_t flags = 0, MemoryLabel label = kMemLabelDefault)
        : m_Flags(flags), m_Label(label)
    {
    }

    int32_t GetFlags() const { return m_Flags; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    BufferedCacheReader& GetCacheReader() { return m_Cache; }
    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    static constexpr bool IsSwapped() { return kSwap; }
    void SetVersion(int32_t) {}

    template <class T> void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // Rounds the read position up to a multiple of 4.
    void Align() { m_Cache.Align(); }

    void ReadDirect(void* destination, size_t size) { m_Cache.Read(destination, size); }

    // Reads the int32 byte count (checked against the range; 0 when it cannot fit).
    void TransferTypeless(int32_t* byteCount, const char* name, int32_t metaFlags = 0);
    // Nothing for a count of 0; otherwise reads the bytes (skips them for a null
    // destination), then aligns.
    void ReadTypelessData(int32_t byteCount, void* destination);
    void EndTypeless() {}

    // Reads an int32 count and checks that count elements of at least elementSize bytes
    // fit in the range; otherwise marks the read failed and returns false.
    bool ReadCount(int32_t& count, size_t elementSize);

    template <class T> void ReadScalar(T& value)
    {
        typedef typename ScalarStorage<T>::Type S;
        if constexpr (std::is_same_v<S, bool>) {
            uint8_t byte = 0;
            m_Cache.Read(&byte, 1);
            value = byte != 0;
        } else {
            S stored;
            m_Cache.Read(&stored, sizeof(stored));
            if constexpr (kSwap)
                SwapEndianBytes(stored);
            value = static_cast<T>(stored);
        }
    }

private:
    template <class T> void TransferArray(dynamic_array<T>& array);

    int32_t m_Flags;
    MemoryLabel m_Label;
    BufferedCacheReader m_Cache;
};

class StreamReadTransfer : public StreamReadTransferBase<false>
{
public:
    using StreamReadTransferBase<false>::StreamReadTransferBase;
};

class SwappedStreamReadTransfer : public StreamReadTransferBase<true>
{
public:
    using StreamReadTransferBase<true>::StreamReadTransferBase;
};

template <MemoryLabel kLabel> void TransferEngineString(BasicEngineString<kLabel>& value, StreamReadTransfer& transfer);
template <MemoryLabel kLabel>
void TransferEngineString(BasicEngineString<kLabel>& value, SwappedStreamReadTransfer& transfer);

template <bool kSwap>
template <class T>
void StreamReadTransferBase<kSwap>::Transfer(T& data, const char*, int32_t metaFlags)
{
    if constexpr (kIsSerializeScalar<T>) {
        ReadScalar(data);
    } else if constexpr (IsEngineStringType<T>::value) {
        if constexpr (kSwap)
            TransferEngineString(data, static_cast<SwappedStreamReadTransfer&>(*this));
        else
            TransferEngineString(data, static_cast<StreamReadTransfer&>(*this));
        Align();
    } else if constexpr (IsDynamicArrayType<T>::value) {
        TransferArray(data);
    } else if constexpr (kSwap) {
        data.Transfer(static_cast<SwappedStreamReadTransfer&>(*this));
    } else {
        data.Transfer(static_cast<StreamReadTransfer&>(*this));
    }
    if (metaFlags & 0x4000)
        Align();
}

template <bool kSwap> template <class T> void StreamReadTransferBase<kSwap>::TransferArray(dynamic_array<T>& array)
{
    int32_t count = 0;
    if (!ReadCount(count, MinimumStreamSize<T>())) {
        array.clear();
        return;
    }
    array.resize(static_cast<size_t>(count));
    if constexpr (!kSwap && kIsSerializeScalar<T> && !std::is_same_v<T, bool> && !std::is_enum_v<T>) {
        m_Cache.Read(array.data(), array.size() * sizeof(T));
    } else {
        for (size_t i = 0; i < array.size(); ++i)
            Transfer(array[i], "data");
    }
}

extern template class StreamReadTransferBase<false>;
extern template class StreamReadTransferBase<true>;
