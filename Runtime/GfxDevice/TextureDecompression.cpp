#include "Runtime/GfxDevice/TextureDecompression.h"

#include <algorithm>
#include <cstring>

#include "Platform/astc/AstcCodec.h"
#include "Runtime/GfxDevice/ETC2Decompression.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PVRTCDecompression.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"

bool IsFormatDecompressedInSoftware(TextureFormat format)
{
    if (!IsCompressedTextureFormat(format) || format >= kTextureFormatCount)
        return false;
    return !GetGraphicsCapabilities().textureFormatSupported[format];
}

void PrintDecompressionWarning(TextureFormat format)
{
    const char* family = nullptr;
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        family = "DXT";
    else if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        family = "PVRTC";
    else if (format == kTexFormatETC_RGB4)
        family = "ETC";
    else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        family = "ATC";
    else if (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED)
        family = "EAC";
    else if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
        family = "ETC2";
    else if (IsASTCFormat(format))
        family = "ASTC";
    else if (format == kTexFormatCrunched28 || format == kTexFormatCrunched29)
        family = "Crunch";
    if (family != nullptr)
        PrintfConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintfConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

void ASTCenc(const char* file, int line)
{
    PrintfConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

namespace {
enum class Decoder
{
    kNone,
    kPVRTC2,
    kPVRTC4,
    kETC2RGB,
    kETC2RGBA1,
    kETC2RGBA8,
    kASTC,
};

Decoder GetDecoder(TextureFormat format)
{
    switch (format) {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return Decoder::kPVRTC2;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return Decoder::kPVRTC4;
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
        return Decoder::kETC2RGB;
    case kTexFormatETC2_RGBA1:
        return Decoder::kETC2RGBA1;
    case kTexFormatETC2_RGBA8:
        return Decoder::kETC2RGBA8;
    default:
        return IsASTCFormat(format) ? Decoder::kASTC : Decoder::kNone;
    }
}

// Bytes the decoder reads for one level.
size_t SourceBytesRead(Decoder decoder, TextureFormat format, int width, int height)
{
    const size_t blocks4 = static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4);
    switch (decoder) {
    case Decoder::kPVRTC2:
        return PVRTCSourceBytes(width, height, true);
    case Decoder::kPVRTC4:
        return PVRTCSourceBytes(width, height, false);
    case Decoder::kETC2RGB:
    case Decoder::kETC2RGBA1:
        return blocks4 * 8;
    case Decoder::kETC2RGBA8:
        return blocks4 * 16;
    case Decoder::kASTC: {
        const int n = GetASTCBlockSize(format);
        return static_cast<size_t>((width + n - 1) / n) * static_cast<size_t>((height + n - 1) / n) * 16;
    }
    default:
        return 0;
    }
}

bool DecodeASTC(TextureFormat format, int width, int height, const uint8_t* source, size_t sourceBytes,
                int destinationPitch, int destinationRows, uint8_t* destination)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const bool direct = destinationPitch == width && destinationRows >= height;
    uint8_t* image = destination;
    if (!direct) {
        image = static_cast<uint8_t*>(LabelledMallocWithOptions(rowBytes * static_cast<size_t>(height), 16,
                                                                kMemLabelTempAlloc,
                                                                kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (image == nullptr) {
            ErrorString("Out of memory decoding an ASTC texture level");
            return false;
        }
    }
    const bool decoded = AstcDecodeImageLDR(GetASTCBlockSize(format), source, sourceBytes, width, height, image);
    if (!decoded)
        ASTCenc(__FILE__, __LINE__);
    if (!direct) {
        if (decoded) {
            const int rows = std::min(height, destinationRows);
            const size_t copyBytes = static_cast<size_t>(std::min(width, destinationPitch)) * 4;
            for (int y = 0; y < rows; ++y)
                std::memcpy(destination + static_cast<size_t>(y) * destinationPitch * 4, image + y * rowBytes,
                            copyBytes);
        }
        VORLA_FREE(kMemLabelTempAlloc, image);
    }
    return decoded;
}
} // namespace

bool DecompressBlocks(TextureFormat format, int width, int height, const uint8_t* source, size_t sourceBytes,
                      int destinationPitch, int destinationRows, uint8_t* destination)
{
    const Decoder decoder = GetDecoder(format);
    if (decoder == Decoder::kNone)
        return false;
    if (width <= 0 || height <= 0 || destinationPitch <= 0 || destinationRows <= 0 || source == nullptr ||
        destination == nullptr)
        return false;
    if ((decoder == Decoder::kPVRTC2 || decoder == Decoder::kPVRTC4) &&
        (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))) {
        ErrorString(
            FormatString("PVRTC texture level of %dx%d cannot be decoded: sides must be powers of two", width, height)
                .c_str());
        return false;
    }
    // Stored 4 and 8 bits-per-pixel levels are not rounded up to whole blocks: decode
    // a shorter level from a zero-padded copy.
    const size_t needed = SourceBytesRead(decoder, format, width, height);
    uint8_t* padded = nullptr;
    if (sourceBytes < needed) {
        padded = static_cast<uint8_t*>(LabelledMallocWithOptions(needed, 16, kMemLabelTempAlloc,
                                                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (padded == nullptr) {
            ErrorString("Out of memory decoding a compressed texture level");
            return false;
        }
        std::memcpy(padded, source, sourceBytes);
        std::memset(padded + sourceBytes, 0, needed - sourceBytes);
        source = padded;
        sourceBytes = needed;
    }
    bool result = true;
    switch (decoder) {
    case Decoder::kPVRTC2:
    case Decoder::kPVRTC4:
        result = DecompressPVRTC(source, width, height, decoder == Decoder::kPVRTC2, destination, destinationPitch,
                                 destinationRows);
        break;
    case Decoder::kETC2RGB:
        DecompressETC2RGB(destination, source, width, height, destinationPitch, destinationRows);
        break;
    case Decoder::kETC2RGBA1:
        DecompressETC2RGBA1(destination, source, width, height, destinationPitch, destinationRows);
        break;
    case Decoder::kETC2RGBA8:
        DecompressETC2RGBA8(destination, source, width, height, destinationPitch, destinationRows);
        break;
    case Decoder::kASTC:
        result = DecodeASTC(format, width, height, source, sourceBytes, destinationPitch, destinationRows, destination);
        break;
    default:
        result = false;
        break;
    }
    if (padded != nullptr)
        VORLA_FREE(kMemLabelTempAlloc, padded);
    return result;
}
