// Test helper: packed data files as the game's build writes them. The table of contents
// sits at the base offset (a signed 32-bit count, then per entry a 32-byte name field, the
// offset relative to the base and the size); the entries' bytes follow the table.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace DataTests {

std::string InPersistentFolder(const std::string& name); // TestStartup.cpp

struct PackedEntry
{
    std::string name; // written into the 32-byte field as it stands (cut at 32)
    std::vector<uint8_t> data;
    // When set, the record says these instead of where the data went and its length (a
    // container's record gives the size of its pixel data alone).
    std::optional<int32_t> size = std::nullopt;
    std::optional<int32_t> offset = std::nullopt;
};

inline void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// The file's bytes: `base` filler bytes, the table, then the entries' data.
inline std::vector<uint8_t> PackedFile(const std::vector<PackedEntry>& entries, int32_t base = 0)
{
    std::vector<uint8_t> out(static_cast<size_t>(base), 0xEE);
    PutInt(out, static_cast<int32_t>(entries.size()));
    int32_t at = 4 + 40 * static_cast<int32_t>(entries.size());
    for (const PackedEntry& e : entries) {
        uint8_t field[32] = {};
        std::memcpy(field, e.name.data(), e.name.size() < 32 ? e.name.size() : 32);
        out.insert(out.end(), field, field + 32);
        PutInt(out, e.offset.value_or(at));
        PutInt(out, e.size.value_or(static_cast<int32_t>(e.data.size())));
        at += static_cast<int32_t>(e.data.size());
    }
    for (const PackedEntry& e : entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// A DDS container: "DDS " and 124 header bytes, then the payload.
inline std::vector<uint8_t> DdsEntry(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    out.resize(128, 0x11);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A PVR version 3 container: 52 header bytes whose last four give the metadata length,
// the metadata, then the payload.
inline std::vector<uint8_t> PvrEntry(int32_t metadata, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out = {'P', 'V', 'R', 3};
    out.resize(48, 0x22);
    PutInt(out, metadata);
    out.resize(out.size() + static_cast<size_t>(metadata > 0 ? metadata : 0), 0x33);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace DataTests
