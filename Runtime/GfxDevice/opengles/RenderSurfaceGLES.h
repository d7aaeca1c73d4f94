// The OpenGL ES device's render surfaces and texture records: the storage behind a
// surface (a texture or renderbuffers), storage shared with alias surfaces, platform
// storage wrapped as surfaces, and the operations that move pixels out of a target
// (resolve, grab, read-back).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESHeaders.h"

class GfxDevice;
class GfxDeviceGLES;
class ImageView;

// Surface flags of this back-end beyond the common ones.
enum RenderSurfaceGLESFlags : int32_t
{
    kSurfaceShadowCompare = 1 << 3,
    kSurfaceExternalStorage = 1 << 10,
};

// Load actions (the surface's backend byte).
enum GLESLoadAction : uint8_t
{
    kGLESLoadActionLoad = 0,
    kGLESLoadActionDontCare = 2,
};

struct RenderSurfaceGLES : RenderSurface
{
    int32_t* refCount;
    GLESName renderbuffer;
    uint32_t format; // GL format index
    GLESName stencilRenderbuffer;
    uint8_t discardAfterUse;
};

// The GL record behind one TextureID (kept in the texture handle map).
struct TextureGLES
{
    GLESName name = 0;
    uint64_t lastWrite = 0;
    int32_t dimension = 2;
    int32_t format = 3;
    int32_t width = 1, height = 1, depth = 1, mipCount = 1;
    uint32_t internalFormat = 0;
};

TextureGLES* FindTextureGLES(TextureID id);
// Made with the defaults above when the id has none.
TextureGLES* FindOrCreateTextureGLES(TextureID id);
void EraseTextureGLES(TextureID id);

// Storage of a surface: preparation, creation and the release shared with aliases.
void PrepareSurfaceGLES(RenderSurfaceGLES& surface);
void CreateSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface);
void ReleaseSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface);
void AliasSurfaceGLES(RenderSurfaceGLES& alias, TextureID source);

struct RenderBufferDesc
{
    int width = 0, height = 0, depth = 1, samples = 1;
    bool backBuffer = false;
};
RenderSurfaceGLES* CreateRenderSurfaceFromDesc(GfxDevice& device, bool color, const RenderBufferDesc& desc);
void InitDummyRenderSurface(RenderSurfaceGLES& surface, bool color, const RenderBufferDesc& desc);
// The TextureID under which a GL texture name of a platform surface is recorded.
TextureID RegisterSurfaceTextureGLES(GfxDevice& device, RenderSurfaceGLES* surface, GLESName texture);
// Fills (or allocates) a surface over storage the platform made.
RenderSurfaceGLES* WrapPlatformSurfaceGLES(GfxDevice& device, RenderSurfaceGLES* surface, bool color, int dimension,
                                           TextureID texture, GLESName renderbuffer, uint32_t internalFormat,
                                           int32_t flags, const RenderBufferDesc& desc);

int SurfaceFormatGLES(const RenderSurfaceGLES& surface);
bool NeedsResolveGLES(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination);
void ResolveColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, RenderSurfaceGLES& source);
void ResolveDepthGLES(GfxDeviceGLES& device, RenderSurfaceGLES& color, RenderSurfaceGLES& depth);
void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, int x, int y, int width,
                               int height);
// Reads the current target into the image at (dx, dy); false for image formats it cannot
// take and for rectangles that do not fit the image.
bool ReadbackImageGLES(GfxDeviceGLES& device, const ImageView& image, int x, int y, int width, int height, int dx,
                       int dy);
