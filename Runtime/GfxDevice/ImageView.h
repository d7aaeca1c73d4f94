// Views of pixel rows in memory (owning nothing) and images that own their pixels.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

struct ColorRGBA32;

// Whether images of this format carry pixel data (the uncompressed image layouts).
bool IsImageFormatWithData(TextureFormat format);

class ImageView
{
public:
    ImageView() = default;
    // The data pointer is kept only for formats with data and a non-empty size.
    ImageView(int width, int height, int rowBytes, TextureFormat format, void* data);

    ImageView GetSubImage(int x, int y, int width, int height) const;

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int row) const { return m_Data + static_cast<intptr_t>(m_RowBytes) * row; }

protected:
    TextureFormat m_Format = kTexFormatNone;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// An image with its own buffer (label 8, alignment 16, tight rows and 16 zeroed bytes
// after the pixels).
class OwnedImage : public ImageView
{
public:
    OwnedImage() = default;
    OwnedImage(int width, int height, TextureFormat format);
    ~OwnedImage();
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    // New size and format, keeping the buffer when it is large enough (or exactly the
    // size with exactSize); the pixels are not converted.
    void Reformat(int width, int height, TextureFormat format, bool exactSize);
    // New size and format with the old pixels resampled into the new buffer.
    void ResizeTo(int width, int height, TextureFormat format, unsigned mode);
    // New size and format with another image resampled into the new buffer.
    void ReplaceWith(const ImageView& source, int width, int height, TextureFormat format, unsigned mode);
};

void CopyImageWithReformat(OwnedImage& destination, const ImageView& source, bool exactSize);

void BlitImageAt(const ImageView& destination, int x, int y, const ImageView& source);
void FlipImageY(const ImageView& image);

enum ClearImageChannels
{
    kClearImageColor = 1,
    kClearImageAlpha = 2,
};
void ClearImage(const ImageView& image, const ColorRGBA32& color, int channels);
void ExtendImageEdges(const ImageView& image, int contentWidth, int contentHeight);
void UnpackNormalMapImage(const ImageView& image);
