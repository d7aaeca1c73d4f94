// The CPU copy of a texture's pixels: every image with its full mip chain in one buffer,
// shared by reference between the texture, the device and the uploader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

class ImageView;

enum SharedTextureDataFlags
{
    kSharedTextureDataAllocate = 1,
    kSharedTextureDataFill = 2, // with allocate: every byte 0xCD
};

class SharedTextureData : public ThreadSharedObject
{
public:
    // The buffer holds imageSize x imageCount bytes plus the format's padding. A buffer
    // that cannot be allocated leaves the data empty (see IsAllocationFailed).
    SharedTextureData(MemoryLabel label, int width, int height, TextureFormat format, int imageSize, int imageCount,
                      int mipCount, int flags);
    ~SharedTextureData() override;

    // Shared texture data lives under the texture label.
    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;

    // Copies every field and the bytes; null when the buffer cannot be allocated.
    SharedTextureData* Clone() const;

    // A view of one level of one image; false for empty buffers and compressed formats.
    bool GetImage(ImageView& view, int imageIndex, int mipLevel) const;

    uint8_t* GetData() const { return m_Data; }
    size_t GetDataSize() const { return m_DataSize; }
    bool HasData() const { return m_Data != nullptr; }
    bool IsAllocationFailed() const { return m_AllocationFailed; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    int GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }

private:
    MemoryLabel m_Label;
    uint8_t* m_Data = nullptr;
    size_t m_DataSize = 0;
    bool m_AllocationFailed = false;
    int m_Width;
    int m_Height;
    TextureFormat m_Format;
    int m_ImageSize;
    int m_ImageCount;
    int m_MipCount;
};

// A bare pixel record (the asynchronous upload's): the level view without the format check.
struct TexturePixelRecord
{
    uint8_t* data;
    int imageSize;
    int width;
    int height;
    TextureFormat format;
};
ImageView GetImageFromRecord(const TexturePixelRecord& record, int imageIndex, int mipLevel);
