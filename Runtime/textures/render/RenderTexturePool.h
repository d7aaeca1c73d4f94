// RenderTexturePool: the one pool of temporary render textures. A released temporary is
// kept as it is (surfaces and contents stay) and handed to the next request with exactly
// the same description; one nobody asked for during the given number of collections is
// destroyed. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/foundation/memory/MemoryLabels.h"

class MemoryPool;
class RenderTexture;

enum RenderTexturePoolFlags
{
    kRTPoolCube = 1,
    // For a script: not created on the GPU until first use; a reused one has its contents
    // discarded.
    kRTPoolForScript = 2,
    kRTPoolDepthOption = 4,
};

struct TemporaryDescription
{
    int32_t depthFormat;
    int32_t colorFormat;
    int32_t dimension;
    uint8_t sRGB;
    int32_t vrUsage;
    int32_t antiAliasing;
    uint8_t depthOption;
    int32_t width;
    int32_t height;

    bool operator==(const TemporaryDescription& o) const
    {
        return depthFormat == o.depthFormat && colorFormat == o.colorFormat && dimension == o.dimension &&
               sRGB == o.sRGB && vrUsage == o.vrUsage && antiAliasing == o.antiAliasing &&
               depthOption == o.depthOption && width == o.width && height == o.height;
    }
};

class RenderTexturePool
{
public:
    static void InitializeClass();
    static void CleanupClass();

    RenderTexturePool();
    ~RenderTexturePool();
    RenderTexturePool(const RenderTexturePool&) = delete;
    RenderTexturePool& operator=(const RenderTexturePool&) = delete;

    // A temporary of the description; null for an invalid request (no message).
    RenderTexture* GetTemporary(int width, int height, int depthFormat, int colorFormat, int flags, int readWrite,
                                int vrUsage, int antiAliasing);
    void ReleaseTemporary(RenderTexture* texture);
    // One frame passes; free temporaries older than maxAge are destroyed.
    void GarbageCollect(int maxAge);
    // Every temporary, taken or free, is destroyed.
    void ReleaseAll();
    // A render texture is being destroyed (a script may destroy a temporary, taken or free):
    // the pool drops its record, so that it is neither counted nor handed out again.
    void TextureDestroyed(int32_t instanceID);

    int GetFreeCount() const { return m_FreeCount; }
    int GetTakenCount() const { return static_cast<int>(m_Taken.size()); }

private:
    struct FreeRecord
    {
        FreeRecord* previous;
        FreeRecord* next;
        int32_t lastUsedFrame;
        int32_t instanceID;
        TemporaryDescription description;
    };
    template <class T> struct PoolAllocator
    {
        typedef T value_type;
        PoolAllocator() = default;
        template <class U> PoolAllocator(const PoolAllocator<U>&) {}
        T* allocate(size_t count);
        void deallocate(T* pointer, size_t count);
        template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }
        template <class U> bool operator!=(const PoolAllocator<U>&) const { return false; }
    };
    typedef std::map<int32_t, TemporaryDescription, std::less<int32_t>,
                     PoolAllocator<std::pair<const int32_t, TemporaryDescription>>>
        TakenMap;

    void RemoveFree(FreeRecord* record);
    static MemoryPool& RecordPool();
    static MemoryPool& NodePool();

    FreeRecord* m_FreeHead = nullptr;
    FreeRecord* m_FreeTail = nullptr;
    int32_t m_FreeCount = 0;
    TakenMap m_Taken;
    int32_t m_CreatedCount = 0;
    int32_t m_FrameCounter = 0;
};

// The global pool; null outside InitializeClass / CleanupClass.
RenderTexturePool* GetRenderTexturePoolPtr();
RenderTexturePool& GetRenderTexturePool();
