// Test helper: stage placement data as the game's build writes it. A 20-byte header (first
// record offset, record count, record size, part-entry size, behaviour-entry size), then each
// record's fixed part, its part entries and its behaviour entries, all little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace StageTests {

struct PlacementRecord
{
    float trigger = 0;
    int32_t spawn = 1;
    int32_t path = -1;
    float x = 0, y = 0, z = 0;
    int32_t children = 0;
    int32_t kind = 0;
    int32_t ground = 0;
    int32_t guns = 0;
    // Behaviour entries per part; the record stores their sum unless `behaviours` is set.
    std::vector<int32_t> parts;
    int32_t behaviours = -1;
};

struct PlacementLayout
{
    int32_t recordSize = 184;
    int32_t partSize = 16;
    int32_t behaviourSize = 140;
};

inline void PutInt(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

inline void PutFloat(std::vector<uint8_t>& out, size_t at, float f)
{
    int32_t v;
    std::memcpy(&v, &f, sizeof v);
    PutInt(out, at, v);
}

// Each behaviour entry's first int is its index in the record, to tell them apart.
inline std::vector<uint8_t> WritePlacement(const std::vector<PlacementRecord>& records,
                                           const PlacementLayout& layout = PlacementLayout())
{
    std::vector<uint8_t> out(20, 0);
    PutInt(out, 0, 20);
    PutInt(out, 4, static_cast<int32_t>(records.size()));
    PutInt(out, 8, layout.recordSize);
    PutInt(out, 12, layout.partSize);
    PutInt(out, 16, layout.behaviourSize);
    for (const PlacementRecord& r : records) {
        int32_t sum = 0;
        for (int32_t n : r.parts)
            sum += n;
        const int32_t behaviours = r.behaviours >= 0 ? r.behaviours : sum;
        const size_t at = out.size();
        // A record size below the fields' end (a damaged header) still stores the fields.
        const size_t fixed = layout.recordSize < 184 ? 184 : static_cast<size_t>(layout.recordSize);
        out.resize(
            at + fixed + r.parts.size() * layout.partSize + static_cast<size_t>(behaviours) * layout.behaviourSize, 0);
        PutFloat(out, at + 4, r.trigger);
        PutInt(out, at + 8, r.spawn);
        PutInt(out, at + 16, r.path);
        PutFloat(out, at + 32, r.x);
        PutFloat(out, at + 36, r.y);
        PutFloat(out, at + 40, r.z);
        PutInt(out, at + 80, r.children);
        PutInt(out, at + 116, r.kind);
        PutInt(out, at + 148, r.ground);
        PutInt(out, at + 160, r.guns);
        PutInt(out, at + 176, static_cast<int32_t>(r.parts.size()));
        PutInt(out, at + 180, behaviours);
        for (size_t p = 0; p < r.parts.size(); ++p)
            PutInt(out, at + fixed + p * layout.partSize + 12, r.parts[p]);
        const size_t first = at + fixed + r.parts.size() * layout.partSize;
        for (int32_t b = 0; b < behaviours; ++b)
            PutInt(out, first + static_cast<size_t>(b) * layout.behaviourSize, b);
    }
    return out;
}

} // namespace StageTests
