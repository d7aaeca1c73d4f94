#include "Platform/corevideo/CoreVideo.h"

#include <GLES3/gl3.h>

#include "Platform/eagl/EAGLContext.h"
#include "Platform/metal/Metal.h"

#include <utility>

namespace {
constexpr int kMaxSize = 16384;
} // namespace

int32_t CVPixelBufferCreate(int width, int height, uint32_t pixelFormat, CVPixelBuffer** out)
{
    if (out == nullptr || width < 1 || height < 1 || width > kMaxSize || height > kMaxSize ||
        pixelFormat != kCVPixelFormatType_32BGRA)
        return kCVReturnInvalidArgument;
    CVPixelBuffer* buffer = new CVPixelBuffer();
    buffer->width = width;
    buffer->height = height;
    buffer->pixelFormat = pixelFormat;
    buffer->bytes.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    *out = buffer;
    return kCVReturnSuccess;
}

void CVPixelBufferRelease(CVPixelBuffer* buffer)
{
    if (buffer != nullptr && --buffer->retainCount == 0)
        delete buffer;
}

int32_t CVOpenGLESTextureCacheCreate(EAGLContext* context, CVOpenGLESTextureCache** out)
{
    if (out == nullptr || context == nullptr)
        return kCVReturnInvalidArgument;
    *out = new CVOpenGLESTextureCache();
    (*out)->context = context;
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCache* cache)
{
    if (cache != nullptr && --cache->retainCount == 0)
        delete cache;
}

int32_t CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCache* cache, CVPixelBuffer* buffer,
                                                     CVOpenGLESTexture** out)
{
    if (cache == nullptr || buffer == nullptr || out == nullptr || EAGLContext::CurrentContext() == nullptr)
        return kCVReturnInvalidArgument;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return kCVReturnAllocationFailed;
    glBindTexture(GL_TEXTURE_2D, name);
    // The bytes are B, G, R, A; they go up as RGBA with red and blue swapped on the way (no
    // BGRA extension needed). A sampling swizzle would not do: the texture is also rendered
    // into, and what is drawn must read back unchanged.
    std::vector<uint8_t> rgba(buffer->bytes);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, buffer->width, buffer->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    CVOpenGLESTexture* texture = new CVOpenGLESTexture();
    texture->name = name;
    texture->buffer = buffer;
    ++buffer->retainCount;
    *out = texture;
    return kCVReturnSuccess;
}

void CVOpenGLESTextureRelease(CVOpenGLESTexture* texture)
{
    if (texture == nullptr || --texture->retainCount != 0)
        return;
    if (texture->name != 0 && EAGLContext::CurrentContext() != nullptr)
        glDeleteTextures(1, &texture->name);
    CVPixelBufferRelease(texture->buffer);
    delete texture;
}

unsigned CVOpenGLESTextureGetName(const CVOpenGLESTexture* texture)
{
    return texture != nullptr ? texture->name : 0;
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache*, uint64_t) {}

int32_t CVMetalTextureCacheCreate(MTLDevice* device, CVMetalTextureCache** out)
{
    if (out == nullptr || device == nullptr)
        return kCVReturnInvalidArgument;
    *out = new CVMetalTextureCache();
    device->Retain();
    (*out)->device = device;
    return kCVReturnSuccess;
}

void CVMetalTextureCacheRelease(CVMetalTextureCache* cache)
{
    if (cache == nullptr || --cache->retainCount != 0)
        return;
    cache->device->Release();
    delete cache;
}

void CVMetalTextureCacheFlush(CVMetalTextureCache*, uint64_t) {}

int32_t CVMetalTextureCacheCreateTextureFromImage(CVMetalTextureCache* cache, CVPixelBuffer* buffer,
                                                  uint32_t pixelFormat, int width, int height, int plane,
                                                  CVMetalTexture** out)
{
    if (cache == nullptr || buffer == nullptr || out == nullptr || plane != 0 ||
        pixelFormat != MTLPixelFormatBGRA8Unorm || width != buffer->width || height != buffer->height)
        return kCVReturnInvalidArgument;
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType2D;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = width;
    descriptor.height = height;
    MTLTexture* texture = cache->device->NewTextureWithDescriptor(&descriptor);
    if (texture == nullptr)
        return kCVReturnAllocationFailed;
    texture->ReplaceRegion(MTLRegionMake2D(0, 0, width, height), 0, buffer->bytes.data(),
                           static_cast<size_t>(width) * 4u);
    CVMetalTexture* result = new CVMetalTexture();
    result->texture = texture;
    result->buffer = buffer;
    ++buffer->retainCount;
    *out = result;
    return kCVReturnSuccess;
}

void CVMetalTextureRelease(CVMetalTexture* texture)
{
    if (texture == nullptr || --texture->retainCount != 0)
        return;
    texture->texture->Release();
    CVPixelBufferRelease(texture->buffer);
    delete texture;
}

MTLTexture* CVMetalTextureGetTexture(const CVMetalTexture* texture)
{
    return texture != nullptr ? texture->texture : nullptr;
}
