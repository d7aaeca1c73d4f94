#include "Runtime/network/BitStream.h"

#include <cmath>
#include <cstring>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/StringCompressor.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/network/NetworkViewID.h"

BitStream::BitStream(RakNet::BitStream* stream, dynamic_array<uint8_t>* currentState, const uint8_t* previousState,
                     int32_t previousSize, bool isReading)
    : m_Stream(stream), m_PreviousState(previousState), m_PreviousSize(previousState != nullptr ? previousSize : 0),
      m_CurrentState(currentState), m_IsReading(isReading ? 1 : 0)
{
    if (m_CurrentState != nullptr)
        m_CurrentState->clear();
}

BitStream::BitStream(RakNet::BitStream* stream, bool isReading) : BitStream(stream, nullptr, nullptr, 0, isReading) {}

template <class T> T BitStream::ReadPrevious()
{
    T value{};
    if (m_PreviousState != nullptr && m_PreviousPosition >= 0 &&
        static_cast<int64_t>(m_PreviousPosition) + static_cast<int64_t>(sizeof(T)) <= m_PreviousSize)
        std::memcpy(&value, m_PreviousState + m_PreviousPosition, sizeof(T));
    m_PreviousPosition += static_cast<int32_t>(sizeof(T));
    return value;
}

std::string BitStream::ReadPreviousText()
{
    const int32_t length = ReadPrevious<int32_t>();
    if (length <= 0)
        return std::string();
    std::string text;
    if (m_PreviousState != nullptr && m_PreviousPosition >= 0 &&
        static_cast<int64_t>(m_PreviousPosition) + length <= m_PreviousSize)
        text.assign(reinterpret_cast<const char*>(m_PreviousState) + m_PreviousPosition, length);
    m_PreviousPosition += length;
    return text;
}

void BitStream::AppendCurrent(const void* bytes, size_t size)
{
    if (m_CurrentState == nullptr || size == 0)
        return;
    const size_t at = m_CurrentState->size();
    m_CurrentState->resize_uninitialized(at + size);
    std::memcpy(m_CurrentState->data() + at, bytes, size);
    m_CurrentPosition += static_cast<int32_t>(size);
}

template <class T, class WireWrite, class WireRead, class Equal>
void BitStream::SerializeValue(T& value, WireWrite wireWrite, WireRead wireRead, Equal equal)
{
    if (m_CurrentState == nullptr) {
        if (m_IsReading) {
            if (!wireRead(value))
                m_Ok = 0;
        } else {
            wireWrite(value);
            m_Changed = 1;
        }
        return;
    }
    const T previous = ReadPrevious<T>();
    if (m_IsReading) {
        bool changed = false;
        if (!m_Stream->ReadBit(changed)) {
            m_Ok = 0;
            value = previous;
        } else if (!changed) {
            value = previous;
        } else if (!wireRead(value)) {
            m_Ok = 0;
        }
        AppendCurrent(&value, sizeof(T));
        return;
    }
    if (equal(value, previous)) {
        m_Stream->Write0();
        AppendCurrent(&previous, sizeof(T));
    } else {
        m_Stream->Write1();
        wireWrite(value);
        AppendCurrent(&value, sizeof(T));
        m_Changed = 1;
    }
}

namespace {
template <class T> bool Same(const T& a, const T& b)
{
    return a == b;
}
} // namespace

void BitStream::Serializen(NetworkViewID& value)
{
    SerializeValue(
        value, [this](const NetworkViewID& v) { v.Write(*m_Stream); },
        [this](NetworkViewID& v) { return v.Read(*m_Stream); }, Same<NetworkViewID>);
}

void BitStream::Serializef(float& value, float maxDelta)
{
    SerializeValue(
        value, [this](float v) { m_Stream->Write(v); }, [this](float& v) { return m_Stream->Read(v); },
        [maxDelta](float a, float b) { return std::fabs(a - b) <= maxDelta; });
}

void BitStream::Serializei(int32_t& value)
{
    SerializeValue(
        value, [this](int32_t v) { m_Stream->Write(v); }, [this](int32_t& v) { return m_Stream->Read(v); },
        Same<int32_t>);
}

void BitStream::Serializes(int16_t& value)
{
    SerializeValue(
        value, [this](int16_t v) { m_Stream->Write(v); }, [this](int16_t& v) { return m_Stream->Read(v); },
        Same<int16_t>);
}

void BitStream::Serializec(char& value)
{
    SerializeValue(
        value, [this](char v) { m_Stream->Write(v); }, [this](char& v) { return m_Stream->Read(v); }, Same<char>);
}

void BitStream::Serializeb(bool& value)
{
    const uint8_t previous = m_CurrentState != nullptr ? ReadPrevious<uint8_t>() : 0;
    if (m_IsReading) {
        bool bit = false;
        if (m_Stream->ReadBit(bit))
            value = bit;
        else
            m_Ok = 0;
    } else {
        m_Stream->WriteBit(value);
        if (m_CurrentState == nullptr || (value ? 1 : 0) != previous)
            m_Changed = 1;
    }
    const uint8_t local = value ? 1 : 0;
    AppendCurrent(&local, 1);
}

void BitStream::Serializev(Vector3f& value, float maxDelta)
{
    Serializef(value.x, maxDelta);
    Serializef(value.y, maxDelta);
    Serializef(value.z, maxDelta);
}

void BitStream::Serializeq(Quaternionf& value, float maxDelta)
{
    Serializef(value.x, maxDelta);
    Serializef(value.y, maxDelta);
    Serializef(value.z, maxDelta);
    Serializef(value.w, maxDelta);
}

void BitStream::Serialize(std::string& value)
{
    RakNet::StringCompressor* compressor = RakNet::StringCompressor::Instance();
    const uint32_t kMax = RakNet::StringCompressor::kMaxCharacters;
    if (m_CurrentState == nullptr) {
        if (m_IsReading) {
            if (!compressor->DecodeString(&value, kMax, m_Stream))
                value.clear();
        } else {
            compressor->EncodeString(value, kMax, m_Stream);
            m_Changed = 1;
        }
        return;
    }
    const std::string previous = ReadPreviousText();
    if (m_IsReading) {
        bool changed = false;
        if (!m_Stream->ReadBit(changed) || !changed) {
            value = previous;
        } else {
            std::string decoded;
            value = compressor->DecodeString(&decoded, kMax, m_Stream) ? decoded : previous;
        }
    } else if (value == previous) {
        m_Stream->Write0();
    } else {
        m_Stream->Write1();
        compressor->EncodeString(value, kMax, m_Stream);
        m_Changed = 1;
    }
    // The text as the receiver will hold it: what was sent, cut like the encoder cuts.
    const int32_t length = static_cast<int32_t>(value.size() < kMax ? value.size() : kMax);
    AppendCurrent(&length, sizeof(length));
    AppendCurrent(value.data(), static_cast<size_t>(length));
}

void BitStream::SerializeBytes(char* bytes, int32_t length)
{
    if (bytes == nullptr || length <= 0)
        return;
    if (m_IsReading) {
        if (!m_Stream->Read(bytes, static_cast<uint32_t>(length)))
            m_Ok = 0;
    } else {
        m_Stream->Write(bytes, static_cast<uint32_t>(length));
        m_Changed = 1;
    }
}
