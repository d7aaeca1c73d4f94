// The engine's serialization context over a peer-kit bit stream: one routine describes
// both directions of a network view's state or a call's arguments, reading when the
// context reads and writing when it writes. With a current state record each value is
// delta-compressed against the previous record: one bit says whether it changed, and only
// changed values follow (bools always carry their bit and nothing else).
//
// The state record is local (never sent): each value's form in native byte order, in call
// order; a view id takes 12 bytes, a text its int32 length then its bytes.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/foundation/containers/dynamic_array.h"

namespace RakNet {
class BitStream;
}
struct NetworkViewID;
struct Vector3f;
struct Quaternionf;

class BitStream
{
public:
    // Delta use: values are compared with previousState and the pass's record goes to
    // currentState (emptied first).
    BitStream(RakNet::BitStream* stream, dynamic_array<uint8_t>* currentState, const uint8_t* previousState,
              int32_t previousSize, bool isReading);
    BitStream(RakNet::BitStream* stream, bool isReading);

    void Serializen(NetworkViewID& value);
    void Serializef(float& value, float maxDelta);
    void Serializeb(bool& value);
    void Serializei(int32_t& value);
    void Serializes(int16_t& value);
    void Serializec(char& value);
    void Serializev(Vector3f& value, float maxDelta);
    void Serializeq(Quaternionf& value, float maxDelta);
    void Serialize(std::string& value);
    // Raw bytes, never delta-compressed.
    void SerializeBytes(char* bytes, int32_t length);

    bool IsReading() const { return m_IsReading != 0; }
    bool IsWriting() const { return m_IsReading == 0; }
    // Cleared when a read ran out of bits.
    bool IsOk() const { return m_Ok != 0; }
    // Set when a written value was sent (changed, or written without delta).
    bool HasChanged() const { return m_Changed != 0; }
    RakNet::BitStream* GetStream() const { return m_Stream; }
    int32_t GetPreviousPosition() const { return m_PreviousPosition; }

private:
    template <class T, class WireWrite, class WireRead, class Equal>
    void SerializeValue(T& value, WireWrite wireWrite, WireRead wireRead, Equal equal);
    template <class T> T ReadPrevious();
    std::string ReadPreviousText();
    void AppendCurrent(const void* bytes, size_t size);

    RakNet::BitStream* m_Stream;
    int32_t m_PreviousPosition = 0;
    const uint8_t* m_PreviousState = nullptr;
    int32_t m_PreviousSize = 0;
    dynamic_array<uint8_t>* m_CurrentState = nullptr;
    int32_t m_CurrentPosition = 0;
    uint8_t m_Changed = 0;
    uint8_t m_IsReading = 0;
    uint8_t m_Ok = 1;
};
