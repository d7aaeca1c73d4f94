#include "Classes/Vorla/CVTextureCache.h"

#include "Classes/Vorla/DisplayManager.h"
#include "Classes/VorlaAppController.h"
#include "Platform/corevideo/CoreVideo.h"
#include "Platform/metal/Metal.h"
#include "Platform/uikit/Foundation.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/foundation/log/ConsoleOutput.h"

namespace {
bool OnMetal()
{
    return VorlaSelectedRenderingAPI() == apiMetal;
}
} // namespace

void* CreateCVTextureCache()
{
    int32_t status = kCVReturnSuccess;
    void* cache = nullptr;
    if (OnMetal()) {
        CVMetalTextureCache* made = nullptr;
        status = CVMetalTextureCacheCreate(ShellGetMetalDevice(), &made);
        cache = made;
    } else {
        CVOpenGLESTextureCache* made = nullptr;
        status = CVOpenGLESTextureCacheCreate(ShellMainDisplayContextGLES(), &made);
        cache = made;
    }
    if (status != kCVReturnSuccess) {
        PrintfConsole("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(void* cache)
{
    if (OnMetal())
        CVMetalTextureCacheFlush(static_cast<CVMetalTextureCache*>(cache), 0);
    else
        CVOpenGLESTextureCacheFlush(static_cast<CVOpenGLESTextureCache*>(cache), 0);
}

void* CreateTextureFromCVTextureCache(void* cache, CVPixelBuffer* image, uint32_t width, uint32_t height)
{
    int32_t status = kCVReturnSuccess;
    void* texture = nullptr;
    if (OnMetal()) {
        CVMetalTexture* made = nullptr;
        status = CVMetalTextureCacheCreateTextureFromImage(static_cast<CVMetalTextureCache*>(cache), image,
                                                           MTLPixelFormatBGRA8Unorm, int(width), int(height), 0, &made);
        texture = made;
    } else {
        // GL_TEXTURE_2D, GL_RGBA from GL_BGRA_EXT bytes, GL_UNSIGNED_BYTE, plane 0.
        CVOpenGLESTexture* made = nullptr;
        status =
            CVOpenGLESTextureCacheCreateTextureFromImage(static_cast<CVOpenGLESTextureCache*>(cache), image, &made);
        texture = made;
    }
    if (status != kCVReturnSuccess) {
        PrintfConsole("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(void* texture)
{
    if (OnMetal())
        NSAssertionFailure("VorlaSelectedRenderingAPI() != apiMetal");
    return CVOpenGLESTextureGetName(static_cast<CVOpenGLESTexture*>(texture));
}

MTLTexture* GetMetalTextureFromCVTextureCache(void* texture)
{
    if (!OnMetal())
        NSAssertionFailure("VorlaSelectedRenderingAPI() == apiMetal");
    return CVMetalTextureGetTexture(static_cast<CVMetalTexture*>(texture));
}

uintptr_t GetTextureFromCVTextureCache(void* texture)
{
    if (OnMetal())
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

CVPixelBuffer* CreatePixelBufferForTextureCache(uint32_t width, uint32_t height)
{
    // The kit's attributes (API compatibility, IOSurface properties) mean nothing here: every
    // buffer is usable by both caches.
    CVPixelBuffer* buffer = nullptr;
    if (CVPixelBufferCreate(int(width), int(height), kCVPixelFormatType_32BGRA, &buffer) != kCVReturnSuccess)
        return nullptr;
    return buffer;
}

void* CreateReadableRTFromCVTextureCache(void* cache, uint32_t width, uint32_t height, CVPixelBuffer** pixelBuffer)
{
    *pixelBuffer = CreatePixelBufferForTextureCache(width, height);
    if (*pixelBuffer == nullptr)
        return nullptr;
    return CreateTextureFromCVTextureCache(cache, *pixelBuffer, width, height);
}

void ReleaseCVTexture(void* texture)
{
    if (OnMetal())
        CVMetalTextureRelease(static_cast<CVMetalTexture*>(texture));
    else
        CVOpenGLESTextureRelease(static_cast<CVOpenGLESTexture*>(texture));
}

void ReleaseCVTextureCache(void* cache)
{
    if (OnMetal())
        CVMetalTextureCacheRelease(static_cast<CVMetalTextureCache*>(cache));
    else
        CVOpenGLESTextureCacheRelease(static_cast<CVOpenGLESTextureCache*>(cache));
}

void ReleaseCVTextureCacheObjects(void** texture, CVPixelBuffer** pixelBuffer, void** cache)
{
    ReleaseCVTexture(*texture);
    CVPixelBufferRelease(*pixelBuffer);
    ReleaseCVTextureCache(*cache);
    *texture = nullptr;
    *pixelBuffer = nullptr;
    *cache = nullptr;
}
