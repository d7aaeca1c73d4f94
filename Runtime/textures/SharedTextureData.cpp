#include "Runtime/textures/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
int TextureDataPadding(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetTextureFormatPixelSize(format);
}
} // namespace

SharedTextureData::SharedTextureData(MemoryLabel label, int width, int height, TextureFormat format, int imageSize,
                                     int imageCount, int mipCount, int flags)
    : m_Label(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if ((flags & kSharedTextureDataAllocate) == 0)
        return;
    const uint64_t bytes =
        static_cast<uint64_t>(std::max(imageSize, 0)) * static_cast<uint64_t>(std::max(imageCount, 0)) +
        static_cast<uint64_t>(TextureDataPadding(format));
    m_Data = static_cast<uint8_t*>(VORLA_MALLOC_NULL(label, static_cast<size_t>(bytes)));
    if (m_Data == nullptr) {
        m_AllocationFailed = true;
        return;
    }
    m_DataSize = static_cast<size_t>(bytes);
    if (flags & kSharedTextureDataFill)
        std::memset(m_Data, 0xCD, m_DataSize);
}

SharedTextureData::~SharedTextureData()
{
    if (m_Data != nullptr)
        VORLA_FREE(m_Label, m_Data);
}

void* SharedTextureData::operator new(size_t size)
{
    return VORLA_MALLOC(kMemLabelTexture, size);
}

void SharedTextureData::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelTexture);
}

SharedTextureData* SharedTextureData::Clone() const
{
    SharedTextureData* copy = new SharedTextureData(m_Label, m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount,
                                                    m_MipCount, m_Data != nullptr ? kSharedTextureDataAllocate : 0);
    if (copy->m_AllocationFailed) {
        copy->Release();
        return nullptr;
    }
    if (m_Data != nullptr)
        std::memcpy(copy->m_Data, m_Data, m_DataSize);
    return copy;
}

ImageView GetImageFromRecord(const TexturePixelRecord& record, int imageIndex, int mipLevel)
{
    const int w = std::max(record.width >> mipLevel, 1);
    const int h = std::max(record.height >> mipLevel, 1);
    uint8_t* level = record.data + static_cast<size_t>(imageIndex) * static_cast<size_t>(record.imageSize) +
                     CalculateImageMipMapSize(record.width, record.height, record.format, mipLevel);
    return ImageView(w, h, GetRowBytesFromWidthAndFormat(w, record.format), record.format, level);
}

bool SharedTextureData::GetImage(ImageView& view, int imageIndex, int mipLevel) const
{
    if (m_Data == nullptr || IsCompressedTextureFormat(m_Format))
        return false;
    view = GetImageFromRecord({m_Data, m_ImageSize, m_Width, m_Height, m_Format}, imageIndex, mipLevel);
    return true;
}
