#include "Runtime/foundation/containers/VoxelFaceCache.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const uint64_t kCellSeed = 0xDEADBEEF186726FEull;

struct VoxelFaceValue
{
    unsigned char data[VoxelFaceCache::kDataSize];
    int32_t a;
    int32_t b;
};

// The key already mixes its bits; the table uses its upper half.
struct VoxelKeyHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key >> 32); }
};

} // namespace

struct VoxelFaceCacheMap
{
    google::dense_hash_map<uint64_t, VoxelFaceValue, VoxelKeyHash, std::equal_to<uint64_t>,
                           LabelledStlAllocator<std::pair<const uint64_t, VoxelFaceValue>, kMemLabelParticles>>
        map;
};

uint64_t VoxelFaceCache::HashCell(const int32_t cell[3])
{
    return MurmurHash64A(cell, 12, kCellSeed);
}

uint64_t VoxelFaceCache::GetEmptyKey()
{
    const int32_t cell[3] = {2147483647, 2147483647, 2147483647};
    return HashCell(cell);
}

uint64_t VoxelFaceCache::GetDeletedKey()
{
    const int32_t cell[3] = {0, 0, 0};
    return HashCell(cell);
}

VoxelFaceCache::VoxelFaceCache() : m_EmptyKey(GetEmptyKey()), m_DeletedKey(GetDeletedKey())
{
    m_Map = VorlaNew<VoxelFaceCacheMap>(kMemLabelParticles);
    m_Map->map.set_empty_key(m_EmptyKey);
    m_Map->map.set_deleted_key(m_DeletedKey);
}

VoxelFaceCache::~VoxelFaceCache()
{
    VorlaDelete(m_Map, kMemLabelParticles);
}

int VoxelFaceCache::CalculateFace(const Vector3f& d)
{
    float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ay <= ax && az <= ax)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

bool VoxelFaceCache::CalculateCell(const Vector3f& position, float cellSize, int32_t outCell[3])
{
    const float scale[3] = {cellSize, 4.0f * cellSize, cellSize};
    for (int i = 0; i < 3; ++i) {
        // A float outside int32 (or NaN) has no cell; the conversion would be undefined.
        float c = std::floor(position[i] / scale[i]);
        if (!(c >= -2147483648.0f && c < 2147483648.0f))
            return false;
        outCell[i] = static_cast<int32_t>(c);
    }
    return true;
}

bool VoxelFaceCache::CalculateKey(const Vector3f& position, const Vector3f& direction, float cellSize,
                                  uint64_t& outKey) const
{
    int32_t cell[3];
    if (!CalculateCell(position, cellSize, cell))
        return false;
    outKey = HashCell(cell) ^ static_cast<uint64_t>(CalculateFace(direction));
    // The map cannot hold its marker keys: such a cell is never cached.
    return outKey != m_EmptyKey && outKey != m_DeletedKey;
}

bool VoxelFaceCache::Insert(const Vector3f& position, const Vector3f& direction, const void* data, int32_t a, int32_t b,
                            float cellSize)
{
    uint64_t key;
    if (!CalculateKey(position, direction, cellSize, key))
        return false;
    VoxelFaceValue& value = m_Map->map[key];
    std::memcpy(value.data, data, kDataSize);
    value.a = a;
    value.b = b;
    return true;
}

bool VoxelFaceCache::Lookup(const Vector3f& position, const Vector3f& direction, void* outData, int32_t& outA,
                            int32_t& outB, float cellSize) const
{
    uint64_t key;
    if (!CalculateKey(position, direction, cellSize, key))
        return false;
    auto it = m_Map->map.find(key);
    if (it == m_Map->map.end())
        return false;
    std::memcpy(outData, it->second.data, kDataSize);
    outA = it->second.a;
    outB = it->second.b;
    return true;
}

size_t VoxelFaceCache::GetCount() const
{
    return m_Map->map.size();
}
