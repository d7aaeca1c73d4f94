#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESBlitHelper.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
bool IsSRGBInternalFormat(uint32_t internalFormat)
{
    switch (internalFormat) {
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_SRGB_EXT:
    case GL_SRGB_ALPHA_EXT:
    case GL_COMPRESSED_SRGB8_ETC2:
    case GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC:
    case GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2:
        return true;
    default:
        return false;
    }
}

// Colour and alpha channel counts of a format's external layout; false when unknown.
bool ChannelCounts(const GLESFormatDesc& format, int& color, int& alpha)
{
    switch (format.externalFormat) {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL:
        color = alpha = 0;
        return true;
    case GL_RGB:
        color = 3, alpha = 0;
        return true;
    case GL_RGBA:
        color = 3, alpha = 1;
        return true;
    case GL_RG:
        color = 2, alpha = 0;
        return true;
    case GL_RED:
        color = 1, alpha = 0;
        return true;
    case GL_ALPHA:
        color = 0, alpha = 1;
        return true;
    default:
        return false;
    }
}

void TemporaryFree(void* block)
{
    VORLA_FREE(kMemLabelGfxDevice, block);
}

RenderSurfaceGLES* MakeResolvedCopy(GfxDeviceGLES& device, RenderSurfaceGLES& source, RenderSurfaceGLES* destination)
{
    if (!NeedsResolveGLES(source, destination))
        return nullptr;
    RenderSurfaceGLES* copy = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(true));
    copy->textureID = device.AllocateTextureID();
    copy->width = source.width;
    copy->height = source.height;
    copy->depth = 1;
    copy->samples = 1;
    copy->dimension = 2;
    copy->flags = 0;
    copy->format = static_cast<uint32_t>(destination != nullptr ? SurfaceFormatGLES(*destination) : source.format);
    PrepareSurfaceGLES(*copy);
    CreateSurfaceStorageGLES(device, *copy);
    ResolveColorSurfaceGLES(device, *copy, source);
    device.GetApi().BindFramebuffer(1, device.GetFramebuffer().GetFramebufferForColor(copy));
    return copy;
}

void FinishResolvedCopy(GfxDeviceGLES& device, RenderSurfaceGLES* copy, GLESName draw)
{
    if (copy == nullptr)
        return;
    device.GetApi().BindFramebuffer(0, draw);
    device.DestroyRenderSurfacePlatform(copy);
    device.DeallocRenderSurface(copy);
}
} // namespace

TextureGLES* FindTextureGLES(TextureID id)
{
    if (id == 0 || !IsTextureHandleMapCreated())
        return nullptr;
    return static_cast<TextureGLES*>(TextureHandleMap::Lookup(id));
}

TextureGLES* FindOrCreateTextureGLES(TextureID id)
{
    if (id == 0)
        return nullptr;
    if (!IsTextureHandleMapCreated())
        CreateTextureHandleMap();
    if (TextureGLES* found = FindTextureGLES(id))
        return found;
    TextureGLES* record = VorlaNew<TextureGLES>(kMemLabelGfxDevice);
    TextureHandleMap::Insert(id, record);
    if (FindTextureGLES(id) != record) {
        VorlaDelete(record, kMemLabelGfxDevice);
        return nullptr;
    }
    return record;
}

void EraseTextureGLES(TextureID id)
{
    TextureGLES* record = FindTextureGLES(id);
    if (record == nullptr)
        return;
    TextureHandleMap::Erase(id);
    VorlaDelete(record, kMemLabelGfxDevice);
}

void PrepareSurfaceGLES(RenderSurfaceGLES& surface)
{
    surface.refCount = static_cast<int32_t*>(VORLA_MALLOC(kMemLabelGfxDevice, sizeof(int32_t)));
    *surface.refCount = 1;
    surface.samples = std::min(surface.samples, std::max(Caps().gles.maxSamples, 1));
    if (surface.textureID != 0 && surface.renderbuffer == 0) {
        TextureGLES* record = FindOrCreateTextureGLES(surface.textureID);
        if (record != nullptr) {
            if (record->name == 0) {
                record->name = GetCurrentGLESApi()->GenTexture();
                record->dimension = surface.dimension;
            }
            record->format = static_cast<int32_t>(surface.format);
        }
    }
}

void CreateSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    GLESApi& api = device.GetApi();
    const GfxTextureBinding binding{0, surface.textureID, kGLESSamplerKindNone};
    device.SetTexture(kShaderStageFragment, 1, &binding);
    TextureGLES* record = FindTextureGLES(surface.textureID);
    if (record != nullptr && record->name != 0) {
        const GLESFormatDesc& format = api.Translate().GetFormatDesc(static_cast<int>(surface.format));
        int mips = 1;
        if (surface.flags & kSurfaceCreateMipmap) {
            int side = std::max(surface.width, surface.height);
            if (surface.dimension == 3)
                side = std::max(side, surface.depth);
            mips = 1;
            while (side > 1) {
                side >>= 1;
                ++mips;
            }
        }
        const int depth = std::max(surface.depth, 1);
        record->mipCount = api.CreateTextureStorage(record->name, surface.dimension, static_cast<int>(surface.format),
                                                    mips, surface.width, surface.height, depth);
        record->dimension = surface.dimension;
        record->format = static_cast<int32_t>(surface.format);
        record->width = surface.width;
        record->height = surface.height;
        record->depth = surface.dimension == 4 ? 6 : depth;
        record->internalFormat = format.internalFormat;
        if (surface.dimension == 2)
            api.SetTextureParams(2, 1, 1, 0, false, 2, 0.0f, 0);
        return;
    }
    if (surface.renderbuffer == 0)
        surface.renderbuffer =
            api.CreateRenderbuffer(surface.samples, static_cast<int>(surface.format), surface.width, surface.height);
    const GraphicsCaps& caps = Caps();
    if (caps.hasDepthCubeTextures && !caps.gles.hasPackedDepthStencil &&
        (api.Translate().GetFormatDesc(static_cast<int>(surface.format)).flags & kGLESFormatStencil))
        surface.stencilRenderbuffer = api.CreateRenderbuffer(surface.samples, 32, surface.width, surface.height);
}

void ReleaseSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    const int32_t left = surface.refCount != nullptr ? __atomic_sub_fetch(surface.refCount, 1, __ATOMIC_SEQ_CST) : 0;
    if (left < 1) {
        if (surface.refCount != nullptr)
            VORLA_FREE(kMemLabelGfxDevice, surface.refCount);
        surface.refCount = nullptr;
        if (surface.textureID != 0)
            device.DeleteTexture(surface.textureID);
        device.GetApi().DeleteRenderbuffer(surface.renderbuffer);
        device.GetApi().DeleteRenderbuffer(surface.stencilRenderbuffer);
    } else {
        // Aliases keep the GL objects; only this surface's map entry goes.
        EraseTextureGLES(surface.textureID);
    }
    surface.renderbuffer = 0;
    surface.stencilRenderbuffer = 0;
}

void AliasSurfaceGLES(RenderSurfaceGLES& alias, TextureID source)
{
    if (alias.refCount != nullptr)
        __atomic_add_fetch(alias.refCount, 1, __ATOMIC_SEQ_CST);
    if (source == 0 || alias.textureID == 0)
        return;
    const TextureGLES* original = FindTextureGLES(source);
    if (original == nullptr)
        return;
    const TextureGLES copy = *original;
    EraseTextureGLES(alias.textureID);
    if (TextureGLES* record = FindOrCreateTextureGLES(alias.textureID))
        *record = copy;
}

void InitDummyRenderSurface(RenderSurfaceGLES& surface, bool color, const RenderBufferDesc& desc)
{
    int32_t* refCount = surface.refCount;
    std::memset(static_cast<void*>(&surface), 0, sizeof(RenderSurface));
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.width = desc.width;
    surface.height = desc.height;
    surface.backBuffer = desc.backBuffer ? 1 : 0;
    surface.flags = kSurfaceCreateNeverUsed;
    // A dummy has no storage for aliases to share, so it gets no count of its own (the
    // shell frees its surfaces without the device's release, which would free one); a
    // count it already had stays with it.
    surface.refCount = refCount;
}

RenderSurfaceGLES* CreateRenderSurfaceFromDesc(GfxDevice& device, bool color, const RenderBufferDesc& desc)
{
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(color));
    InitDummyRenderSurface(*surface, color, desc);
    return surface;
}

TextureID RegisterSurfaceTextureGLES(GfxDevice& device, RenderSurfaceGLES* surface, GLESName texture)
{
    TextureID id = surface != nullptr ? surface->textureID : 0;
    if (id == 0 && texture != 0) {
        id = device.AllocateTextureID();
        if (surface != nullptr)
            surface->textureID = id;
    }
    TextureGLES* record = FindOrCreateTextureGLES(id);
    if (record == nullptr)
        return id;
    record->name = texture;
    record->format = surface != nullptr ? static_cast<int32_t>(surface->format) : 3;
    record->width = surface != nullptr ? surface->width : 1;
    record->height = surface != nullptr ? surface->height : 1;
    record->depth = 1;
    record->mipCount = 1;
    return id;
}

RenderSurfaceGLES* WrapPlatformSurfaceGLES(GfxDevice& device, RenderSurfaceGLES* surface, bool color, int dimension,
                                           TextureID texture, GLESName renderbuffer, uint32_t internalFormat,
                                           int32_t flags, const RenderBufferDesc& desc)
{
    const bool given = surface != nullptr;
    if (surface == nullptr)
        surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(color));
    if (flags & kSurfaceCreateNeverUsed) {
        InitDummyRenderSurface(*surface, color, desc);
        return surface;
    }
    surface->textureID = texture;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    surface->samples = std::min(desc.samples, std::max(Caps().gles.maxSamples, 1));
    surface->backBuffer = desc.backBuffer ? 1 : 0;
    surface->colorSurface = color ? 1 : 0;
    // A back buffer's storage belongs to the platform and no alias shares it; its struct is
    // copied into the framebuffer's default surfaces, where no count would ever be freed.
    if (surface->refCount == nullptr && !desc.backBuffer) {
        surface->refCount = static_cast<int32_t*>(VORLA_MALLOC(kMemLabelGfxDevice, sizeof(int32_t)));
        *surface->refCount = 1;
    }
    surface->renderbuffer = renderbuffer;
    surface->format = static_cast<uint32_t>(GLESTranslateTable::MapGLFormatToFormat(internalFormat));
    surface->stencilRenderbuffer = 0;
    if (TextureGLES* record = FindOrCreateTextureGLES(texture)) {
        record->format = static_cast<int32_t>(surface->format);
        record->width = given ? surface->width : 1;
        record->height = given ? surface->height : 1;
        record->depth = 1;
        record->mipCount = 1;
    }
    return surface;
}

int SurfaceFormatGLES(const RenderSurfaceGLES& surface)
{
    if (surface.backBuffer && GetCurrentGLESApi() != nullptr)
        return GetCurrentGLESApi()->Translate().LookupRenderTextureFormat(
            static_cast<int>(Caps().gles.backbufferFormat), (surface.flags & kSurfaceCreateSRGB) != 0);
    return static_cast<int>(surface.format);
}

bool NeedsResolveGLES(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination)
{
    const GraphicsCaps& caps = Caps();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return false;
    GLESApi& api = *GetCurrentGLESApi();
    if (destination != nullptr && caps.gles.hasBlitFramebuffer) {
        const bool sourceSRGB =
            IsSRGBInternalFormat(api.Translate().GetFormatDesc(SurfaceFormatGLES(source)).internalFormat);
        const bool destinationSRGB =
            IsSRGBInternalFormat(api.Translate().GetFormatDesc(SurfaceFormatGLES(*destination)).internalFormat);
        if (sourceSRGB != destinationSRGB)
            return true;
    }
    if (source.backBuffer)
        return api.GetInteger(GL_SAMPLES) > 0;
    return source.samples > 1;
}

void ResolveColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, RenderSurfaceGLES& source)
{
    const GraphicsCaps& caps = Caps();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return;
    GLESApi& api = device.GetApi();
    FramebufferGLES& framebuffers = device.GetFramebuffer();
    const FramebufferAttachments& current = framebuffers.GetCurrentSetup();
    int attachment = 0;
    for (int i = 0; i < current.colorCount; ++i) {
        const RenderSurfaceGLES* surface = current.color[i];
        if (surface == nullptr)
            continue;
        if ((source.textureID != 0 && surface->textureID == source.textureID) ||
            (source.renderbuffer != 0 && surface->renderbuffer == source.renderbuffer)) {
            attachment = i;
            break;
        }
    }
    const GLESName from = api.GetBoundFramebuffer(0);
    const GLESName to = framebuffers.GetFramebufferForColor(&destination);
    if (api.GetLevel() == kGLContextES20 && source.samples > 1 &&
        api.gl.glResolveMultisampleFramebufferAPPLE != nullptr) {
        const GLESName read = api.GetBoundFramebuffer(1);
        api.BindFramebuffer(1, from);
        api.BindFramebuffer(0, to);
        api.gl.glResolveMultisampleFramebufferAPPLE();
        api.BindFramebuffer(1, read);
        api.BindFramebuffer(0, from);
        return;
    }
    api.ResolveFramebuffer(from, attachment + 3, to, destination.width, destination.height, 0);
}

void ResolveDepthGLES(GfxDeviceGLES& device, RenderSurfaceGLES&, RenderSurfaceGLES& depth)
{
    if (!Caps().gles.hasBlitFramebuffer)
        return;
    FramebufferGLES& framebuffers = device.GetFramebuffer();
    framebuffers.ApplyPending();
    GLESApi& api = device.GetApi();
    api.ResolveFramebuffer(api.GetBoundFramebuffer(0), 3, framebuffers.GetFramebufferForDepth(&depth), depth.width,
                           depth.height, 1);
    framebuffers.MakeCurrent(2);
}

void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, int x, int y, int width,
                               int height)
{
    GLESApi& api = device.GetApi();
    FramebufferGLES& framebuffers = device.GetFramebuffer();
    const FramebufferAttachments& current = framebuffers.GetCurrentSetup();
    RenderSurfaceGLES* source = current.colorCount > 0 ? current.color[0] : nullptr;
    TextureGLES* target = FindTextureGLES(destination.textureID);
    if (source == nullptr || target == nullptr || target->name == 0)
        return;
    const GLESName read = api.GetBoundFramebuffer(1);
    const GLESName draw = api.GetBoundFramebuffer(0);
    api.BindFramebuffer(1, draw);

    const GLESTranslateTable& table = api.Translate();
    const int destinationFormat = SurfaceFormatGLES(destination);
    const GLESFormatDesc& destinationDesc = table.GetFormatDesc(destinationFormat);
    int dColor = 0, dAlpha = 0, sColor = 0, sAlpha = 0;
    const bool destinationKnown = ChannelCounts(destinationDesc, dColor, dAlpha);

    RenderSurfaceGLES* resolved = nullptr;
    if (NeedsResolveGLES(*source, &destination)) {
        device.IssueBarrierIfNeeded(target->lastWrite, 9);
        const int sourceFormat = SurfaceFormatGLES(*source);
        const bool sourceKnown = ChannelCounts(table.GetFormatDesc(sourceFormat), sColor, sAlpha);
        if (x == 0 && y == 0 && source->width == width && source->height == height &&
            (sourceFormat == destinationFormat ||
             (sourceKnown && destinationKnown && sColor >= dColor && sAlpha >= dAlpha))) {
            ResolveColorSurfaceGLES(device, destination, *source);
            api.BindFramebuffer(0, draw);
            api.BindFramebuffer(1, read);
            return;
        }
        resolved = MakeResolvedCopy(device, *source, &destination);
        if (resolved != nullptr)
            source = resolved;
    }

    const GfxTextureBinding binding{0, destination.textureID, kGLESSamplerKindNone};
    device.SetTexture(kShaderStageFragment, 1, &binding);
    device.IssueBarrierIfNeeded(target->lastWrite, 7);

    const int sourceFormat = SurfaceFormatGLES(*source);
    const GLESFormatDesc& sourceDesc = table.GetFormatDesc(sourceFormat);
    const bool sourceKnown = ChannelCounts(sourceDesc, sColor, sAlpha);
    const TextureGLES* sourceTexture = FindTextureGLES(source->textureID);
    const bool sourceInteger = table.IsIntegerFormat(sourceFormat);
    const bool destinationInteger = table.IsIntegerFormat(destinationFormat);
    if (sourceTexture != nullptr && sourceTexture->name != 0 && !sourceInteger) {
        const GLESName into = framebuffers.GetFramebufferForColor(&destination);
        api.BindFramebuffer(0, into);
        api.BindFramebuffer(1, into);
        framebuffers.GetBlitHelper().BlitRect(device, source->width, source->height, source->textureID,
                                              RectInt{x, y, width, height}, RectInt{0, 0, width, height});
        api.BindFramebuffer(0, draw);
    } else {
        const bool sRGBFree =
            IsGLContextDesktop(api.GetLevel()) ||
            (!IsSRGBInternalFormat(sourceDesc.internalFormat) && !IsSRGBInternalFormat(destinationDesc.internalFormat));
        const bool compatible = sourceFormat == destinationFormat ||
                                (sourceInteger == destinationInteger && sRGBFree && sourceKnown && destinationKnown &&
                                 sColor + sAlpha > 0 && dColor + dAlpha > 0 && sColor >= dColor && sAlpha >= dAlpha);
        if (compatible) {
            api.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        } else if (Caps().gles.hasBlitFramebuffer && sourceInteger == destinationInteger) {
            api.BlitFramebuffer(api.GetBoundFramebuffer(1), 1, framebuffers.GetFramebufferForColor(&destination), 0,
                                RectInt{x, y, width, height}, RectInt{0, 0, width, height}, 0);
        } else {
            device.IssueBarrierIfNeeded(target->lastWrite, 6);
            if (destinationFormat == 3) {
                const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
                void* pixels = VORLA_MALLOC(kMemLabelGfxDevice, bytes);
                api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                api.UploadTexture(target->name, 2, 0, 3, 0, width, height, 1, static_cast<int>(bytes), pixels);
                TemporaryFree(pixels);
            } else {
                ErrorFormat("Unsupported render texture format :%d", destinationFormat);
            }
        }
    }
    api.BindFramebuffer(1, read);
    FinishResolvedCopy(device, resolved, draw);
}

bool ReadbackImageGLES(GfxDeviceGLES& device, const ImageView& image, int x, int y, int width, int height, int dx,
                       int dy)
{
    struct Layout
    {
        TextureFormat format;
        int bytes;
        uint32_t glFormat;
        bool convert;
    };
    static const Layout kLayouts[] = {
        {kTexFormatAlpha8, 1, GL_ALPHA, false}, {kTexFormatRGB24, 3, GL_RGB, false},
        {kTexFormatRGBA32, 4, GL_RGBA, false},  {kTexFormatARGB32, 4, 0, true},
        {kTexFormatARGBFloat, 16, 0, true},     {kTexFormatRGB565, 2, GL_RGB, true},
        {kTexFormatRGBAHalf, 8, GL_RGBA, true}, {kTexFormatRGBAFloat, 16, GL_RGBA, true},
    };
    const Layout* layout = nullptr;
    for (const Layout& candidate : kLayouts) {
        if (candidate.format == image.GetFormat())
            layout = &candidate;
    }
    if (layout == nullptr || image.GetImageData() == nullptr)
        return false;
    // A script may ask for any rectangle: it must lie inside the image.
    if (width <= 0 || height <= 0 || dx < 0 || dy < 0 || dx > image.GetWidth() - width ||
        dy > image.GetHeight() - height) {
        ErrorFormat("ReadPixels: the %dx%d rectangle at (%d, %d) does not fit the %dx%d image", width, height, dx, dy,
                    image.GetWidth(), image.GetHeight());
        return false;
    }

    GLESApi& api = device.GetApi();
    FramebufferGLES& framebuffers = device.GetFramebuffer();
    const GLESName read = api.GetBoundFramebuffer(1);
    const GLESName draw = api.GetBoundFramebuffer(0);
    api.BindFramebuffer(1, draw);
    const FramebufferAttachments& current = framebuffers.GetCurrentSetup();
    RenderSurfaceGLES* source = current.colorCount > 0 ? current.color[0] : nullptr;
    if (source != nullptr && source->format == 0)
        source->format = 3;
    RenderSurfaceGLES* resolved = source != nullptr ? MakeResolvedCopy(device, *source, source) : nullptr;

    GLint readFormat = GL_RGBA, readType = GL_UNSIGNED_BYTE;
    if (GetGraphicsCapabilities().gles.hasES2CompatFormats) {
        readFormat = api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT);
        readType = api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE);
    }
    uint8_t* destination = image.GetImageData() + static_cast<intptr_t>(dy) * image.GetRowBytes() +
                           static_cast<intptr_t>(dx) * layout->bytes;
    const bool direct = !layout->convert && static_cast<uint32_t>(readFormat) == layout->glFormat &&
                        readType == GL_UNSIGNED_BYTE && image.GetWidth() == width;
    if (direct) {
        api.gl.glReadPixels(x, y, width, height, static_cast<GLenum>(readFormat), static_cast<GLenum>(readType),
                            destination);
    } else {
        // Read as RGBA32 (always readable from a colour target) and convert.
        const int rowBytes = width * 4;
        uint8_t* pixels = static_cast<uint8_t*>(
            VORLA_MALLOC(kMemLabelGfxDevice, static_cast<size_t>(rowBytes) * static_cast<size_t>(height)));
        api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        const ImageView from(width, height, rowBytes, kTexFormatRGBA32, pixels);
        ConvertImage(from, image.GetSubImage(dx, dy, width, height), kConvertOnly);
        TemporaryFree(pixels);
    }
    api.BindFramebuffer(1, read == kGLInvalidName ? 0 : read);
    FinishResolvedCopy(device, resolved, draw);
    return true;
}
