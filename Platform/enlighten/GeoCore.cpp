#include "Platform/enlighten/GeoCore.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Geo {

GeoGuid GeoGuid::FromBytes(const uint8_t bytes[16])
{
    GeoGuid guid;
    std::memcpy(&guid.A, bytes, 8);
    std::memcpy(&guid.B, bytes + 8, 8);
    return guid;
}

void GeoGuid::ToBytes(uint8_t bytes[16]) const
{
    std::memcpy(bytes, &A, 8);
    std::memcpy(bytes + 8, &B, 8);
}

bool IGeoStream::Skip(uint64_t count)
{
    uint8_t scratch[256];
    while (count > 0) {
        const size_t step = count < sizeof(scratch) ? static_cast<size_t>(count) : sizeof(scratch);
        if (Read(scratch, 1, step) != step)
            return false;
        count -= step;
    }
    return true;
}

bool StreamHolds(const IGeoStream& stream, uint64_t bytes)
{
    const int64_t size = stream.GetSize();
    const int64_t position = stream.GetPosition();
    if (size < 0)
        return true;
    return position >= 0 && position <= size && bytes <= static_cast<uint64_t>(size - position);
}

MemoryGeoStream::MemoryGeoStream() : m_Data(nullptr), m_Size(0), m_Capacity(0), m_Position(0), m_Owned(true), m_Ok(true)
{
}

MemoryGeoStream::MemoryGeoStream(const void* data, size_t size)
    : m_Data(const_cast<uint8_t*>(static_cast<const uint8_t*>(data))), m_Size(size), m_Capacity(size), m_Position(0),
      m_Owned(false), m_Ok(true)
{
}

MemoryGeoStream::~MemoryGeoStream()
{
    if (m_Owned)
        std::free(m_Data);
}

size_t MemoryGeoStream::Write(const void* source, size_t size, size_t count)
{
    const size_t n = size * count;
    if (n == 0)
        return 0;
    if (!m_Owned) {
        m_Ok = false;
        return 0;
    }
    if (m_Position + n > m_Capacity) {
        size_t capacity = m_Capacity < 256 ? 256 : m_Capacity;
        while (capacity < m_Position + n)
            capacity *= 2;
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(m_Data, capacity));
        if (grown == nullptr) {
            m_Ok = false;
            return 0;
        }
        m_Data = grown;
        m_Capacity = capacity;
    }
    std::memcpy(m_Data + m_Position, source, n);
    m_Position += n;
    if (m_Position > m_Size)
        m_Size = m_Position;
    return count;
}

size_t MemoryGeoStream::Read(void* destination, size_t size, size_t count)
{
    const size_t n = size * count;
    if (n == 0)
        return 0;
    if (m_Position > m_Size || n > m_Size - m_Position) {
        m_Ok = false;
        const size_t available = m_Position < m_Size ? m_Size - m_Position : 0;
        const size_t whole = available / size;
        std::memcpy(destination, m_Data + m_Position, whole * size);
        m_Position += whole * size;
        return whole;
    }
    std::memcpy(destination, m_Data + m_Position, n);
    m_Position += n;
    return count;
}

bool MemoryGeoStream::SetPosition(int64_t position)
{
    if (position < 0)
        return false;
    m_Position = static_cast<size_t>(position);
    return true;
}

namespace {

class MallocAllocator : public IGeoAllocator
{
public:
    void* Allocate(size_t size, size_t align, const char*) override
    {
        if (align < sizeof(void*))
            align = sizeof(void*);
        void* pointer = nullptr;
        return posix_memalign(&pointer, align, size == 0 ? 1 : size) == 0 ? pointer : nullptr;
    }
    void Free(void* pointer, const char*) override { std::free(pointer); }
};

MallocAllocator gMallocAllocator;
IGeoAllocator* gAllocator = &gMallocAllocator;

} // namespace

void SetMemoryAllocator(IGeoAllocator* allocator)
{
    gAllocator = allocator != nullptr ? allocator : &gMallocAllocator;
}

IGeoAllocator* GetMemoryAllocator()
{
    return gAllocator;
}

void* GeoAlloc(size_t size, size_t align, const char* tag)
{
    return gAllocator->Allocate(size, align, tag);
}

void GeoFree(void* pointer, const char* tag)
{
    if (pointer != nullptr)
        gAllocator->Free(pointer, tag);
}

bool ComputeImageBytes(int64_t width, int64_t height, uint64_t limit, uint64_t& bytes)
{
    bytes = 0;
    if (width < 0 || height < 0)
        return false;
    // Each side is below 2^31, so the product of both and 4 stays below 2^64.
    const uint64_t product = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    if (product > limit)
        return false;
    bytes = product;
    return true;
}

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = GeoAlloc(sizeof(GeoRGBXTexture), alignof(GeoRGBXTexture), "GeoRGBXTexture");
    return memory != nullptr ? new (memory) GeoRGBXTexture() : nullptr;
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    GeoFree(m_Pixels, "GeoRGBXTexture pixels");
}

void GeoRGBXTexture::Release()
{
    this->~GeoRGBXTexture();
    GeoFree(this, "GeoRGBXTexture");
}

bool GeoRGBXTexture::Resize(int32_t width, int32_t height)
{
    uint64_t bytes = 0;
    if (!ComputeImageBytes(width, height, UINT32_MAX, bytes))
        return false;
    uint8_t* pixels = nullptr;
    if (bytes > 0) {
        pixels = static_cast<uint8_t*>(GeoAlloc(static_cast<size_t>(bytes), 16, "GeoRGBXTexture pixels"));
        if (pixels == nullptr)
            return false;
        std::memset(pixels, 0, static_cast<size_t>(bytes));
    }
    GeoFree(m_Pixels, "GeoRGBXTexture pixels");
    m_Pixels = pixels;
    m_Width = width;
    m_Height = height;
    return true;
}

bool GeoRGBXTexture::Serialise(IGeoStream& stream, int32_t mode)
{
    if (mode == 1) {
        uint64_t bytes = 0;
        ComputeImageBytes(m_Width, m_Height, UINT64_MAX, bytes);
        return stream.Write(&m_Width, 4, 1) == 1 && stream.Write(&m_Height, 4, 1) == 1 &&
               (bytes == 0 || stream.Write(m_Pixels, 1, bytes) == bytes);
    }
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return false;
    // A texture of the kit never exceeds 4 GB; a larger size is a damaged file.
    uint64_t bytes = 0;
    if (!ComputeImageBytes(width, height, UINT32_MAX, bytes) || !StreamHolds(stream, bytes))
        return false;
    if (!Resize(width, height))
        return false;
    return bytes == 0 || stream.Read(m_Pixels, 1, bytes) == bytes;
}

} // namespace Geo
