// Writes fields to a byte stream in native byte order.
#pragma once

#include "Runtime/serialization/cache/BufferedCacheWriter.h"
#include "Runtime/serialization/transfer/SerializeTraits.h"
#include "Runtime/serialization/transfer/TransferFlags.h"

class StreamWriteTransfer
{
public:
    explicit StreamWriteTransfer(int32_t flags = 0) : m_Flags(flags) {}

    int32_t GetFlags() const { return m_Flags; }
    BufferedCacheWriter& GetCacheWriter() { return m_Cache; }
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsRemapping() { return false; }
    void SetVersion(int32_t) {}

    template <class T> void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // Pads with zero bytes until the position is a multiple of 4.
    void Align() { m_Cache.Align(); }

    // Typeless data: the int32 byte count, then the bytes and an align.
    void TransferTypeless(int32_t* byteCount, const char* name, int32_t metaFlags = 0);
    void WriteTypelessData(int32_t byteCount, const void* source);
    void EndTypeless() {}

    void WriteDirect(const void* source, size_t size) { m_Cache.Write(source, size); }

private:
    template <class T> void WriteScalar(const T& value)
    {
        const typename ScalarStorage<T>::Type stored = static_cast<typename ScalarStorage<T>::Type>(value);
        m_Cache.Write(&stored, sizeof(stored));
    }
    template <class T> void TransferArray(dynamic_array<T>& array);

    int32_t m_Flags;
    BufferedCacheWriter m_Cache;
};

template <MemoryLabel kLabel>
void TransferEngineString(BasicEngineString<kLabel>& value, StreamWriteTransfer& transfer);

template <class T> void StreamWriteTransfer::Transfer(T& data, const char*, int32_t metaFlags)
{
    if constexpr (kIsSerializeScalar<T>) {
        WriteScalar(data);
    } else if constexpr (IsEngineStringType<T>::value) {
        TransferEngineString(data, *this);
        Align();
    } else if constexpr (IsDynamicArrayType<T>::value) {
        TransferArray(data);
    } else {
        data.Transfer(*this);
    }
    if (metaFlags & 0x4000)
        Align();
}

template <class T> void StreamWriteTransfer::TransferArray(dynamic_array<T>& array)
{
    const int32_t count = static_cast<int32_t>(array.size());
    m_Cache.Write(&count, sizeof(count));
    if constexpr (kIsSerializeScalar<T> && !std::is_same_v<T, bool> && !std::is_enum_v<T>) {
        m_Cache.Write(array.data(), array.size() * sizeof(T));
    } else {
        for (size_t i = 0; i < array.size(); ++i)
            Transfer(array[i], "data");
    }
}
