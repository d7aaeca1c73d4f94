// Game.ObjectId: the 64-bit identity of a pooled object. From the top: kind (byte 7, the
// owner), sub-kind (byte 6, the owner's row), index (bytes 4-5, the slot in the row) and a
// 32-bit serial renewed on every activation, so that an id kept across a reuse of its
// object no longer matches it. A plain value; ids are made and renewed on the main thread.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

namespace Game {

struct ObjectId
{
    TARNIC_STRUCT(ObjectId)

    struct Statics;
    static Statics& GetStatics();

    ObjectId() = default;
    explicit ObjectId(uint64_t raw) : m_Raw(raw) {}

    static uint64_t MakeKind(int32_t kind) { return static_cast<uint64_t>(static_cast<int64_t>(kind)) << 56; }
    static uint64_t MakeSubKind(int32_t subKind) { return static_cast<uint64_t>(static_cast<int64_t>(subKind)) << 48; }
    static uint64_t MakeIndex(int32_t index) { return static_cast<uint64_t>(static_cast<int64_t>(index)) << 32; }
    static ObjectId FromRaw(uint64_t raw) { return ObjectId(raw); }
    static ObjectId get_None();

    uint8_t GetKind() const { return static_cast<uint8_t>(m_Raw >> 56); }
    uint8_t GetSubKind() const { return static_cast<uint8_t>(m_Raw >> 48); }
    uint16_t GetIndex() const { return static_cast<uint16_t>(m_Raw >> 32); }
    int32_t GetSerial() const { return static_cast<int32_t>(static_cast<uint32_t>(m_Raw)); }
    uint64_t GetRaw() const { return m_Raw; }
    int32_t GetHashCode() const { return GetSerial(); }
    // "0x" and the raw value in 16 hexadecimal digits.
    Ref<System::String> ToString() const;

    // A fresh serial from the shared counter in bits 0-31; the rest stays.
    void NewSerial();
    void SetIndex(uint16_t index) { m_Raw = (m_Raw & ~(uint64_t(0xFFFF) << 32)) | (uint64_t(index) << 32); }

    bool Equals(ObjectId other) const { return m_Raw == other.m_Raw; }
    // False for null; anything but a boxed id raises System.InvalidCastException.
    bool Equals(Ref<System::Object> other) const;
    static bool Equals(ObjectId a, ObjectId b) { return a.m_Raw == b.m_Raw; }
    static bool NotEquals(ObjectId a, ObjectId b) { return a.m_Raw != b.m_Raw; }
    static bool op_Equality(ObjectId a, ObjectId b) { return a.m_Raw == b.m_Raw; }
    static bool op_Inequality(ObjectId a, ObjectId b) { return a.m_Raw != b.m_Raw; }
    static uint64_t op_BitwiseAnd(ObjectId a, ObjectId b) { return a.m_Raw & b.m_Raw; }
    static uint64_t op_BitwiseAnd(ObjectId a, uint64_t b) { return a.m_Raw & b; }

    bool operator==(const ObjectId& other) const { return m_Raw == other.m_Raw; }
    bool operator!=(const ObjectId& other) const { return m_Raw != other.m_Raw; }

    uint64_t m_Raw = 0;
};

struct ObjectId::Statics
{
    ObjectId None;
    // The last serial handed out (0 before the first); it wraps from the largest 32-bit
    // value to the smallest.
    int32_t Serial;
};

inline ObjectId ObjectId::get_None()
{
    return GetStatics().None;
}

} // namespace Game
