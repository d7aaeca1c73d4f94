// Test helper: pack files as the pack streamer reads them. At the base offset the table (a
// signed 32-bit count, then per entry a 32-byte name field, the data offset from the pack
// start and the data size), then each entry: a 52-byte image header whose int32 at byte 48
// is the metadata length, the metadata, the data. Used by the tests and the fuzz target's
// seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace StageTests {

struct PackImage
{
    std::string name;
    int32_t metadata; // bytes of metadata between the header and the data
    std::vector<uint8_t> data;
};

inline void PutInt32(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    if (out.size() < at + 4)
        out.resize(at + 4, 0);
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

inline int32_t ReadInt32(const std::vector<uint8_t>& in, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return static_cast<int32_t>(value);
}

// The file's bytes: `base` filler bytes, the table, then the images.
inline std::vector<uint8_t> PackFile(const std::vector<PackImage>& images, int32_t base = 0)
{
    std::vector<uint8_t> out(static_cast<size_t>(base), 0xEE);
    PutInt32(out, out.size(), static_cast<int32_t>(images.size()));
    int32_t at = 4 + 40 * static_cast<int32_t>(images.size());
    std::vector<uint8_t> bodies;
    for (const PackImage& image : images) {
        uint8_t field[32] = {};
        std::memcpy(field, image.name.data(), image.name.size() < 32 ? image.name.size() : 32);
        out.insert(out.end(), field, field + 32);
        PutInt32(out, out.size(), at);
        PutInt32(out, out.size(), static_cast<int32_t>(image.data.size()));
        std::vector<uint8_t> body = {'P', 'V', 'R', 3};
        body.resize(48, 0x22);
        PutInt32(body, 48, image.metadata);
        body.resize(body.size() + static_cast<size_t>(image.metadata), 0x33);
        body.insert(body.end(), image.data.begin(), image.data.end());
        at += static_cast<int32_t>(body.size());
        bodies.insert(bodies.end(), body.begin(), body.end());
    }
    out.insert(out.end(), bodies.begin(), bodies.end());
    return out;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace StageTests
