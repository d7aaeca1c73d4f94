// One cached collision result per grid cell and face direction, for the particle
// collision module's world collisions. Cells are cellSize wide and deep and four times
// as tall; the face is the dominant axis of the direction and its sign. Backed by a
// dense hash map (label kMemLabelParticles). Not locked: one owner.
#pragma once

#include <cstddef>
#include <cstdint>

struct Vector3f;
struct VoxelFaceCacheMap;

class VoxelFaceCache
{
public:
    static constexpr size_t kDataSize = 16;

    VoxelFaceCache();
    ~VoxelFaceCache();
    VoxelFaceCache(const VoxelFaceCache&) = delete;
    VoxelFaceCache& operator=(const VoxelFaceCache&) = delete;

    // Stores or replaces the entry of the cell and face: kDataSize bytes of data and two
    // values. False (nothing stored) for a cell whose key is one of the map's two marker
    // keys, or for a position or cell size that gives no representable cell.
    bool Insert(const Vector3f& position, const Vector3f& direction, const void* data, int32_t a, int32_t b,
                float cellSize);
    // True and the stored values when the cell and face have an entry.
    bool Lookup(const Vector3f& position, const Vector3f& direction, void* outData, int32_t& outA, int32_t& outB,
                float cellSize) const;

    size_t GetCount() const;

    // 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z; ties go to x, then to y.
    static int CalculateFace(const Vector3f& direction);
    // False when the position divided by the cell size falls outside int32.
    static bool CalculateCell(const Vector3f& position, float cellSize, int32_t outCell[3]);
    static uint64_t HashCell(const int32_t cell[3]);

    static uint64_t GetEmptyKey();
    static uint64_t GetDeletedKey();

private:
    bool CalculateKey(const Vector3f& position, const Vector3f& direction, float cellSize, uint64_t& outKey) const;

    VoxelFaceCacheMap* m_Map;
    uint64_t m_EmptyKey;
    uint64_t m_DeletedKey;
};
