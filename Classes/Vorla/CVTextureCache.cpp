#include "Classes/Vorla/CVTextureCache.h"

#include "Platform/corevideo/CoreVideo.h"
#include "Runtime/foundation/log/LogAssert.h"

CVOpenGLESTextureCache* CreateCVTextureCacheGLES(EAGLContext* context)
{
    CVOpenGLESTextureCache* cache = nullptr;
    if (CVOpenGLESTextureCacheCreate(context, &cache) != kCVReturnSuccess)
        return nullptr;
    return cache;
}

CVOpenGLESTexture* CreateReadableCVTextureFromCache(CVOpenGLESTextureCache* cache, uint32_t width, uint32_t height,
                                                    CVPixelBuffer** pixelBuffer)
{
    *pixelBuffer = nullptr;
    CVPixelBuffer* buffer = nullptr;
    const int32_t made =
        CVPixelBufferCreate(static_cast<int>(width), static_cast<int>(height), kCVPixelFormatType_32BGRA, &buffer);
    if (made != kCVReturnSuccess) {
        ErrorFormat("CoreVideo: cannot make a %ux%u pixel buffer (%d)", width, height, made);
        return nullptr;
    }
    CVOpenGLESTexture* texture = nullptr;
    const int32_t textured = CVOpenGLESTextureCacheCreateTextureFromImage(cache, buffer, &texture);
    if (textured != kCVReturnSuccess) {
        ErrorFormat("CoreVideo: cannot make a texture of the pixel buffer (%d)", textured);
        CVPixelBufferRelease(buffer);
        return nullptr;
    }
    *pixelBuffer = buffer;
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(CVOpenGLESTexture* texture)
{
    return CVOpenGLESTextureGetName(texture);
}

void ReleaseCVTextureCacheObjects(CVOpenGLESTexture** texture, CVPixelBuffer** pixelBuffer,
                                  CVOpenGLESTextureCache** cache)
{
    CVOpenGLESTextureRelease(*texture);
    CVPixelBufferRelease(*pixelBuffer);
    CVOpenGLESTextureCacheRelease(*cache);
    *texture = nullptr;
    *pixelBuffer = nullptr;
    *cache = nullptr;
}
