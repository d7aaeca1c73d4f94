// The display surfaces' use of CoreVideo: a texture cache on a context, a BGRA pixel buffer
// with a texture made from it (the engine target when useCVTextureCache is set), and their
// release.
#pragma once

#include <cstdint>

class EAGLContext;
struct CVOpenGLESTextureCache;
struct CVOpenGLESTexture;
struct CVPixelBuffer;

// Null when no cache can be made (no context).
CVOpenGLESTextureCache* CreateCVTextureCacheGLES(EAGLContext* context);
// A new width x height BGRA pixel buffer and a texture of it; null (nothing kept) on failure.
CVOpenGLESTexture* CreateReadableCVTextureFromCache(CVOpenGLESTextureCache* cache, uint32_t width, uint32_t height,
                                                    CVPixelBuffer** pixelBuffer);
uint32_t GetGLTextureFromCVTextureCache(CVOpenGLESTexture* texture);
// Releases whichever is set and clears all three.
void ReleaseCVTextureCacheObjects(CVOpenGLESTexture** texture, CVPixelBuffer** pixelBuffer,
                                  CVOpenGLESTextureCache** cache);
