// The CoreVideo texture caches under either rendering API: a cache on the shell's Metal
// device or on the main display's OpenGL ES context, textures made from BGRA pixel
// buffers (the engine target of a display surface with useCVTextureCache, the frames of
// the video player), and their release. The handles are untyped as the kit's are: a
// CVMetalTextureCache / CVMetalTexture under Metal, a CVOpenGLESTextureCache /
// CVOpenGLESTexture under OpenGL ES. Main thread only.
#pragma once

#include <cstdint>

class MTLTexture;
struct CVPixelBuffer;

// Null (after "Error at CVOpenGLESTextureCacheCreate: %d") when no cache can be made.
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// A BGRA8 texture of plane 0 of the buffer; null (after "Error at
// CVOpenGLESTextureCacheCreateTextureFromImage: %d") when it cannot be made.
void* CreateTextureFromCVTextureCache(void* cache, CVPixelBuffer* image, uint32_t width, uint32_t height);
// The GL name; raises the assertion failure under Metal.
uint32_t GetGLTextureFromCVTextureCache(void* texture);
// The Metal texture; raises the assertion failure under OpenGL ES.
MTLTexture* GetMetalTextureFromCVTextureCache(void* texture);
// The Metal texture's address or the GL name, by API; 0 for null.
uintptr_t GetTextureFromCVTextureCache(void* texture);
// A width x height 32BGRA buffer; null when it cannot be made.
CVPixelBuffer* CreatePixelBufferForTextureCache(uint32_t width, uint32_t height);
// A new pixel buffer (stored through pixelBuffer, null on failure) and the texture made
// from it.
void* CreateReadableRTFromCVTextureCache(void* cache, uint32_t width, uint32_t height, CVPixelBuffer** pixelBuffer);
// Release by API; null does nothing.
void ReleaseCVTexture(void* texture);
void ReleaseCVTextureCache(void* cache);
// Releases whichever is set and clears all three.
void ReleaseCVTextureCacheObjects(void** texture, CVPixelBuffer** pixelBuffer, void** cache);
