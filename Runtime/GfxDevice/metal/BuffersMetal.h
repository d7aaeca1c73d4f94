// The Metal device's vertex and index buffers (up to four copies cycled per frame), its
// vertex declarations, and the ring of large buffers every draw takes its constants from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class MTLBuffer;
class MTLDevice;

struct BufferMetalCopy
{
    MTLBuffer* buffer = nullptr; // one reference of its own
    int64_t mappedOffset = -1;
    int64_t mappedSize = -1;
    uint32_t frameStamp = 0;
};

// The Metal part shared by both buffer kinds.
struct BufferMetalData
{
    static const int kCopyCount = 4;
    BufferMetalCopy copies[kCopyCount];
    bool multiCopy = false;
    int32_t currentCopy = 0;
    uint32_t lastWriteFrame = 0;

    MTLBuffer* Current() const { return copies[currentCopy].buffer; }
    void ReleaseCopies(int from);
};

template <class Base> class BufferMetalImpl : public Base
{
public:
    ~BufferMetalImpl() override { metal.ReleaseCopies(0); }
    // Replaces the current copy's Metal buffer by a new uninitialised one of the size.
    virtual void Recreate(MTLDevice& device);

    BufferMetalData metal;
};

// The Metal data of a buffer made by the Metal device.
BufferMetalData& GetBufferMetalData(GfxBuffer& buffer);
// A new Metal buffer of the length (with the bytes when given), or null with the log line
// "Metal: failed to create a buffer of %zu bytes".
MTLBuffer* NewMetalBufferChecked(MTLDevice& device, const void* bytes, size_t length);

// Channel words: stream (bits 0-7), byte offset (8-15), format (16-23), component count
// (24-31, 0 = channel absent).
class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsInfo& layout);
    uint32_t channelWords[kShaderChannelCount];
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// Stream 4, offset 0, float, four components: the default attribute stream's channel.
const uint32_t kMetalDefaultChannelWord = 4u | (0u << 8) | (0u << 16) | (4u << 24);
inline uint32_t MetalChannelWord(const ChannelInfo& c)
{
    return uint32_t(c.stream) | (uint32_t(c.offset) << 8) | (uint32_t(c.format) << 16) | (uint32_t(c.dimension) << 24);
}

// The constant-buffer ring: every draw's constants get a block of their own in a buffer
// of 512 KB; blocks are never rewritten while the GPU may read them.
class ConstantBufferRingMetal
{
public:
    static const int kMaxBuffers = 64;
    static const int32_t kBufferBytes = 524288;
    static const int kInitialLength = 4;
    static const int kStageSlots = 6; // stages 1-5 of the block layout (0 unused)

    // Next buffer (at construction, frame start, and when a block does not fit). A
    // buffer that cannot be made is a fatal out-of-memory report.
    void Advance(MTLDevice& device, bool frameStart);
    // Once per frame before the commit: shrinks the ring after 60 frames with idle buffers.
    void Trim();
    void ReleaseAll();

    // The current block's layout and bytes, put back after a draw of the device's own.
    struct Block
    {
        int32_t blockOffsets[kStageSlots];
        int32_t blockSize;
        std::vector<uint8_t> bytes;
    };
    Block SaveBlock() const;
    void RestoreBlock(MTLDevice& device, const Block& block);

    MTLBuffer* Current() const { return m_Buffers[m_Current]; }
    uint8_t* Contents() const { return m_Contents; }
    int GetLength() const { return m_Length; }
    int GetCurrentIndex() const { return m_Current; }
    bool IsFree(int index) const;

    int32_t writePosition = 0;
    int32_t blockOffsets[kStageSlots] = {};
    int32_t blockSize = 0;

private:
    MTLBuffer* m_Buffers[kMaxBuffers] = {};
    uint32_t m_Stamps[kMaxBuffers] = {};
    int m_Length = kInitialLength;
    uint8_t* m_Contents = nullptr;
    int m_Current = 0;
    int m_FramesCounted = 0;
    int m_SmallestFree = kMaxBuffers;
};
