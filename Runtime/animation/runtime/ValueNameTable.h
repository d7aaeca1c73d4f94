// The ids of the animation runtime's 103 well-known value names (CRC-32 of each name).
#pragma once

#include <cstdint>

namespace velmora::animation {

struct ValueNameEntry
{
    uint32_t id;
    const char* name;
};

enum
{
    kValueNameCount = 103,
    kValueNameGravityWeight = 43,
};

struct ValueNameTable
{
    ValueNameEntry entries[kValueNameCount];
};

// Built once on the first call from any thread, read-only afterwards; the same table on
// every call.
const ValueNameTable& GetValueNameTable();
// The id of entry index (0 .. 102); 0 outside the table.
uint32_t GetValueNameId(int32_t index);

} // namespace velmora::animation
