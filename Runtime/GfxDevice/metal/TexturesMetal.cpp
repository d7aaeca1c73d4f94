// Textures, samplers, render surfaces and read-backs of the Metal device.
#include <algorithm>
#include <cstring>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
struct FormatEntry
{
    uint32_t linear, sRGB;
    int converted; // 0: as given
};

FormatEntry LookupTextureFormat(int format)
{
    switch (format) {
    case 1:
        return {1, 1, 0};
    case 2:
        return {42, 42, 13};
    case 3:
    case 5:
    case 8:
        return {70, 71, 4};
    case 4:
        return {70, 71, 0};
    case 6:
    case 20:
        return {125, 125, 0};
    case 7:
        return {40, 40, 0};
    case 9:
        return {20, 20, 0};
    case 13:
        return {42, 42, 0};
    case 14:
        return {80, 81, 0};
    case 15:
        return {25, 25, 0};
    case 16:
        return {65, 65, 0};
    case 17:
        return {115, 115, 0};
    case 18:
        return {55, 55, 0};
    case 19:
        return {105, 105, 0};
    case 30:
        return {160, 161, 0};
    case 31:
        return {164, 165, 0};
    case 32:
        return {162, 163, 0};
    case 33:
        return {166, 167, 0};
    case 41:
        return {170, 170, 0};
    case 42:
        return {172, 172, 0};
    case 43:
        return {174, 174, 0};
    case 44:
        return {176, 176, 0};
    case 45:
        return {180, 181, 0};
    case 46:
        return {182, 183, 0};
    case 47:
        return {178, 179, 0};
    default:
        break;
    }
    if (format >= 48 && format <= 59) {
        static const uint32_t kLinear[] = {204, 206, 208, 212, 216, 218};
        static const uint32_t kSRGB[] = {186, 188, 190, 194, 198, 200};
        const int index = (format - 48) % 6;
        return {kLinear[index], kSRGB[index], 0};
    }
    return {0, 0, 0};
}

bool IsCompressedFamily(int format)
{
    return (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
}

bool IsPVRTC(int format)
{
    return format >= 30 && format <= 33;
}

int Log2(int value)
{
    int result = 0;
    while (value > 1) {
        value >>= 1;
        ++result;
    }
    return result;
}

void Assign(MTLTexture*& slot, MTLTexture* texture)
{
    if (texture != nullptr)
        texture->Retain();
    if (slot != nullptr)
        slot->Release();
    slot = texture;
}

TextureMetal* LookupRecord(TextureID texture)
{
    return static_cast<TextureMetal*>(TextureHandleMap::Lookup(texture));
}

void FreeRecord(TextureID id)
{
    TextureMetal* record = LookupRecord(id);
    if (record == nullptr)
        return;
    if (record->texture != nullptr)
        record->texture->Release();
    TextureHandleMap::Erase(id);
    VorlaDelete(record, kMemLabelGfxDevice);
}

// Records under the id the texture (one reference of the record's own).
void RegisterTexture(TextureID id, MTLTexture* texture, uint8_t flags)
{
    TextureMetal* record = LookupRecord(id);
    if (record == nullptr) {
        record = VorlaNew<TextureMetal>(kMemLabelGfxDevice);
        *record = TextureMetal{};
        record->filter = 1;
        record->flags = flags;
        TextureHandleMap::Insert(id, record);
        if (LookupRecord(id) != record) {
            VorlaDelete(record, kMemLabelGfxDevice);
            return;
        }
    }
    Assign(record->texture, texture);
}

MTLTextureDescriptor* SurfaceDescriptor(const RenderSurfaceMetal& s, uint32_t pixelFormat)
{
    MTLTextureDescriptor* d = new MTLTextureDescriptor();
    const int samples = (s.deviceFlags & kMetalSurfaceResolvedFlag) ? 1 : std::max(s.samples, 1);
    d->arrayLength = 1;
    d->depth = 1;
    switch (s.dimension) {
    case 3:
        d->textureType = MTLTextureType3D;
        d->depth = std::max(s.depth, 1);
        break;
    case 4:
        d->textureType = MTLTextureTypeCube;
        break;
    case 5:
        d->textureType = MTLTextureType2DArray;
        d->arrayLength = std::max(s.depth, 1);
        break;
    default:
        d->textureType = samples >= 2 ? MTLTextureType2DMultisample : MTLTextureType2D;
        break;
    }
    d->width = s.width;
    d->height = s.height;
    d->pixelFormat = pixelFormat;
    int largest = std::max(s.width, s.height);
    if (s.dimension == 3)
        largest = std::max(largest, s.depth);
    d->mipmapLevelCount = (s.flags & kSurfaceCreateMipmap) ? Log2(std::max(largest, 1)) + 1 : 1;
    d->sampleCount = std::min(samples, 4);
    return d;
}

// A single-sampled 2D copy of the descriptor in another pixel format.
MTLTexture* NewResolveTexture(MTLDevice& device, const MTLTextureDescriptor& base, uint32_t pixelFormat,
                              const MTLTexture* labelSource)
{
    MTLTextureDescriptor* copy = base.Copy();
    copy->sampleCount = 1;
    copy->textureType = MTLTextureType2D;
    copy->pixelFormat = pixelFormat;
    MTLTexture* texture = device.NewTextureWithDescriptor(copy);
    copy->Release();
    if (texture != nullptr && labelSource != nullptr && !labelSource->GetLabel().empty())
        texture->SetLabel(labelSource->GetLabel() + " resolved");
    return texture;
}
} // namespace

uint32_t MetalPixelFormatForTexture(int textureFormat, bool sRGB, int* convertedFormat)
{
    const FormatEntry entry = LookupTextureFormat(textureFormat);
    if (convertedFormat != nullptr)
        *convertedFormat = entry.converted != 0 ? entry.converted : textureFormat;
    return sRGB ? entry.sRGB : entry.linear;
}

uint32_t MetalPixelFormatForRenderTexture(int format, bool sRGB)
{
    static const uint32_t kLinear[23] = {80,  0,  115, 0,  40, 42,  41,  70, 90, 92, 0, 125,
                                         105, 65, 55,  25, 10, 123, 103, 53, 80, 0,  92};
    if (format < 0 || format >= 23)
        return 0;
    if (sRGB && (format == 0 || format == 20))
        return 81;
    if (sRGB && format == 7)
        return 71;
    if (sRGB && format == 16)
        return 11;
    return kLinear[format];
}

int MetalReadbackFormat(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case 70:
    case 71:
        return kTexFormatRGBA32;
    case 115:
        return kTexFormatRGBAHalf;
    case 125:
        return kTexFormatRGBAFloat;
    default:
        return kTexFormatBGRA32;
    }
}

int MetalTextureFormatOfPixelFormat(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case 1:
        return kTexFormatAlpha8;
    case 25:
        return kTexFormatRHalf;
    case 40:
        return kTexFormatRGB565;
    case 42:
        return kTexFormatRGBA4444;
    case 55:
        return kTexFormatRFloat;
    case 65:
        return kTexFormatRGHalf;
    case 70:
    case 71:
        return kTexFormatRGBA32;
    case 80:
    case 81:
        return kTexFormatBGRA32;
    case 105:
        return kTexFormatRGFloat;
    case 115:
        return kTexFormatRGBAHalf;
    case 125:
        return kTexFormatRGBAFloat;
    default:
        return 0;
    }
}

TextureID RegisterNativeTextureMetal(TextureID texture, MTLTexture* nativeTexture)
{
    if (texture == 0 && nativeTexture != nullptr)
        texture = GetUnderlyingGfxDevice().AllocateTextureID();
    if (texture != 0)
        RegisterTexture(texture, nativeTexture, 0);
    return texture;
}

RenderSurfaceHandle CreateRenderSurfaceForNativeTexture(RenderSurfaceHandle surface, bool color, int dimension,
                                                        TextureID texture, int32_t flags, int width, int height,
                                                        int samples, bool backBuffer)
{
    GfxDevice& device = GetUnderlyingGfxDevice();
    if (surface == nullptr)
        surface = device.AllocRenderSurface(color);
    RenderSurface* real = device.GetRealRenderSurface(surface);
    for (RenderSurface* s : {surface, real}) {
        s->colorSurface = color ? 1 : 0;
        s->width = width;
        s->height = height;
        s->backBuffer = backBuffer ? 1 : 0;
        if (flags & kSurfaceCreateNeverUsed) {
            s->samples = 1;
            s->flags = kSurfaceCreateNeverUsed;
            s->dimension = 2;
        } else {
            s->textureID = texture;
            s->flags = flags;
            s->dimension = dimension;
            s->samples = std::clamp(samples, 1, 4);
        }
    }
    return surface;
}

// --- textures -------------------------------------------------------------------------

void GfxDeviceMetal::UploadTexture(TextureID id, int dimension, int format, const uint8_t* data, size_t dataSize,
                                   size_t faceDataSize, int width, int height, int depth, int mipCount, bool sRGB)
{
    if (width <= 0 || height <= 0 || depth <= 0 || data == nullptr)
        return;
    int converted = format;
    uint32_t pixelFormat = MetalPixelFormatForTexture(format, sRGB, &converted);
    const bool decompress = IsCompressedFamily(format) && format < kTextureFormatCount &&
                            !GetGraphicsCapabilities().textureFormatSupported[format];
    if (decompress) {
        PrintDecompressionWarning(format);
        pixelFormat = sRGB ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
        converted = kTexFormatRGBA32;
    }
    if (pixelFormat == 0) {
        ErrorFormat("Metal: texture format %d is not supported (texture %d)", format, id);
        return;
    }
    const int minimumSize =
        (dimension == 4 && (converted == 32 || converted == 33)) ? 16 : GetTextureFormatMinDimension(converted);
    const int levels = std::max(1, mipCount - Log2(minimumSize));
    const int faces = dimension == 4 ? 6 : dimension == 5 ? depth : 1;
    const int planes = dimension == 3 ? depth : 1;
    if (faces > 1 && faceDataSize == 0)
        faceDataSize = dataSize / static_cast<size_t>(faces);

    // The data must hold every level of every face: nothing is written otherwise.
    size_t chainBytes = 0;
    for (int level = 0; level < levels; ++level) {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const int d = dimension == 3 ? std::max(planes >> level, 1) : 1;
        chainBytes += static_cast<size_t>(CalculateImageSize(w, h, format)) * d;
    }
    const size_t needed = static_cast<size_t>(faces - 1) * faceDataSize + chainBytes;
    if ((faces > 1 && faceDataSize < chainBytes) || needed > dataSize) {
        ErrorFormat("Metal: texture %d upload needs %zu bytes of data but %zu were given", id, needed, dataSize);
        return;
    }

    const MTLTextureType type = dimension == 3   ? MTLTextureType3D
                                : dimension == 4 ? MTLTextureTypeCube
                                : dimension == 5 ? MTLTextureType2DArray
                                                 : MTLTextureType2D;
    TextureMetal* record = LookupRecord(id);
    MTLTexture* texture = record != nullptr ? record->texture : nullptr;
    // A texture of another shape is made anew: writing this upload into it would not fit.
    if (texture != nullptr &&
        (texture->GetTextureType() != uint32_t(type) || texture->GetPixelFormat() != pixelFormat ||
         texture->GetWidth() != width || texture->GetHeight() != height ||
         texture->GetDepth() != (dimension == 3 ? depth : 1) || texture->GetMipmapLevelCount() != levels ||
         texture->GetArrayLength() != (dimension == 5 ? depth : 1)))
        texture = nullptr;
    if (texture == nullptr) {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = type;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.depth = dimension == 5 ? 1 : (dimension == 3 ? depth : 1);
        descriptor.pixelFormat = pixelFormat;
        descriptor.arrayLength = dimension == 5 ? depth : 1;
        descriptor.mipmapLevelCount = levels;
        MTLTexture* made = m_Device->NewTextureWithDescriptor(&descriptor);
        if (made == nullptr) {
            FreeRecord(id);
            return;
        }
        RegisterTexture(id, made, 0);
        made->Release();
        record = LookupRecord(id);
        if (record == nullptr)
            return;
        texture = record->texture;
    }

    std::vector<uint8_t> scratch;
    for (int face = 0; face < faces; ++face) {
        const uint8_t* source = data + static_cast<size_t>(face) * faceDataSize;
        for (int level = 0; level < levels; ++level) {
            const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
            const int d = dimension == 3 ? std::max(planes >> level, 1) : 1;
            const size_t levelBytes = static_cast<size_t>(CalculateImageSize(w, h, format));
            for (int plane = 0; plane < d; ++plane) {
                const uint8_t* bytes = source;
                if (converted != format) {
                    scratch.assign(static_cast<size_t>(CalculateImageSize(w, h, converted)), 0);
                    if (decompress) {
                        DecompressBlocks(format, w, h, source, levelBytes, w, h, scratch.data());
                    } else {
                        ImageView from(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                       const_cast<uint8_t*>(source));
                        ImageView to(w, h, GetRowBytesFromWidthAndFormat(w, converted), converted, scratch.data());
                        BlitImage(to, from, kConvertOnly);
                    }
                    bytes = scratch.data();
                }
                size_t rowBytes = 0, imageBytes = 0;
                if (!IsPVRTC(converted)) {
                    rowBytes = MTLPixelFormatIsCompressed(pixelFormat)
                                   ? MTLPixelFormatImageBytes(pixelFormat, w, 1)
                                   : size_t(GetRowBytesFromWidthAndFormat(w, converted));
                    imageBytes = MTLPixelFormatImageBytes(pixelFormat, w, h);
                }
                const MTLRegion region{{0, 0, plane}, {w, h, 1}};
                if (!texture->ReplaceRegion(region, level, dimension == 3 ? 0 : face, bytes, rowBytes, imageBytes))
                    ErrorFormat("Metal: texture %d level %d could not be written", id, level);
                source += levelBytes;
            }
        }
    }
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int, const uint8_t* data, size_t dataSize, int width,
                                     int height, int format, int mipCount, uint32_t, int, int colorSpace)
{
    UploadTexture(texture, 2, format, data, dataSize, dataSize, width, height, 1, mipCount, colorSpace == 1);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                       int size, int format, int mipCount, uint32_t, int colorSpace)
{
    UploadTexture(texture, 4, format, data, dataSize, faceDataSize, size, size, 1, mipCount, colorSpace == 1);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                                     int depth, int format, int mipCount, uint32_t)
{
    UploadTexture(texture, 3, format, data, dataSize, dataSize, width, height, depth, mipCount, false);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                                          int height, int depth, int format, int mipCount, uint32_t, int colorSpace)
{
    UploadTexture(texture, 5, format, data, elementSize * static_cast<size_t>(std::max(depth, 0)), elementSize, width,
                  height, depth, mipCount, colorSpace == 1);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int, int x, int y,
                                            int width, int height, int format, int)
{
    TextureMetal* record = LookupRecord(texture);
    if (record == nullptr || record->texture == nullptr || data == nullptr || width <= 0 || height <= 0)
        return;
    const size_t rowBytes = static_cast<size_t>(GetRowBytesFromWidthAndFormat(width, format));
    if (rowBytes * static_cast<size_t>(height) > dataSize) {
        ErrorFormat("Metal: texture %d sub-upload needs %zu bytes but %zu were given", texture,
                    rowBytes * static_cast<size_t>(height), dataSize);
        return;
    }
    if (!record->texture->ReplaceRegion(MTLRegionMake2D(x, y, width, height), 0, data, rowBytes))
        ErrorFormat("Metal: texture %d sub-upload lies outside the texture", texture);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisoLevel, float, bool, int,
                                      int extra)
{
    TextureMetal* record = LookupRecord(texture);
    if (record == nullptr)
        return;
    record->filter = static_cast<uint8_t>(std::clamp(filter, 0, 2));
    record->wrap = static_cast<uint8_t>(std::clamp(wrap, 0, 1));
    record->anisotropy = static_cast<uint8_t>(std::clamp(anisoLevel, 0, 255));
    record->flags = static_cast<uint8_t>((record->flags & ~1) | (extra & 1));
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    FreeRecord(texture);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int)
{
    RegisterTexture(texture, reinterpret_cast<MTLTexture*>(nativeTexture), 0);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    FreeRecord(texture);
}

intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    TextureMetal* record = LookupRecord(texture);
    return record != nullptr ? reinterpret_cast<intptr_t>(record->texture) : 0;
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    TextureMetal* record = LookupRecord(texture);
    if (record != nullptr && record->texture != nullptr && name != nullptr)
        record->texture->SetLabel(name);
}

MTLSamplerState* GfxDeviceMetal::GetSamplerState(const TextureMetal& record)
{
    uint8_t keyBytes[8];
    std::memcpy(keyBytes, &record.word, 4);
    keyBytes[4] = record.filter;
    keyBytes[5] = record.wrap;
    keyBytes[6] = record.anisotropy;
    keyBytes[7] = record.flags;
    uint64_t key;
    std::memcpy(&key, keyBytes, 8);
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    MTLSamplerDescriptor* descriptor = new MTLSamplerDescriptor();
    descriptor->minFilter = descriptor->magFilter = record.filter == 0 ? 0 : 1;
    descriptor->mipFilter = record.filter == 2 ? 2 : 1;
    if (record.anisotropy != 0)
        descriptor->maxAnisotropy = std::min<int>(record.anisotropy, 16);
    descriptor->sAddressMode = descriptor->tAddressMode = descriptor->rAddressMode = record.wrap == 0 ? 2 : 0;
    char label[64];
    snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", record.filter, record.wrap);
    descriptor->SetLabel(label);
    MTLSamplerState* sampler = m_Device->NewSamplerStateWithDescriptor(descriptor);
    descriptor->Release();
    m_Samplers[key] = sampler;
    return sampler;
}

bool GfxDeviceMetal::BindTexture(ShaderStage stage, int textureIndex, int samplerIndex, TextureID texture)
{
    TextureMetal* record = LookupRecord(texture);
    if (record == nullptr)
        return false;
    MTLSamplerState* sampler = GetSamplerState(*record);
    EnsureRenderPass();
    if (m_Encoder == nullptr)
        return false;
    if (stage == kShaderStageFragment) {
        m_Encoder->SetFragmentTexture(record->texture, textureIndex);
        m_Encoder->SetFragmentSamplerState(sampler, samplerIndex);
    } else if (stage == kShaderStageVertex) {
        m_Encoder->SetVertexTexture(record->texture, textureIndex);
        m_Encoder->SetVertexSamplerState(sampler, samplerIndex);
    }
    return true;
}

void GfxDeviceMetal::SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings)
{
    if (stage < 0 || stage >= kShaderStageCount || bindings == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const GfxTextureBinding& b = bindings[i];
        if (b.unit < 0 || b.unit >= 32 || m_BoundTextures[stage][b.unit] == b.texture)
            continue;
        if (BindTexture(stage, b.unit, b.sampler, b.texture))
            m_BoundTextures[stage][b.unit] = b.texture;
    }
    m_TexturesDirty = false;
}

// --- render surfaces ------------------------------------------------------------------

size_t GfxDeviceMetal::RenderSurfaceStructSize(bool color) const
{
    return color ? sizeof(RenderSurfaceMetal) : sizeof(RenderSurfaceMetalDepth);
}

bool GfxDeviceMetal::CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat)
{
    RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
    const uint32_t pixelFormat = MetalPixelFormatForRenderTexture(colorFormat, (s.flags & kSurfaceCreateSRGB) != 0);
    if (s.flags & kSurfaceCreateNeverUsed)
        return true;
    MTLTextureDescriptor* descriptor = SurfaceDescriptor(s, pixelFormat);
    if (s.texture == nullptr) {
        s.texture = m_Device->NewTextureWithDescriptor(descriptor);
        if (s.texture != nullptr && s.textureID != 0)
            RegisterNativeTextureMetal(s.textureID, s.texture);
    }
    if (s.samples >= 2 && s.secondTexture == nullptr)
        s.secondTexture = NewResolveTexture(*m_Device, *descriptor, pixelFormat, s.texture);
    descriptor->Release();
    return true;
}

bool GfxDeviceMetal::CreateDepthSurfacePlatform(RenderSurface* surface, int depthFormat)
{
    RenderSurfaceMetalDepth& s = *static_cast<RenderSurfaceMetalDepth*>(surface);
    s.depthFormat = depthFormat;
    if ((s.flags & kSurfaceCreateNeverUsed) || depthFormat == 0)
        return true;
    const bool canResolve = GetGraphicsCapabilities().hasMultiSampleDepthResolve;
    MTLTextureDescriptor* descriptor = SurfaceDescriptor(s, MTLPixelFormatDepth32Float);
    if (s.texture == nullptr)
        s.texture = m_Device->NewTextureWithDescriptor(descriptor);
    if (canResolve && s.samples >= 2 && s.resolvedDepth == nullptr)
        s.resolvedDepth = NewResolveTexture(*m_Device, *descriptor, MTLPixelFormatDepth32Float, nullptr);
    if (depthFormat == 2) {
        descriptor->pixelFormat = MTLPixelFormatStencil8;
        if (s.secondTexture == nullptr)
            s.secondTexture = m_Device->NewTextureWithDescriptor(descriptor);
        if (canResolve && s.samples >= 2 && s.resolvedStencil == nullptr)
            s.resolvedStencil = NewResolveTexture(*m_Device, *descriptor, MTLPixelFormatStencil8, nullptr);
    }
    descriptor->Release();
    return true;
}

void GfxDeviceMetal::MakeResolvedDepthTextures(RenderSurfaceMetalDepth& s)
{
    if (s.depthFormat == 0)
        s.depthFormat = m_DefaultDepthFormat;
    MTLTextureDescriptor* descriptor = SurfaceDescriptor(s, MTLPixelFormatDepth32Float);
    if (s.resolvedDepth == nullptr) {
        s.resolvedDepth = NewResolveTexture(*m_Device, *descriptor, MTLPixelFormatDepth32Float, nullptr);
        if (s.resolvedDepth != nullptr && s.texture != nullptr)
            s.resolvedDepth->SetLabel(s.texture->GetLabel());
    }
    if (s.depthFormat == 2 && s.resolvedStencil == nullptr) {
        s.resolvedStencil = NewResolveTexture(*m_Device, *descriptor, MTLPixelFormatStencil8, nullptr);
        if (s.resolvedStencil != nullptr && s.secondTexture != nullptr)
            s.resolvedStencil->SetLabel(s.secondTexture->GetLabel());
    }
    descriptor->Release();
}

void GfxDeviceMetal::ReleaseSurfaceTextures(RenderSurfaceMetal& s)
{
    Assign(s.texture, nullptr);
    Assign(s.secondTexture, nullptr);
    if (!s.colorSurface) {
        RenderSurfaceMetalDepth& d = static_cast<RenderSurfaceMetalDepth&>(s);
        Assign(d.resolvedDepth, nullptr);
        Assign(d.resolvedStencil, nullptr);
    }
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurface* surface)
{
    if (surface == nullptr)
        return;
    // A surface still bound as a target: close the pass while it exists, then unbind it, so
    // that nothing (the next pass, the device's own shut-down) reads the freed record.
    bool bound = m_Active.depth == surface;
    for (RenderSurfaceHandle color : m_Active.color)
        bound = bound || color == surface;
    if (bound) {
        EndEncoder();
        for (RenderSurfaceHandle& color : m_Active.color)
            if (color == surface)
                color = nullptr;
        if (m_Active.depth == surface)
            m_Active.depth = nullptr;
    }
    if (surface->textureID != 0)
        FreeRecord(surface->textureID);
    ReleaseSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface));
}

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurface* destination, const RenderSurface* source) const
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    RenderSurfaceMetal& to = *static_cast<RenderSurfaceMetal*>(destination);
    const RenderSurfaceMetal& from = *static_cast<const RenderSurfaceMetal*>(source);
    const bool same = to.textureID == from.textureID && to.width == from.width && to.height == from.height;
    const int32_t keptFlags = to.deviceFlags;
    const bool depth = !from.colorSurface && !to.colorSurface;
    const int32_t keptDepthFormat = depth ? static_cast<RenderSurfaceMetalDepth&>(to).depthFormat : 0;
    // Each record holds references of its own.
    MTLTexture* texture = to.texture;
    MTLTexture* second = to.secondTexture;
    std::memcpy(static_cast<RenderSurface*>(&to), static_cast<const RenderSurface*>(&from), sizeof(RenderSurface));
    to.texture = nullptr;
    to.secondTexture = nullptr;
    Assign(to.texture, from.texture);
    Assign(to.secondTexture, from.secondTexture);
    if (texture != nullptr)
        texture->Release();
    if (second != nullptr)
        second->Release();
    to.deviceFlags = same ? keptFlags : from.deviceFlags;
    if (depth) {
        RenderSurfaceMetalDepth& toDepth = static_cast<RenderSurfaceMetalDepth&>(to);
        const RenderSurfaceMetalDepth& fromDepth = static_cast<const RenderSurfaceMetalDepth&>(from);
        Assign(toDepth.resolvedDepth, fromDepth.resolvedDepth);
        Assign(toDepth.resolvedStencil, fromDepth.resolvedStencil);
        toDepth.depthFormat = same ? keptDepthFormat : fromDepth.depthFormat;
    }
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    RenderSurfaceMetal& from = *static_cast<RenderSurfaceMetal*>(GetRealRenderSurface(source));
    RenderSurfaceMetal& to = *static_cast<RenderSurfaceMetal*>(GetRealRenderSurface(destination));
    Assign(to.texture, from.secondTexture);
    if (to.textureID != 0)
        RegisterNativeTextureMetal(to.textureID, to.texture);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    if (surface == nullptr || name == nullptr || (surface->flags & kSurfaceCreateNeverUsed))
        return;
    RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(GetRealRenderSurface(surface));
    if (s.texture != nullptr)
        s.texture->SetLabel(name);
    if (s.colorSurface) {
        if (s.secondTexture != nullptr && s.texture != nullptr)
            s.secondTexture->SetLabel(s.texture->GetLabel() + " resolved");
        return;
    }
    RenderSurfaceMetalDepth& d = static_cast<RenderSurfaceMetalDepth&>(s);
    if (d.secondTexture != nullptr)
        d.secondTexture->SetLabel(name);
    if (d.resolvedDepth != nullptr && d.texture != nullptr)
        d.resolvedDepth->SetLabel(d.texture->GetLabel() + " resolved");
    if (d.resolvedStencil != nullptr && d.secondTexture != nullptr)
        d.resolvedStencil->SetLabel(d.secondTexture->GetLabel() + " resolved");
}

// --- read-backs -----------------------------------------------------------------------

void GfxDeviceMetal::ResetLoadActionsForReadback()
{
    if (m_Active.depth != nullptr)
        m_Active.depth->backendByte = 0;
    if (m_Active.color[0] != nullptr)
        m_Active.color[0]->backendByte = 0;
    m_Active.depthLoadAction = 0;
    m_Active.colorLoadAction[0] = 0;
}

uint8_t* GfxDeviceMetal::ReadSurfacePixels(RenderSurfaceMetal* surface, int x, int y, int width, int height,
                                           int* format, int* rowBytes)
{
    ResetLoadActionsForReadback();
    EndEncoder();
    if (surface == nullptr)
        return nullptr;
    MTLTexture* texture =
        surface->colorSurface && surface->secondTexture != nullptr ? surface->secondTexture : surface->texture;
    if (texture == nullptr || width <= 0 || height <= 0)
        return nullptr;
    TrimAndCommit(true);
    if (!m_InvertProjection)
        y = texture->GetHeight() - y - height;
    *format = MetalReadbackFormat(texture->GetPixelFormat());
    *rowBytes = GetRowBytesFromWidthAndFormat(width, *format);
    uint8_t* pixels = static_cast<uint8_t*>(VORLA_MALLOC(kMemLabelTempAlloc, size_t(*rowBytes) * height));
    if (!texture->GetBytes(pixels, size_t(*rowBytes), MTLRegionMake2D(x, y, width, height), 0)) {
        ErrorFormat("Metal: read-back of %dx%d at (%d, %d) lies outside the surface", width, height, x, y);
        VORLA_FREE(kMemLabelTempAlloc, pixels);
        return nullptr;
    }
    return pixels;
}

bool GfxDeviceMetal::ReadbackImage(int x, int y, int width, int height, uint8_t* rgba)
{
    ShellBindMainDisplaySurfaces();
    int format = 0, rowBytes = 0;
    uint8_t* pixels = ReadSurfacePixels(&m_BackColor, x, y, width, height, &format, &rowBytes);
    if (pixels != nullptr) {
        ImageView read(width, height, rowBytes, format, pixels);
        FlipImageY(read);
        ImageView destination(width, height, width * 4, kTexFormatRGBA32, rgba);
        BlitImage(destination, read, kConvertOnly);
        VORLA_FREE(kMemLabelTempAlloc, pixels);
    }
    MakeCommandBuffer();
    return true;
}

bool GfxDeviceMetal::ReadbackTexture(ImageView& image, int x, int y, int width, int height, int destinationX,
                                     int destinationY)
{
    int format = 0, rowBytes = 0;
    uint8_t* pixels =
        ReadSurfacePixels(static_cast<RenderSurfaceMetal*>(m_Active.color[0]), x, y, width, height, &format, &rowBytes);
    if (pixels != nullptr) {
        ImageView read(width, height, rowBytes, format, pixels);
        FlipImageY(read);
        BlitImageAt(image, destinationX, destinationY, read);
        VORLA_FREE(kMemLabelTempAlloc, pixels);
    }
    MakeCommandBuffer();
    m_RenderPassOpen = false;
    InvalidateState();
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                           int height)
{
    RenderSurfaceMetal* source = static_cast<RenderSurfaceMetal*>(m_Active.color[0]);
    RenderSurfaceMetal* target =
        color != nullptr ? static_cast<RenderSurfaceMetal*>(GetRealRenderSurface(color)) : nullptr;
    MTLTexture* from = source == nullptr                  ? nullptr
                       : source->secondTexture != nullptr ? source->secondTexture
                                                          : source->texture;
    ResetLoadActionsForReadback();
    if (from == nullptr || target == nullptr || target->texture == nullptr || width <= 0 || height <= 0)
        return;
    MTLTexture* to = target->texture;
    if (from->GetPixelFormat() == to->GetPixelFormat()) {
        EndEncoder();
        MakeCommandBuffer();
        if (m_CommandBuffer != nullptr) {
            MTLBlitCommandEncoder* blit = m_CommandBuffer->BlitCommandEncoder();
            blit->CopyFromTexture(from, 0, 0, MTLOrigin{x, y, 0}, MTLSize{width, height, 1}, to, 0, 0, MTLOrigin{});
            blit->EndEncoding();
        }
    } else {
        // Converted to the destination's own format and row size.
        int format = 0, rowBytes = 0;
        uint8_t* pixels = ReadSurfacePixels(source, x, y, width, height, &format, &rowBytes);
        const int destinationFormat = MetalTextureFormatOfPixelFormat(to->GetPixelFormat());
        if (pixels != nullptr && destinationFormat == 0)
            ErrorFormat("Metal: cannot grab into a texture of pixel format %u", to->GetPixelFormat());
        if (pixels != nullptr && destinationFormat != 0) {
            const int w = std::min(width, to->GetWidth()), h = std::min(height, to->GetHeight());
            const int destinationRow = GetRowBytesFromWidthAndFormat(w, destinationFormat);
            std::vector<uint8_t> converted(size_t(destinationRow) * h);
            ImageView read(w, h, rowBytes, format, pixels);
            ImageView written(w, h, destinationRow, destinationFormat, converted.data());
            BlitImage(written, read, kConvertOnly);
            to->ReplaceRegion(MTLRegionMake2D(0, 0, w, h), 0, 0, converted.data(), size_t(destinationRow), 0);
        }
        if (pixels != nullptr)
            VORLA_FREE(kMemLabelTempAlloc, pixels);
        MakeCommandBuffer();
    }
    m_RenderPassOpen = false;
    InvalidateState();
}
