#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"

#include <cstdarg>
#include <cstdio>

std::vector<std::string> GfxDeviceRecording::GetEntryTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries)
        texts.push_back(entry.text);
    return texts;
}

void GfxDeviceRecording::Record(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_Entries.push_back(Entry{text, {}, {}});
}

// "none", "backbuffer 64x64" or "tex 11 256x256" (colour) / "depth ..." for depth surfaces.
std::string GfxDeviceRecording::DescribeSurface(RenderSurfaceHandle surface)
{
    if (surface == nullptr)
        return "none";
    char text[96];
    const char* kind = surface->colorSurface ? "color" : "depth";
    if (surface->backBuffer)
        std::snprintf(text, sizeof(text), "backbuffer %s %dx%d", kind, surface->width, surface->height);
    else
        std::snprintf(text, sizeof(text), "%s tex %d %dx%d", kind, surface->textureID, surface->width, surface->height);
    return text;
}

int GfxDeviceRecording::GetContextLevel() const
{
    return m_ContextLevel;
}

void GfxDeviceRecording::InvalidateState()
{
    Record("InvalidateState()");
    GfxDeviceNull::InvalidateState();
}

void GfxDeviceRecording::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    Record("Clear(%u, (%g, %g, %g, %g), %g, %u)", clearFlags, color.r, color.g, color.b, color.a, depth, stencil);
}

void GfxDeviceRecording::SetInvertProjectionMatrix(bool invert)
{
    Record("SetInvertProjectionMatrix(%d)", invert ? 1 : 0);
    GfxDeviceNull::SetInvertProjectionMatrix(invert);
}

void GfxDeviceRecording::SetBlendState(const DeviceBlendState* state)
{
    if (state == nullptr) {
        Record("SetBlendState(null)");
        return;
    }
    const GfxBlendState& s = state->sourceState;
    Record("SetBlendState(mask %d, %d %d %d %d, op %d %d)", s.renderTargetWriteMask, s.srcBlend, s.dstBlend,
           s.srcBlendAlpha, s.dstBlendAlpha, s.blendOp, s.blendOpAlpha);
}

void GfxDeviceRecording::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr) {
        Record("SetRasterState(null)");
        return;
    }
    const GfxRasterState& s = state->sourceState;
    Record("SetRasterState(cull %d, bias %g, slope %g)", s.cullMode, s.depthBias, s.slopeScaledDepthBias);
}

void GfxDeviceRecording::SetDepthState(const DeviceDepthState* state)
{
    if (state == nullptr) {
        Record("SetDepthState(null)");
        return;
    }
    Record("SetDepthState(write %d, func %d)", state->sourceState.depthWrite, state->sourceState.depthFunc);
}

void GfxDeviceRecording::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == nullptr) {
        Record("SetStencilState(null, %d)", stencilRef);
        return;
    }
    const GfxStencilState& s = state->sourceState;
    Record("SetStencilState(enable %d, read %d, write %d, front %d %d %d %d, back %d %d %d %d, ref %d)",
           s.stencilEnable, s.readMask, s.writeMask, s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront,
           s.stencilZFailOpFront, s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack,
           stencilRef);
}

void GfxDeviceRecording::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite(%d)", enable ? 1 : 0);
    GfxDeviceNull::SetSRGBWrite(enable);
}

void GfxDeviceRecording::SetFrontFaceFlip(bool flip)
{
    Record("SetFrontFaceFlip(%d)", flip ? 1 : 0);
    GfxDeviceNull::SetFrontFaceFlip(flip);
}

void GfxDeviceRecording::SetForcedCullMode(int cullMode)
{
    Record("SetForcedCullMode(%d)", cullMode);
    GfxDeviceNull::SetForcedCullMode(cullMode);
}

void GfxDeviceRecording::SetWireframe(bool wire)
{
    Record("SetWireframe(%d)", wire ? 1 : 0);
    GfxDeviceNull::SetWireframe(wire);
}

void GfxDeviceRecording::SetWorldMatrix(const Matrix4x4f& world)
{
    Record("SetWorldMatrix(translation %g %g %g)", world.Get(0, 3), world.Get(1, 3), world.Get(2, 3));
    GfxDeviceNull::SetWorldMatrix(world);
}

void GfxDeviceRecording::SetViewMatrix(const Matrix4x4f& view)
{
    Record("SetViewMatrix(translation %g %g %g)", view.Get(0, 3), view.Get(1, 3), view.Get(2, 3));
    GfxDeviceNull::SetViewMatrix(view);
}

void GfxDeviceRecording::SetProjectionMatrix(const Matrix4x4f& projection)
{
    Record("SetProjectionMatrix(diagonal %g %g %g %g)", projection.Get(0, 0), projection.Get(1, 1),
           projection.Get(2, 2), projection.Get(3, 3));
    GfxDeviceNull::SetProjectionMatrix(projection);
}

void GfxDeviceRecording::SetNegativeScaleFlip(bool flip)
{
    Record("SetNegativeScaleFlip(%d)", flip ? 1 : 0);
}

void GfxDeviceRecording::SetViewport(const RectInt& rect)
{
    Record("SetViewport(%d, %d, %d, %d)", rect.x, rect.y, rect.width, rect.height);
    GfxDeviceNull::SetViewport(rect);
}

void GfxDeviceRecording::SetScissorRect(const RectInt& rect)
{
    Record("SetScissorRect(%d, %d, %d, %d)", rect.x, rect.y, rect.width, rect.height);
    GfxDeviceNull::SetScissorRect(rect);
}

void GfxDeviceRecording::DisableScissor()
{
    Record("DisableScissor()");
    GfxDeviceNull::DisableScissor();
}

void GfxDeviceRecording::SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings)
{
    std::string text = "SetTexture(" + std::to_string(static_cast<int>(stage));
    for (int i = 0; i < count; ++i) {
        text += ", " + std::to_string(bindings[i].unit) + ":" + std::to_string(bindings[i].texture) + ":" +
                std::to_string(bindings[i].sampler);
    }
    m_Entries.push_back(Entry{text + ")", {}, {}});
}

void GfxDeviceRecording::SetShaders(const ShaderPassState&)
{
    Record("SetShaders()");
}

void GfxDeviceRecording::UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data,
                                      uint32_t flags)
{
    Record("UpdateBuffer(%s, mode %d, label %d, %zu bytes, flags %u)",
           buffer != nullptr && buffer->GetKind() == kGfxBufferKindIndex ? "index" : "vertex", mode, label, size,
           flags);
    GfxDeviceNull::UpdateBuffer(buffer, mode, label, size, data, flags);
}

void GfxDeviceRecording::DeleteBuffer(GfxBuffer* buffer)
{
    Record("DeleteBuffer()");
    GfxDeviceNull::DeleteBuffer(buffer);
}

void GfxDeviceRecording::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                     const ChannelAssigns& channels)
{
    std::string text = "DrawBuffers(index " + std::string(indexBuffer != nullptr ? "yes" : "no") + ", streams " +
                       std::to_string(streamCount) + ", ranges " + std::to_string(rangeCount) + ", declaration " +
                       (declaration != nullptr ? "yes" : "no") + ", inputs " + std::to_string(channels.inputMask) + ")";
    Entry entry{text, {}, {}};
    if (ranges != nullptr && rangeCount > 0)
        entry.ranges.assign(ranges, ranges + rangeCount);
    if (streams != nullptr && streamCount > 0)
        entry.streams.assign(streams, streams + streamCount);
    m_Entries.push_back(std::move(entry));
}

void GfxDeviceRecording::SetRenderTargets(const RenderTargetSetup& setup)
{
    std::string text = "SetRenderTargets(" + std::to_string(setup.colorCount);
    for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        text += ", " + DescribeSurface(setup.color[i]);
    text += ", " + DescribeSurface(setup.depth) + ", mip " + std::to_string(setup.mipLevel) + ", face " +
            std::to_string(setup.cubemapFace) + ", slice " + std::to_string(setup.depthSlice) + ")";
    m_Entries.push_back(Entry{text, {}, {}});
    GfxDeviceNull::SetRenderTargets(setup);
}

void GfxDeviceRecording::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveColorSurface(%s, %s)", DescribeSurface(source).c_str(), DescribeSurface(destination).c_str());
}

void GfxDeviceRecording::DiscardContents(RenderSurfaceHandle surface)
{
    Record("DiscardContents(%s)", DescribeSurface(surface).c_str());
    GfxDeviceNull::DiscardContents(surface);
}

void GfxDeviceRecording::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                         int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                         int usageMode, int colorSpace)
{
    Record("UploadTexture2D(%d, dim %d, %zu bytes, %dx%d, format %d, mips %d, flags %u, usage %d, space %d)", texture,
           dimension, dataSize, width, height, format, mipCount, uploadFlags, usageMode, colorSpace);
    GfxDeviceNull::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags,
                                   usageMode, colorSpace);
}

void GfxDeviceRecording::UploadTextureSubData2D(TextureID texture, const uint8_t*, size_t dataSize, int mipLevel, int x,
                                                int y, int width, int height, int format, int colorSpace)
{
    Record("UploadTextureSubData2D(%d, %zu bytes, mip %d, %d, %d, %dx%d, format %d, space %d)", texture, dataSize,
           mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceRecording::UploadTextureCube(TextureID texture, const uint8_t*, size_t dataSize, size_t faceDataSize,
                                           int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    Record("UploadTextureCube(%d, %zu bytes, face %zu, size %d, format %d, mips %d, flags %u, space %d)", texture,
           dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
}

void GfxDeviceRecording::UploadTexture3D(TextureID texture, const uint8_t*, size_t dataSize, int width, int height,
                                         int depth, int format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture3D(%d, %zu bytes, %dx%dx%d, format %d, mips %d, flags %u)", texture, dataSize, width, height,
           depth, format, mipCount, uploadFlags);
}

void GfxDeviceRecording::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                          float mipBias, bool hasMipMap, int colorSpace, int extra)
{
    Record("SetTextureParams(%d, dim %d, filter %d, wrap %d, aniso %d, bias %g, mips %d, space %d, %d)", texture,
           dimension, filter, wrap, anisoLevel, mipBias, hasMipMap ? 1 : 0, colorSpace, extra);
}

void* GfxDeviceRecording::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record("BeginBufferWrite(%zu, %zu bytes)", offset, size);
    return GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
}

void GfxDeviceRecording::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Record("EndBufferWrite(%zu bytes)", bytesWritten);
    GfxDeviceNull::EndBufferWrite(buffer, bytesWritten);
}

RenderSurfaceHandle GfxDeviceRecording::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                                 int depth, int dimension, int colorFormat,
                                                                 uint32_t createFlags)
{
    Record("CreateRenderColorSurface(%d, %dx%d, samples %d, depth %d, dim %d, format %d, flags %u)", texture, width,
           height, samples, depth, dimension, colorFormat, createFlags);
    return GfxDeviceNull::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, colorFormat,
                                                   createFlags);
}

RenderSurfaceHandle GfxDeviceRecording::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                                 int dimension, int depthFormat, uint32_t createFlags)
{
    Record("CreateRenderDepthSurface(%d, %dx%d, samples %d, dim %d, format %d, flags %u)", texture, width, height,
           samples, dimension, depthFormat, createFlags);
    return GfxDeviceNull::CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat,
                                                   createFlags);
}

void GfxDeviceRecording::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    Record("DestroyRenderSurface(%s)", DescribeSurface(surface).c_str());
    GfxDeviceNull::DestroyRenderSurface(surface);
}

bool GfxDeviceRecording::ReadbackImage(int x, int y, int width, int height, uint8_t* rgba)
{
    Record("ReadbackImage(%d, %d, %d, %d)", x, y, width, height);
    return GfxDeviceNull::ReadbackImage(x, y, width, height, rgba);
}

void GfxDeviceRecording::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                               int width, int height)
{
    Record("GrabIntoRenderTexture(%s, %s, %d, %d, %d, %d)", DescribeSurface(color).c_str(),
           DescribeSurface(depth).c_str(), x, y, width, height);
}

void GfxDeviceRecording::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    Record("DispatchComputeProgram(%s, %d, %d, %d)", program != nullptr ? "program" : "null", x, y, z);
}

bool GfxDeviceRecording::SetActiveDisplay(int displayIndex)
{
    Record("SetActiveDisplay(%d)", displayIndex);
    return GfxDeviceNull::SetActiveDisplay(displayIndex);
}

void GfxDeviceRecording::IssuePluginEvent(int eventID)
{
    Record("IssuePluginEvent(%d)", eventID);
}

void GfxDeviceRecording::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture(%d)", texture);
}

void GfxDeviceRecording::BeginFrame()
{
    Record("BeginFrame()");
    GfxDeviceNull::BeginFrame();
}

void GfxDeviceRecording::EndFrame()
{
    Record("EndFrame()");
    GfxDeviceNull::EndFrame();
}

void GfxDeviceRecording::PresentFrame()
{
    Record("PresentFrame()");
    GfxDeviceNull::PresentFrame();
}

void GfxDeviceRecording::FinishRendering()
{
    Record("FinishRendering()");
}

void GfxDeviceRecording::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Record("DrawProcedural(%d, %d, %d)", static_cast<int>(topology), vertexCount, instanceCount);
}

void GfxDeviceRecording::SetGlobalStencilBits(uint32_t bits)
{
    Record("SetGlobalStencilBits(%u)", bits);
    GfxDeviceNull::SetGlobalStencilBits(bits);
}

void GfxDeviceRecording::SetGlobalDepthBias(float bias, float slopeBias)
{
    Record("SetGlobalDepthBias(%g, %g)", bias, slopeBias);
    GfxDeviceNull::SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceRecording::ReloadResources()
{
    Record("ReloadResources()");
    GfxDeviceNull::ReloadResources();
}
