#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
bool Supported(int format)
{
    return format >= 0 && format < kTextureFormatCount && Caps().textureFormatSupported[format];
}

bool IsCompressedFamily(int f)
{
    return (f >= 10 && f <= 12) || (f >= 28 && f <= 36) || (f >= 41 && f <= 47) || (f >= 48 && f <= 59);
}

bool NeedsDecompression(int f)
{
    return IsCompressedFamily(f) && !Supported(f);
}

// The smallest side a level of the format is stored or decoded with.
int BlockDimension(int format)
{
    if (IsASTCFormat(format))
        return std::max(GetASTCBlockSize(format), 1);
    return GetTextureFormatMinDimension(format);
}

size_t LevelBytes(int format, int width, int height)
{
    return static_cast<size_t>(std::max(CalculateImageSize(width, height, format), 0));
}

// The texture's record with a GL name (dimension 2 when it gets one).
TextureGLES* FindOrCreateNamedTexture(GLESApi& api, TextureID texture)
{
    TextureGLES* record = FindOrCreateTextureGLES(texture);
    if (record != nullptr && record->name == 0) {
        record->name = api.GenTexture();
        record->dimension = 2;
    }
    return record;
}

struct SparseRecord
{
    int width, height, tileWidth, tileHeight, sparseLevels, formatIndex;
};

std::map<TextureID, SparseRecord>& SparseRecords()
{
    static std::map<TextureID, SparseRecord> s_Records;
    return s_Records;
}

// Decodes one level into buffer (pitch and rows padded to the source's block) and packs
// its rows tightly at width pixels. Formats without a decoder give zeros.
void DecodeLevel(int format, int width, int height, const uint8_t* source, size_t sourceBytes, int block,
                 uint8_t* buffer, size_t bufferBytes)
{
    const int pitch = std::max(width, block), rows = std::max(height, block);
    if (!DecompressBlocks(format, width, height, source, sourceBytes, pitch, rows, buffer)) {
        std::memset(buffer, 0, bufferBytes);
        return;
    }
    if (pitch != width) {
        for (int row = 1; row < height; ++row)
            std::memmove(buffer + static_cast<size_t>(row) * width * 4, buffer + static_cast<size_t>(row) * pitch * 4,
                         static_cast<size_t>(width) * 4);
    }
    if (format == kTexFormatDXT3 || format == kTexFormatDXT5) {
        for (size_t i = 0; i + 4 <= static_cast<size_t>(width) * height * 4; i += 4) {
            std::swap(buffer[i], buffer[i + 3]);
            std::swap(buffer[i + 1], buffer[i + 2]);
        }
    }
}
} // namespace

int ChooseUploadFormat(int f)
{
    if (NeedsDecompression(f))
        return kTexFormatRGBA32;
    const GraphicsCapsGLES& gles = Caps().gles;
    if (f == kTexFormatAlpha8 && !gles.isES && gles.textureSwizzleMode != 2)
        return kTexFormatRGBA32;
    switch (f) {
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatARGBFloat:
        return Supported(kTexFormatARGBFloat)
                   ? kTexFormatARGBFloat
                   : (Supported(kTexFormatRGBAFloat) ? kTexFormatRGBAFloat : kTexFormatRGBA32);
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    case kTexFormatBGRA32:
        return Supported(kTexFormatBGRA32) ? kTexFormatBGRA32 : kTexFormatRGBA32;
    default:
        return f;
    }
}

bool ConvertImages(int sourceFormat, int destinationFormat, int width, int height, int count, const uint8_t* source,
                   uint8_t* destination)
{
    const size_t sourceBytes = LevelBytes(sourceFormat, width, height);
    const size_t destinationBytes = LevelBytes(destinationFormat, width, height);
    if (sourceBytes == 0 || destinationBytes == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const ImageView from(width, height, GetRowBytesFromWidthAndFormat(width, sourceFormat), sourceFormat,
                             const_cast<uint8_t*>(source + sourceBytes * static_cast<size_t>(i)));
        const ImageView to(width, height, GetRowBytesFromWidthAndFormat(width, destinationFormat), destinationFormat,
                           destination + destinationBytes * static_cast<size_t>(i));
        BlitImage(to, from, 0u);
    }
    return true;
}

size_t UploadTextureGLES(GfxDeviceGLES& device, TextureGLES& record, int dimension, int f, const uint8_t* data,
                         size_t sourceBytes, size_t faceBytes, int w, int h, int d, int mips, int colorSpace)
{
    GLESApi& api = device.GetApi();
    const GLESTranslateTable& translate = api.Translate();
    device.GetState().SetTexture(record.name, dimension, 0, kGLESSamplerKindNone);
    const GraphicsCapsGLES& gles = Caps().gles;
    if (gles.textureSwizzleMode == 2 && (f == 1 || f == 8 || f == 9 || f == 14)) {
        const int index = translate.LookupTextureFormat(f, colorSpace == 1);
        api.SetTextureSwizzle(dimension, static_cast<int>(translate.GetFormatDesc(index).swizzle));
    }
    const int u = ChooseUploadFormat(f);
    const int formatIndex = translate.LookupTextureFormat(u, colorSpace == 1);
    const GLESFormatDesc& desc = translate.GetFormatDesc(formatIndex);
    if (formatIndex == 0 || desc.blockBytes == 0 || data == nullptr || LevelBytes(f, w, h) == 0) {
        ErrorFormat("OpenGL ES: texture format %d has no upload", f);
        return 0;
    }
    record.format = formatIndex;
    record.internalFormat = desc.internalFormat;
    record.dimension = dimension;
    record.width = w;
    record.height = h;
    record.depth = d;
    const bool decompress = NeedsDecompression(f);
    if (decompress)
        PrintDecompressionWarning(f);
    const int levels = api.CreateTextureStorage(record.name, dimension, formatIndex, mips, w, h, d);
    record.mipCount = levels;
    const bool convert = !decompress && u != f;

    // Sized by the larger of the two blocks: the decoder pads its output to the source
    // format's block, which the upload format's block may not cover.
    const int block = std::max(BlockDimension(u), BlockDimension(f));
    uint8_t* temporary = nullptr;
    size_t temporaryBytes = 0;
    if (decompress || convert) {
        temporaryBytes = LevelBytes(u, std::max(w, block), std::max(h, block)) *
                         static_cast<size_t>(dimension == 3 ? std::max(d, 1) : 1);
        temporary = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, temporaryBytes, 16));
    }
    const int faces = dimension == 4 ? 6 : (dimension == 5 ? std::max(d, 1) : 1);
    if (dimension == 4)
        record.depth = 6;
    size_t total = 0;
    bool truncated = false;
    for (int face = 0; face < faces && !truncated; ++face) {
        size_t offset = faceBytes * static_cast<size_t>(face);
        for (int level = 0; level < levels; ++level) {
            const int W = std::max(1, w >> level), H = std::max(1, h >> level);
            const int D = dimension == 3 ? std::max(1, d >> level) : 1;
            const size_t levelBytes = LevelBytes(f, W, H) * static_cast<size_t>(D);
            if (sourceBytes != 0 && offset + levelBytes > sourceBytes) {
                ErrorFormat("OpenGL ES: texture data of %zu bytes ends inside level %d of face %d", sourceBytes, level,
                            face);
                truncated = true;
                break;
            }
            const uint8_t* source = data + offset;
            const uint8_t* upload = source;
            if (decompress) {
                for (int z = 0; z < D; ++z) {
                    uint8_t* at = temporary + LevelBytes(u, W, H) * static_cast<size_t>(z);
                    const size_t room = temporaryBytes - LevelBytes(u, W, H) * static_cast<size_t>(z);
                    DecodeLevel(f, W, H, source + LevelBytes(f, W, H) * static_cast<size_t>(z), LevelBytes(f, W, H),
                                block, at, room);
                }
                upload = temporary;
            } else if (convert) {
                ConvertImages(f, u, W, H, D, source, temporary);
                upload = temporary;
            }
            const size_t uploadBytes = LevelBytes(u, W, H) * static_cast<size_t>(D);
            api.UploadTexture(record.name, dimension, face, formatIndex, level, W, H, D, static_cast<int>(uploadBytes),
                              upload);
            total += uploadBytes;
            offset += levelBytes;
        }
    }
    if (temporary != nullptr)
        VORLA_FREE(kMemLabelTempAlloc, temporary);
    return total;
}

void UploadTextureSubData2DGLES(GfxDeviceGLES& device, GLESName texture, int f, const uint8_t* data, size_t sourceBytes,
                                int level, int x, int y, int w, int h, int colorSpace)
{
    GLESApi& api = device.GetApi();
    const int u = ChooseUploadFormat(f);
    device.GetState().SetTexture(texture, 2, 0, kGLESSamplerKindNone);
    const size_t needed = LevelBytes(f, w, h);
    if (data == nullptr || needed == 0 || (sourceBytes != 0 && sourceBytes < needed))
        return;
    if (u == f) {
        api.UploadTextureSubData(texture, 2, api.Translate().LookupTextureFormat(f, colorSpace == 1), level, x, y, 0, w,
                                 h, 1, static_cast<int>(needed), data);
        return;
    }
    if (NeedsDecompression(f))
        return; // compressed rectangles are not converted
    const int block = BlockDimension(u);
    const size_t bytes = LevelBytes(u, std::max(w, block), std::max(h, block));
    uint8_t* temporary = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, bytes, 16));
    ConvertImages(f, u, w, h, 1, data, temporary);
    api.UploadTextureSubData(texture, 2, api.Translate().LookupTextureFormat(u, colorSpace == 1), level, x, y, 0, w, h,
                             1, static_cast<int>(LevelBytes(u, w, h)), temporary);
    VORLA_FREE(kMemLabelTempAlloc, temporary);
}

void CreateSparseTextureGLES(GfxDeviceGLES& device, TextureID texture, int width, int height, int formatIndex,
                             int mipCount, int& tileWidth, int& tileHeight)
{
    DeleteSparseTextureGLES(texture);
    tileWidth = tileHeight = 1;
    TextureGLES* record = FindOrCreateNamedTexture(device.GetApi(), texture);
    if (record == nullptr)
        return;
    GLESApi& api = device.GetApi();
    record->format = formatIndex;
    record->internalFormat = api.Translate().GetFormatDesc(formatIndex).internalFormat;
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->mipCount = mipCount;
    const GfxTextureBinding binding = {0, texture, kGLESSamplerKindNone};
    device.SetTexture(kShaderStageFragment, 1, &binding);
    int tw = 0, th = 0, sparseLevels = 0;
    if (!api.CreateSparseTexture(2, mipCount, formatIndex, width, height, tw, th, sparseLevels) || tw <= 0 || th <= 0)
        return;
    SparseRecords()[texture] = SparseRecord{width, height, tw, th, sparseLevels, formatIndex};
    tileWidth = tw;
    tileHeight = th;
}

void UploadSparseTextureTileGLES(GfxDeviceGLES& device, TextureID texture, int tileX, int tileY, int level,
                                 const uint8_t* data, size_t size)
{
    auto found = SparseRecords().find(texture);
    if (found == SparseRecords().end() || level < 0)
        return;
    const SparseRecord& sparse = found->second;
    const GfxTextureBinding binding = {0, texture, kGLESSamplerKindNone};
    device.SetTexture(kShaderStageFragment, 1, &binding);
    const bool hadName = FindTextureGLES(texture) != nullptr && FindTextureGLES(texture)->name != 0;
    TextureGLES* record = FindOrCreateNamedTexture(device.GetApi(), texture);
    if (record == nullptr)
        return;
    if (!hadName)
        device.SetTexture(kShaderStageFragment, 1, &binding);
    GLESApi& api = device.GetApi();
    const int x = tileX * sparse.tileWidth, y = tileY * sparse.tileHeight;
    if (level < sparse.sparseLevels)
        api.TexPageCommitment(2, level, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    const int width = std::min(sparse.tileWidth, std::max(1, sparse.width >> level));
    const int height = std::min(sparse.tileHeight, std::max(1, sparse.height >> level));
    api.UploadTextureSubData(record->name, 2, sparse.formatIndex, level, x, y, 0, width, height, 1,
                             static_cast<int>(size), data);
}

void DeleteSparseTextureGLES(TextureID texture)
{
    SparseRecords().erase(texture);
}

bool HasSparseTextureGLES(TextureID texture)
{
    return SparseRecords().count(texture) != 0;
}
