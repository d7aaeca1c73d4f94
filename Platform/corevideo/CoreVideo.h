// Pixel buffers in the shape of the phone's video kit, the part the display surfaces and the
// video player use: BGRA buffers in memory; an OpenGL ES texture cache that makes an RGBA GL
// texture of a buffer's bytes (red and blue swapped on upload, so no BGRA extension is
// needed); and a Metal texture cache that makes a BGRA8 texture of them on a device.
#pragma once

#include <cstdint>
#include <vector>

class EAGLContext;
class MTLDevice;
class MTLTexture;

enum : int32_t
{
    kCVReturnSuccess = 0,
    kCVReturnInvalidArgument = -6661,
    kCVReturnAllocationFailed = -6662,
};

// 'BGRA'
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;

struct CVPixelBuffer
{
    int width = 0;
    int height = 0;
    uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
    // Rows top first, 4 bytes a pixel.
    std::vector<uint8_t> bytes;
    int retainCount = 1;
};

struct CVOpenGLESTextureCache
{
    EAGLContext* context = nullptr;
    int retainCount = 1;
};

struct CVOpenGLESTexture
{
    unsigned name = 0;
    CVPixelBuffer* buffer = nullptr;
    int retainCount = 1;
};

// Sizes above 16384 or below 1 are refused.
int32_t CVPixelBufferCreate(int width, int height, uint32_t pixelFormat, CVPixelBuffer** out);
void CVPixelBufferRelease(CVPixelBuffer* buffer);
// Needs a context.
int32_t CVOpenGLESTextureCacheCreate(EAGLContext* context, CVOpenGLESTextureCache** out);
void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCache* cache);
// A GL texture of the buffer's size holding its bytes, on the cache's context (current).
int32_t CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCache* cache, CVPixelBuffer* buffer,
                                                     CVOpenGLESTexture** out);
// Deletes the GL texture.
void CVOpenGLESTextureRelease(CVOpenGLESTexture* texture);
unsigned CVOpenGLESTextureGetName(const CVOpenGLESTexture* texture);

struct CVMetalTextureCache
{
    MTLDevice* device = nullptr; // one reference of its own
    int retainCount = 1;
};

struct CVMetalTexture
{
    MTLTexture* texture = nullptr; // one reference of its own
    CVPixelBuffer* buffer = nullptr;
    int retainCount = 1;
};

// Needs a device.
int32_t CVMetalTextureCacheCreate(MTLDevice* device, CVMetalTextureCache** out);
void CVMetalTextureCacheRelease(CVMetalTextureCache* cache);
// Textures made since the last flush stay valid; nothing is recycled here.
void CVMetalTextureCacheFlush(CVMetalTextureCache* cache, uint64_t options);
// A 2D texture of the pixel format (only 80, BGRA8Unorm) holding the buffer's plane 0.
int32_t CVMetalTextureCacheCreateTextureFromImage(CVMetalTextureCache* cache, CVPixelBuffer* buffer,
                                                  uint32_t pixelFormat, int width, int height, int plane,
                                                  CVMetalTexture** out);
void CVMetalTextureRelease(CVMetalTexture* texture);
MTLTexture* CVMetalTextureGetTexture(const CVMetalTexture* texture);
// Nothing is recycled by the OpenGL ES cache either.
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache* cache, uint64_t options);
