// Vertex formats: one per distinct channel layout, each with a cache of the device
// vertex declarations drawn from it (keyed by the requested channels and an optional
// second format whose streams are drawn alongside), and the default streams a draw gets
// for channels the shader needs, the mesh lacks and the device insists on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/Mutex.h"

class GfxDevice;
class VertexDeclaration;

// The buffers and declaration of one draw.
struct MeshDrawBuffers
{
    enum
    {
        kMaxStreams = 4
    };
    GfxBuffer* indexBuffer = nullptr;
    int streamCount = 0;
    VertexStreamSource streams[kMaxStreams];
    VertexDeclaration* vertexDeclaration = nullptr;
};

class VertexFormat
{
public:
    // A format made outside the manager gets the id its maker gives. useRealDevice sends
    // declaration creation to the device behind the threaded client.
    VertexFormat(uint32_t id, const VertexChannelsInfo& layout, bool useRealDevice);
    // Frees the cache; the declarations are the device's.
    ~VertexFormat();
    VertexFormat(const VertexFormat&) = delete;
    VertexFormat& operator=(const VertexFormat&) = delete;

    uint32_t GetID() const { return m_ID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const VertexChannelsInfo& GetLayout() const { return m_Layout; }
    bool UsesRealDevice() const { return m_UseRealDevice; }

    // The declaration for the requested channels (restricted to this format's channels,
    // the device's default-stream channels and the texture coordinates), with second's
    // streams numbered after this format's when given. Made once per key, a null answer of
    // the device (it makes none for the layout) included; null while no device exists.
    // Callable from any thread: a declaration made before is found without a
    // lock; a new one is made under the cache's lock.
    VertexDeclaration* GetVertexDeclaration(uint32_t requestedChannels, const VertexFormat* second = nullptr);
    // Forgets the cached declarations and frees every table of the cache; they belong to
    // the device that made them. Only while no other thread draws (a device replaced or
    // destroyed).
    void ClearDeclarationCache();
    // Every live format forgets its declarations: SetGfxDevice, SetUnderlyingGfxDevice and
    // DestroyGfxDevice call it when the device changes, so no format hands a later device
    // the declarations of one that is gone.
    static void ClearAllDeclarationCaches();
    // The cache's tables held, the published one and those it replaced (a new declaration
    // publishes a table with one more entry).
    size_t CountCacheTables() const;
    // Builds the layout for the channels (texture-coordinate fall-back, default streams)
    // and has the device make the declaration.
    static VertexDeclaration* CreateVertexDeclaration(const VertexFormat& format, uint32_t channels,
                                                      const VertexFormat* second);
    // The eight entries CreateVertexDeclaration passes to the device.
    static VertexChannelsInfo BuildDeclarationLayout(const VertexFormat& format, uint32_t channels,
                                                     const VertexFormat* second);

    // Appends the device's default buffer of kind 0 (colour, position, texture coordinates)
    // and/or kind 1 (normal, tangent), stride 8, sized for vertexCount, for the channels in
    // shaderChannels & ~meshChannels & the device's default-stream mask; each kind once. A
    // stream beyond the draw's slots is not added and logs an error.
    static void AddDefaultStreams(GfxDevice& device, MeshDrawBuffers& buffers, uint32_t vertexCount,
                                  uint32_t shaderChannels, uint32_t meshChannels);
    // The same, sized for the base vertex + first vertex + vertex count of a range.
    static void AddDefaultStreams(GfxDevice& device, MeshDrawBuffers& buffers, const DrawBuffersRange& range,
                                  uint32_t shaderChannels, uint32_t meshChannels);

private:
    struct CacheEntry
    {
        uint64_t key;
        VertexDeclaration* declaration;
    };
    // The entries sorted by key, never changed once published. A new declaration publishes
    // a copy with it added; the tables it replaces stay (chained) until the format goes, for
    // readers that still look into them.
    struct CacheTable
    {
        dynamic_array<CacheEntry> entries{kMemLabelVertexData};
        CacheTable* replaced = nullptr;
        // The first entry whose key is not below key.
        CacheEntry* LowerBound(uint64_t key);
    };
    // The entry of the key, or null when the key was never made.
    static const CacheEntry* Find(CacheTable* table, uint64_t key);
    void Publish(CacheTable* table);
    void FreeTables(CacheTable* table);

    uint32_t m_ID;
    uint32_t m_ChannelMask;
    VertexChannelsInfo m_Layout;
    std::atomic<CacheTable*> m_Cache{nullptr};
    // Held to make and publish a declaration, and to clear.
    Mutex m_CacheLock;
    bool m_UseRealDevice;
    // The live formats, for ClearAllDeclarationCaches.
    VertexFormat* m_PreviousLive = nullptr;
    VertexFormat* m_NextLive = nullptr;
};
