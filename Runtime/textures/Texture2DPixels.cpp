// Pixel access of 2D textures and cubemaps: rectangle writes and reads, whole-level reads,
// bilinear samples, copies into images of any size and read-back of the render target.
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/textures/PixelAccess.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {
int LevelSide(int side, int level)
{
    return std::max(side >> level, 1);
}

int RoundUp(int value, int multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// A compressed level decoded into RGBA32 whose sides are rounded up to multiples of
// minimum; false when there is no decoder for the format.
bool DecodeLevel(const uint8_t* data, int width, int height, TextureFormat format, int minimum, OwnedImage& image)
{
    const int w = RoundUp(width, minimum), h = RoundUp(height, minimum);
    image.Reformat(w, h, kTexFormatRGBA32, false);
    return DecompressBlocks(format, width, height, data, static_cast<size_t>(CalculateImageSize(width, height, format)),
                            w, h, image.GetImageData());
}
} // namespace

uint8_t* Texture2D::GetLevelData(int imageIndex, int mipLevel) const
{
    return m_TexData->GetData() + static_cast<size_t>(imageIndex) * m_TexData->GetImageSize() +
           CalculateImageMipMapSize(m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(), mipLevel);
}

int Texture2D::AvailableImageCount() const
{
    // A stored cube may hold fewer faces than it should: only those that are there count.
    return m_TexData != nullptr ? std::min(GetImageCount(), m_TexData->GetImageCount()) : GetImageCount();
}

int Texture2D::AvailableMipCount() const
{
    // The mip count follows the GPU size, which may be larger than the data's own size;
    // the copy holds only the chain of its own size.
    if (m_TexData == nullptr)
        return std::max(m_MipCount, 1);
    return std::max(1, std::min(m_MipCount, CalculateMipMapCount3D(m_TexData->GetWidth(), m_TexData->GetHeight(), 1)));
}

bool Texture2D::CheckReadableForScripts()
{
    if (m_TexData != nullptr && m_TexData->HasData() && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    EngineString message;
    if (m_TexData != nullptr && m_TexData->HasData())
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                               m_TexData->GetHeight());
    else if (m_IsReadable)
        message = FormatString("Texture '%s' has no data", GetName());
    else
        message = FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                               "Mark the texture readable when it is built.",
                               GetName());
    ReportLogMessageOnce(message, kLogModeError, GetInstanceID());
    return false;
}

void Texture2D::SetPixels(int x, int y, int width, int height, const ColorRGBA* colors, int64_t colorCount,
                          int mipLevel, int imageIndex)
{
    if (width == 0 || height == 0 || !CheckReadableForScripts())
        return;
    if (mipLevel < 0 || mipLevel >= AvailableMipCount()) {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (imageIndex < 0 || imageIndex >= AvailableImageCount()) {
        ErrorStringObject(
            FormatString("SetPixels called on an undefined image (valid values are 0 - %d", AvailableImageCount() - 1)
                .c_str(),
            GetInstanceID());
        return;
    }
    UnshareTextureData();
    const SharedTextureData& data = *m_TexData;
    SetImagePixels(GetLevelData(imageIndex, mipLevel), LevelSide(data.GetWidth(), mipLevel),
                   LevelSide(data.GetHeight(), mipLevel), data.GetFormat(), x, y, width, height, colorCount, colors);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBA32* colors, int imageIndex)
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadableForScripts())
        return false;
    if (mipLevel < 0 || mipLevel >= AvailableMipCount()) {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= AvailableImageCount()) {
        ErrorStringObject(
            FormatString("GetPixels called on an undefined image (valid values are 0 - %d", AvailableImageCount() - 1)
                .c_str(),
            GetInstanceID());
        return false;
    }
    const SharedTextureData& data = *m_TexData;
    return GetImagePixels32(GetLevelData(imageIndex, mipLevel), LevelSide(data.GetWidth(), mipLevel),
                            LevelSide(data.GetHeight(), mipLevel), data.GetFormat(), x, y, width, height, colors);
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors, int64_t colorCount)
{
    if (m_TexData == nullptr || !m_TexData->HasData())
        return false;
    const SharedTextureData& data = *m_TexData;
    if (data.GetWidth() == 0 || data.GetHeight() == 0) {
        ErrorStringObject(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)", data.GetWidth(),
                                       data.GetHeight())
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    // The level is not checked by the callers of the engine; a level past the chain would
    // read past the buffer.
    mipLevel = std::min(std::max(mipLevel, 0), AvailableMipCount() - 1);
    const TextureFormat format = data.GetFormat();
    const int width = LevelSide(data.GetWidth(), mipLevel), height = LevelSide(data.GetHeight(), mipLevel);
    const int minimum = IsCompressedTextureFormat(format) ? GetTextureFormatMinDimension(format) : 1;
    const int outWidth = std::max(width, minimum), outHeight = std::max(height, minimum);
    if (colors == nullptr || colorCount < static_cast<int64_t>(outWidth) * outHeight) {
        ErrorStringObject(
            FormatString("GetPixels32 failed: insufficent pixel buffer size (%lld), must be at least %d x %d",
                         static_cast<long long>(colorCount), outWidth, outHeight)
                .c_str(),
            GetInstanceID());
        return false;
    }
    const uint8_t* level = GetLevelData(0, mipLevel);
    const ImageView destination(outWidth, outHeight, outWidth * 4, kTexFormatRGBA32, colors);
    if (!IsCompressedTextureFormat(format)) {
        BlitImage(
            destination,
            ImageView(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(level)),
            kConvertOnly);
        return true;
    }
    bool decoded;
    if (outWidth % minimum == 0 && outHeight % minimum == 0) {
        decoded = DecompressBlocks(format, outWidth, outHeight, level,
                                   static_cast<size_t>(CalculateImageSize(width, height, format)), outWidth, outHeight,
                                   destination.GetImageData());
    } else {
        OwnedImage decodedLevel;
        decoded = DecodeLevel(level, outWidth, outHeight, format, minimum, decodedLevel);
        if (decoded)
            BlitImageAt(destination, 0, 0, decodedLevel.GetSubImage(0, 0, outWidth, outHeight));
    }
    // The engine has no CPU decoder of some block families (DXT, ATC, EAC): nothing is
    // written then, which is reported instead of answering success.
    if (!decoded)
        ErrorStringObject(FormatString("GetPixels32 cannot decode texture format %d", format).c_str(), GetInstanceID());
    return decoded;
}

void Texture2D::GetPixels32Exact(int mipLevel, ColorRGBA32* colors, int64_t colorCount)
{
    ImageView level;
    if (mipLevel < 0 || mipLevel >= AvailableMipCount() || colors == nullptr || !GetImage(level, 0, mipLevel))
        return;
    if (colorCount != static_cast<int64_t>(level.GetWidth()) * level.GetHeight())
        return;
    BlitImage(ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, colors), level,
              kConvertOnly);
}

ColorRGBA Texture2D::GetPixelBilinear(int imageIndex, float u, float v)
{
    const ColorRGBA white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckReadableForScripts())
        return white;
    if (imageIndex < 0 || imageIndex >= AvailableImageCount()) {
        ErrorStringObject(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                       AvailableImageCount() - 1)
                              .c_str(),
                          GetInstanceID());
        return white;
    }
    const SharedTextureData& data = *m_TexData;
    return ::GetPixelBilinear(GetLevelData(imageIndex, 0), data.GetWidth(), data.GetHeight(), data.GetFormat(),
                              m_TextureSettings.m_WrapMode != 0, u, v);
}

bool Texture2D::ExtractImage(ImageView& destination, unsigned blitMode, bool matchLevel, int imageIndex)
{
    if (m_TexData == nullptr || !m_TexData->HasData()) {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    const SharedTextureData& data = *m_TexData;
    if (imageIndex < 0 || imageIndex >= data.GetImageCount())
        return false;
    const int lastLevel =
        std::max(1, std::min(data.GetMipCount(), CalculateMipMapCount3D(data.GetWidth(), data.GetHeight(), 1))) - 1;
    const int level = matchLevel ? std::min(GetMipLevelForSize(data.GetWidth(), data.GetHeight(),
                                                               destination.GetWidth(), destination.GetHeight()),
                                            lastLevel)
                                 : 0;
    const TextureFormat format = data.GetFormat();
    const int width = LevelSide(data.GetWidth(), level), height = LevelSide(data.GetHeight(), level);
    uint8_t* pixels = GetLevelData(imageIndex, level);
    OwnedImage decoded;
    ImageView source(width, height, GetRowBytesFromWidthAndFormat(width, format), format, pixels);
    if (IsCompressedTextureFormat(format)) {
        if (!DecodeLevel(pixels, width, height, format, 4, decoded)) {
            ErrorStringObject(FormatString("Texture format %d cannot be decoded", format).c_str(), GetInstanceID());
            return false;
        }
        source = decoded.GetSubImage(0, 0, width, height);
    }
    if (blitMode != 0) {
        BlitImage(destination, source, blitMode);
    } else {
        BlitImageAt(destination, 0, 0, source);
        ExtendImageEdges(destination, width, height);
    }
    return true;
}

void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destinationX, int destinationY,
                           uint32_t flags)
{
    if (destinationX < 0 || destinationY < 0 || destinationX >= GetDataWidth() || destinationY >= GetDataHeight()) {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0) {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame() && device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface())
        ErrorStringObject(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
            GetInstanceID());
    if (imageIndex < 0 || imageIndex >= AvailableImageCount()) {
        ErrorStringObject(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex,
                                       AvailableImageCount() - 1)
                              .c_str(),
                          GetInstanceID());
        return;
    }
    const TextureFormat format = GetTextureFormatOrDefault();
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool alphaReadable =
        renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererMetal;
    if (!(format == kTexFormatARGB32 || format == kTexFormatRGB24 || format == kTexFormatRGBAFloat ||
          format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf ||
          (format == kTexFormatAlpha8 && alphaReadable))) {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat, ARGBFloat "
                          "or RGBAHalf",
                          GetInstanceID());
        return;
    }
    ImageView image;
    if (!GetImage(image, imageIndex, 0)) {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min(width, GetDataWidth() - destinationX);
    height = std::min(height, GetDataHeight() - destinationY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackTexture(image, x, y, width, height, destinationX, destinationY);
    if (flags & 0xFF)
        FlipImageY(image.GetSubImage(destinationX, destinationY, width, height));
    if ((flags & 0xFF00) && ((GetCreationFlags() & kTextureCreateMipMap) || HasMipMap()))
        RebuildMipMap();
}
