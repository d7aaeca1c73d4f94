// A file time: seconds since the epoch as 48 bits in an 8-byte record; all zero means
// unknown.
#pragma once

#include <cstdint>

struct FileTime
{
    uint16_t high;     // bits 32 to 47
    uint16_t reserved; // kept zero
    uint32_t low;      // bits 0 to 31
};

inline void FileTimeClear(FileTime& time)
{
    time.high = 0;
    time.reserved = 0;
    time.low = 0;
}

inline void FileTimeFromSeconds(uint64_t seconds, FileTime& time)
{
    time.high = static_cast<uint16_t>(seconds >> 32);
    time.reserved = 0;
    time.low = static_cast<uint32_t>(seconds);
}
