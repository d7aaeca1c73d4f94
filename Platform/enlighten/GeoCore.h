// The GI kit's base: identifiers, the byte stream its readers and writers work on, and the
// allocator every kit block comes from (malloc until the engine installs its own).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Geo {

// A 128-bit identifier as two 64-bit words, compared first word first.
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    bool operator==(const GeoGuid& o) const { return A == o.A && B == o.B; }
    bool operator!=(const GeoGuid& o) const { return !(*this == o); }
    bool operator<(const GeoGuid& o) const { return A != o.A ? A < o.A : B < o.B; }
    static GeoGuid FromBytes(const uint8_t bytes[16]);
    void ToBytes(uint8_t bytes[16]) const;
};

// A stream of bytes with a position. Read and Write move elements of `size` bytes and
// return how many whole elements they moved; a failure clears IsOk for good.
class IGeoStream
{
public:
    virtual ~IGeoStream() {}
    virtual size_t Write(const void* source, size_t size, size_t count) = 0;
    virtual size_t Read(void* destination, size_t size, size_t count) = 0;
    // Skips count bytes by reading them; false when they are not all there.
    virtual bool Skip(uint64_t count);
    virtual int64_t GetPosition() const = 0;
    virtual bool SetPosition(int64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
    // The stream's length in bytes, -1 when unknown.
    virtual int64_t GetSize() const { return -1; }
};

// Whether `bytes` more bytes can be there from the stream's position (always when the
// length is unknown: the reads then find out).
bool StreamHolds(const IGeoStream& stream, uint64_t bytes);

// A stream over memory: reads from a fixed block or writes into a growing one.
class MemoryGeoStream : public IGeoStream
{
public:
    MemoryGeoStream();
    MemoryGeoStream(const void* data, size_t size);
    ~MemoryGeoStream() override;
    MemoryGeoStream(const MemoryGeoStream&) = delete;
    MemoryGeoStream& operator=(const MemoryGeoStream&) = delete;

    size_t Write(const void* source, size_t size, size_t count) override;
    size_t Read(void* destination, size_t size, size_t count) override;
    int64_t GetPosition() const override { return static_cast<int64_t>(m_Position); }
    bool SetPosition(int64_t position) override;
    bool IsEof() const override { return m_Position >= m_Size; }
    bool IsOk() const override { return m_Ok; }
    int64_t GetSize() const override { return static_cast<int64_t>(m_Size); }
    const uint8_t* GetData() const { return m_Data; }

private:
    uint8_t* m_Data;
    size_t m_Size;
    size_t m_Capacity;
    size_t m_Position;
    bool m_Owned;
    bool m_Ok;
};

// Where kit blocks are allocated; the tag names the block.
class IGeoAllocator
{
public:
    virtual ~IGeoAllocator() {}
    virtual void* Allocate(size_t size, size_t align, const char* tag) = 0;
    virtual void Free(void* pointer, const char* tag) = 0;
};

// Installs the allocator (null restores the built-in one). Blocks must be freed through
// the allocator that made them: install before the first block and keep it installed.
void SetMemoryAllocator(IGeoAllocator* allocator);
IGeoAllocator* GetMemoryAllocator();
void* GeoAlloc(size_t size, size_t align, const char* tag);
void GeoFree(void* pointer, const char* tag);

// An RGBX image (4 bytes per texel) the kit keeps beside a system. Release frees it.
class GeoRGBXTexture
{
public:
    static GeoRGBXTexture* Create();
    virtual void Release();
    // Serialises: width, height (signed 32-bit), then width x height x 4 bytes. Reading
    // refuses negative and overflowing sizes and sizes past what the stream holds.
    // mode -1 reads, 1 writes.
    virtual bool Serialise(IGeoStream& stream, int32_t mode);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    const uint8_t* GetPixels() const { return m_Pixels; }
    // Replaces the pixels by width x height texels of zero; false for a bad size.
    bool Resize(int32_t width, int32_t height);
    uint8_t* GetWritablePixels() { return m_Pixels; }

protected:
    GeoRGBXTexture() = default;
    virtual ~GeoRGBXTexture();

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t* m_Pixels = nullptr;
};

// width x height x 4 as a byte count; false when a side is negative or the product does not
// fit in `limit` bytes.
bool ComputeImageBytes(int64_t width, int64_t height, uint64_t limit, uint64_t& bytes);

} // namespace Geo
