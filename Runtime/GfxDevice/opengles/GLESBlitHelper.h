// Draws a texture into the current render target as one triangle covering the viewport,
// with an optional source sub-rectangle and linear-to-sRGB conversion.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESHeaders.h"

class GfxDeviceGLES;

class GLESBlitHelper
{
public:
    // Output variant 0 opaque, 1 keep alpha. Builds once; true when there is a program.
    bool Create(int outputVariant, bool linearToSRGB);
    void Destroy();
    void Blit(GfxDeviceGLES& device, TextureID texture);
    void BlitScaleOffset(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    void BlitRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture, const RectInt& source,
                  const RectInt& destination);
    GLESName GetProgram() const { return m_Program; }

    // The two stage sources for a context level (exposed for tests).
    static void BuildSources(int level, int outputVariant, bool linearToSRGB, char* vertex, size_t vertexSize,
                             char* fragment, size_t fragmentSize);

private:
    GLESName m_Program = 0;
    GLESName m_VertexBuffer = 0;
    GLESName m_IndexBuffer = 0;
    GLint m_TexLocation = 0;
    GLint m_UVLocation = 0;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    const DeviceBlendState* m_Blend = nullptr;
    bool m_WarnedMissingTexture = false;
};
