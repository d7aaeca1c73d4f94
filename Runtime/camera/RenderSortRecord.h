// Records that the render loops sort before drawing: render records by group, key and
// priority, and keyed records by their leading key. The fields after the sort fields are
// the loops' payload.
#pragma once

#include <cstdint>

struct RenderSortRecord
{
    uint64_t sortKey;
    uint32_t sortGroup;
    uint16_t sortPriority;
    uint16_t subsetIndex;
    uint32_t nodeIndex;
    uint32_t materialIndex;
};

struct KeyedSortRecord
{
    uint64_t key;
    uint64_t value;
};
