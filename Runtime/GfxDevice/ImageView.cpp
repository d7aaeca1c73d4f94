#include "Runtime/GfxDevice/ImageView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/memory/MemoryManager.h"

bool IsImageFormatWithData(TextureFormat format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatPacked16) || format == kTexFormatRGBFloat ||
           format == kTexFormatABGR32;
}

ImageView::ImageView(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (data != nullptr && width > 0 && height > 0 && IsImageFormatWithData(format))
        m_Data = static_cast<uint8_t*>(data);
}

ImageView ImageView::GetSubImage(int x, int y, int width, int height) const
{
    if (m_Data == nullptr)
        return ImageView(0, 0, 0, m_Format, nullptr);
    const int x0 = x < 0 ? 0 : std::min(x, m_Width);
    const int y0 = std::clamp(y, 0, m_Height);
    int w = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x0) + width, m_Width) - x0);
    int h = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y0) + height, m_Height) - y0);
    if (w < 1)
        w = 0;
    if (h < 1)
        h = 0;
    return ImageView(w, h, m_RowBytes, m_Format,
                     m_Data + static_cast<intptr_t>(m_RowBytes) * y0 +
                         static_cast<intptr_t>(x0) * GetTextureFormatPixelSize(m_Format));
}

namespace {
uint8_t* AllocateImageBuffer(int width, int height, TextureFormat format, int& rowBytes)
{
    rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    if (width <= 0 || height <= 0 || !IsImageFormatWithData(format))
        return nullptr;
    const size_t pixels = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    const size_t padding = static_cast<size_t>(GetImageBufferPadding(format));
    uint8_t* data = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelNewDelete, pixels + padding, 16));
    std::memset(data + pixels, 0, padding);
    return data;
}
} // namespace

OwnedImage::OwnedImage(int width, int height, TextureFormat format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_Data = AllocateImageBuffer(width, height, format, m_RowBytes);
}

OwnedImage::~OwnedImage()
{
    if (m_Data != nullptr)
        VORLA_FREE(kMemLabelNewDelete, m_Data);
}

void OwnedImage::Reformat(int width, int height, TextureFormat format, bool exactSize)
{
    const int64_t oldSize =
        static_cast<int64_t>(m_Height) * m_RowBytes + (m_Data != nullptr ? GetTextureFormatPixelSize(m_Format) : 0);
    const int64_t newSize =
        static_cast<int64_t>(height) * GetRowBytesFromWidthAndFormat(width, format) + GetTextureFormatPixelSize(format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const bool carriesData = width > 0 && height > 0 && IsImageFormatWithData(format);
    if (m_Data != nullptr && carriesData && (exactSize ? oldSize == newSize : oldSize >= newSize))
        return;
    if (m_Data != nullptr)
        VORLA_FREE(kMemLabelNewDelete, m_Data);
    m_Data = AllocateImageBuffer(width, height, format, m_RowBytes);
}

void OwnedImage::ReplaceWith(const ImageView& source, int width, int height, TextureFormat format, unsigned mode)
{
    int rowBytes = 0;
    uint8_t* data = AllocateImageBuffer(width, height, format, rowBytes);
    BlitImage(ImageView(width, height, rowBytes, format, data), source, mode);
    if (m_Data != nullptr)
        VORLA_FREE(kMemLabelNewDelete, m_Data);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
    m_Data = data;
}

void OwnedImage::ResizeTo(int width, int height, TextureFormat format, unsigned mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ReplaceWith(*this, width, height, format, mode);
}

void CopyImageWithReformat(OwnedImage& destination, const ImageView& source, bool exactSize)
{
    if (static_cast<const ImageView*>(&destination) == &source)
        return;
    destination.Reformat(source.GetWidth(), source.GetHeight(), source.GetFormat(), exactSize);
    BlitImage(destination, source, 0);
}

void BlitImageAt(const ImageView& destination, int x, int y, const ImageView& source)
{
    if (destination.GetImageData() == nullptr || source.GetImageData() == nullptr)
        return;
    const int64_t left = std::max<int64_t>(0, x);
    const int64_t top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(destination.GetWidth(), static_cast<int64_t>(x) + source.GetWidth());
    const int64_t bottom = std::min<int64_t>(destination.GetHeight(), static_cast<int64_t>(y) + source.GetHeight());
    if (right <= left || bottom <= top)
        return;
    const int w = static_cast<int>(right - left);
    const int h = static_cast<int>(bottom - top);
    // Pixel sizes from the size table: formats without a channel record (Packed16) would
    // otherwise be offset by the 4 bytes of the fallback record.
    const int dstPixel = GetTextureFormatPixelSize(destination.GetFormat());
    const int srcPixel = GetTextureFormatPixelSize(source.GetFormat());
    ImageView to(w, h, destination.GetRowBytes(), destination.GetFormat(),
                 destination.GetRowPtr(static_cast<int>(top)) + left * dstPixel);
    ImageView from(w, h, source.GetRowBytes(), source.GetFormat(),
                   source.GetRowPtr(static_cast<int>(top - y)) + (left - x) * srcPixel);
    ConvertImage(from, to, 0);
}

namespace {
template <class T> void SwapRows(uint8_t* a, uint8_t* b, int count)
{
    T* x = reinterpret_cast<T*>(a);
    T* y = reinterpret_cast<T*>(b);
    for (int i = 0; i < count; ++i)
        std::swap(x[i], y[i]);
}

struct Bytes3
{
    uint8_t v[3];
};

// Formats with a channel record, converted by the pixel converters.
bool HasChannelLayout(TextureFormat format)
{
    return format != kTexFormatPacked16 && format != kTexFormatR16 && IsImageFormatWithData(format);
}
} // namespace

void FlipImageY(const ImageView& image)
{
    if (image.GetWidth() == 0 || image.GetHeight() == 0 || image.GetImageData() == nullptr)
        return;
    if (!HasChannelLayout(image.GetFormat()))
        return;
    const PixelFormatDesc& desc = GetPixelFormatDesc(image.GetFormat());
    const int width = image.GetWidth();
    uint8_t* top = image.GetRowPtr(0);
    uint8_t* bottom = image.GetRowPtr(image.GetHeight() - 1);
    while (top < bottom) {
        if (desc.kind == PixelFormatDesc::kHalf)
            SwapRows<uint16_t>(top, bottom, width * desc.bytesPerPixel / 2);
        else if (desc.kind == PixelFormatDesc::kFloat)
            SwapRows<uint32_t>(top, bottom, width * desc.bytesPerPixel / 4);
        else if (desc.bytesPerPixel == 1)
            SwapRows<uint8_t>(top, bottom, width);
        else if (desc.bytesPerPixel == 2)
            SwapRows<uint16_t>(top, bottom, width);
        else if (desc.bytesPerPixel == 3)
            SwapRows<Bytes3>(top, bottom, width);
        else
            SwapRows<uint32_t>(top, bottom, width);
        top += image.GetRowBytes();
        bottom -= image.GetRowBytes();
    }
}

namespace {
// Moves an 8-bit value so its top bit lands on the top bit of the channel's mask.
uint32_t PackChannel(uint8_t value, const PixelFormatDesc::Channel& channel)
{
    if (channel.bits == 0)
        return 0;
    const int top = channel.shift + channel.bits; // one past the mask's top bit
    const uint32_t v = value;
    const uint32_t placed = top >= 8 ? v << (top - 8) : v >> (8 - top);
    return placed & channel.mask;
}

template <int Bytes> void ClearRow(uint8_t* row, int width, uint32_t value, uint32_t mask)
{
    for (int i = 0; i < width; ++i, row += Bytes) {
        uint32_t pixel = 0;
        for (int b = 0; b < Bytes; ++b)
            pixel |= static_cast<uint32_t>(row[b]) << (8 * b);
        pixel = value | (pixel & ~mask);
        for (int b = 0; b < Bytes; ++b)
            row[b] = static_cast<uint8_t>(pixel >> (8 * b));
    }
}
} // namespace

void ClearImage(const ImageView& image, const ColorRGBA32& color, int channels)
{
    if (image.GetImageData() == nullptr)
        return;
    const TextureFormat format = image.GetFormat();
    if (IsHalfFormat(format) || IsFloatFormat(format)) {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (!HasChannelLayout(format))
        return;
    const PixelFormatDesc& desc = GetPixelFormatDesc(format);
    uint32_t mask = 0;
    uint32_t value = 0;
    if (channels & kClearImageColor) {
        mask |= desc.r.mask | desc.g.mask | desc.b.mask;
        value |= PackChannel(color.r, desc.r) | PackChannel(color.g, desc.g) | PackChannel(color.b, desc.b);
    }
    if (channels & kClearImageAlpha) {
        mask |= desc.a.mask;
        value |= PackChannel(color.a, desc.a);
    }
    for (int y = 0; y < image.GetHeight(); ++y) {
        uint8_t* row = image.GetRowPtr(y);
        switch (desc.bytesPerPixel) {
        case 1:
            ClearRow<1>(row, image.GetWidth(), value, mask);
            break;
        case 2:
            ClearRow<2>(row, image.GetWidth(), value, mask);
            break;
        case 3:
            ClearRow<3>(row, image.GetWidth(), value, mask);
            break;
        default:
            ClearRow<4>(row, image.GetWidth(), value, mask);
            break;
        }
    }
}

void ExtendImageEdges(const ImageView& image, int contentWidth, int contentHeight)
{
    if (image.GetImageData() == nullptr || contentWidth < 1 || contentHeight < 1)
        return;
    contentWidth = std::min(contentWidth, image.GetWidth());
    contentHeight = std::min(contentHeight, image.GetHeight());
    const int bpp = GetTextureFormatPixelSize(image.GetFormat());
    const int width = image.GetWidth();
    for (int r = 0; r < contentHeight; ++r) {
        uint8_t* row = image.GetRowPtr(r);
        const uint8_t* edge = row + (contentWidth - 1) * bpp;
        for (int x = contentWidth; x < width; ++x)
            std::memcpy(row + x * bpp, edge, bpp);
    }
    const uint8_t* lastRow = image.GetRowPtr(contentHeight - 1);
    for (int r = contentHeight; r < image.GetHeight(); ++r)
        std::memcpy(image.GetRowPtr(r), lastRow, static_cast<size_t>(width) * bpp);
}

void UnpackNormalMapImage(const ImageView& image)
{
    if (image.GetImageData() == nullptr || GetTextureFormatPixelSize(image.GetFormat()) != 4)
        return;
    uint8_t* p = image.GetImageData();
    const int64_t count = static_cast<int64_t>(image.GetWidth()) * image.GetHeight();
    for (int64_t i = 0; i < count; ++i, p += 4) {
        const float x = 2.0f * p[3] / 255.0f - 1.0f;
        const float y = 2.0f * p[1] / 255.0f - 1.0f;
        const float z = 255.0f * std::sqrt(1.0f - x * x - y * y);
        uint8_t zb = 0;
        if (!std::isnan(z))
            zb = z > 255.0f ? 255 : static_cast<uint8_t>(z);
        p[0] = p[3];
        p[2] = zb;
        p[3] = 255;
    }
}
