#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"

#include "Runtime/GfxDevice/GeometryBatch.h"

#include <cstdarg>
#include <cstdio>

namespace {
// "none", "backbuffer color 64x64" or "color tex 11 256x256" ("depth ..." for depth surfaces).
std::string DescribeSurface(const RenderSurface* surface)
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

std::string PrintedList(const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    return text;
}

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = PrintedList(format, args);
    va_end(args);
    return text;
}

std::string Describe(const GfxBlendState& s)
{
    return Printed("mask %d, %d %d %d %d, op %d %d", s.renderTargetWriteMask, s.srcBlend, s.dstBlend, s.srcBlendAlpha,
                   s.dstBlendAlpha, s.blendOp, s.blendOpAlpha);
}
std::string Describe(const GfxRasterState& s)
{
    return Printed("cull %d, bias %g, slope %g", s.cullMode, s.depthBias, s.slopeScaledDepthBias);
}
std::string Describe(const GfxDepthState& s)
{
    return Printed("write %d, func %d", s.depthWrite, s.depthFunc);
}
std::string Describe(const GfxStencilState& s)
{
    return Printed("enable %d, read %d, write %d, front %d %d %d %d, back %d %d %d %d", s.stencilEnable, s.readMask,
                   s.writeMask, s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront,
                   s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack);
}
std::string Describe(const Matrix4x4f& m)
{
    return Printed("translation %g %g %g", m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
}

// One argument of the common form, by kind.
void Append(std::string& text, int value)
{
    text += std::to_string(value);
}
void Append(std::string& text, unsigned value)
{
    text += std::to_string(value);
}
void Append(std::string& text, long value)
{
    text += std::to_string(value);
}
void Append(std::string& text, unsigned long value)
{
    text += std::to_string(value);
}
void Append(std::string& text, bool value)
{
    text += value ? "1" : "0";
}
void Append(std::string& text, float value)
{
    text += Printed("%g", value);
}
void Append(std::string& text, const char* value)
{
    text += value != nullptr ? value : "null";
}
void Append(std::string& text, const RenderSurface* surface)
{
    text += DescribeSurface(surface);
}
void Append(std::string& text, RenderSurface* surface)
{
    text += DescribeSurface(surface);
}
void Append(std::string& text, const Matrix4x4f& m)
{
    text += Describe(m);
}
void Append(std::string& text, const GfxBlendState& s)
{
    text += Describe(s);
}
void Append(std::string& text, const GfxRasterState& s)
{
    text += Describe(s);
}
void Append(std::string& text, const GfxDepthState& s)
{
    text += Describe(s);
}
void Append(std::string& text, const GfxStencilState& s)
{
    text += Describe(s);
}
void Append(std::string& text, const VertexStreamSource& s)
{
    text += "stride " + std::to_string(s.stride);
}
void Append(std::string& text, const VertexChannelsInfo&)
{
    text += "layout";
}
void Append(std::string& text, const ThreadSharedObject&)
{
    text += "shared";
}
void Append(std::string& text, const ImageView&)
{
    text += "image";
}
void Append(std::string& text, const JobGroupHandle& fence)
{
    text += fence.IsEmpty() ? "no fence" : "fence";
}
void Append(std::string& text, const GfxDeviceStats&)
{
    text += "stats";
}
void Append(std::string& text, const GfxDevice&)
{
    text += "device";
}
void Append(std::string& text, const ChannelAssigns& c)
{
    text += "inputs " + std::to_string(c.inputMask);
}
void Append(std::string& text, const BatchVertexSource& s)
{
    text += "stride " + std::to_string(s.stride);
}
template <class T> void Append(std::string& text, T* pointer)
{
    text += pointer != nullptr ? "set" : "null";
}

template <class... Args> std::string FormatCall(const char* name, const Args&... args)
{
    std::string text = name;
    text += '(';
    [[maybe_unused]] const char* separator = "";
    ((text += separator, separator = ", ", Append(text, args)), ...);
    return text + ')';
}
} // namespace

// Marks one call in progress; the outermost call records its entry.
class GfxDeviceRecording::Scope
{
public:
    explicit Scope(const GfxDeviceRecording& device, bool query = false, const char* name = nullptr)
        : m_Device(device), m_Query(query), m_Name(name)
    {
        ++device.m_Depth;
    }
    ~Scope() { --m_Device.m_Depth; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Records the call with these arguments.
    template <class... Args> void Arguments(const Args&... args) const
    {
        if (!m_Query || m_Device.m_RecordQueries)
            m_Device.Push(Entry{FormatCall(m_Name, args...), {}, {}});
    }

private:
    const GfxDeviceRecording& m_Device;
    bool m_Query;
    const char* m_Name;
};

std::vector<std::string> GfxDeviceRecording::GetEntryTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries)
        texts.push_back(entry.text);
    return texts;
}

void GfxDeviceRecording::Push(Entry entry) const
{
    if (m_Depth <= 1)
        m_Entries.push_back(std::move(entry));
}

void GfxDeviceRecording::Record(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    Push(Entry{PrintedList(format, args), {}, {}});
    va_end(args);
}

int GfxDeviceRecording::GetContextLevel() const
{
    const Scope scope(*this, true, "GetContextLevel");
    scope.Arguments();
    return m_ContextLevel;
}

void GfxDeviceRecording::InvalidateState()
{
    const Scope scope(*this);
    Record("InvalidateState()");
    GfxDeviceNull::InvalidateState();
}

void GfxDeviceRecording::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    const Scope scope(*this);
    Record("Clear(%u, (%g, %g, %g, %g), %g, %u)", clearFlags, color.r, color.g, color.b, color.a, depth, stencil);
    GfxDeviceNull::Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceRecording::SetInvertProjectionMatrix(bool invert)
{
    const Scope scope(*this);
    Record("SetInvertProjectionMatrix(%d)", invert ? 1 : 0);
    GfxDeviceNull::SetInvertProjectionMatrix(invert);
}

void GfxDeviceRecording::SetBlendState(const DeviceBlendState* state)
{
    const Scope scope(*this);
    Record("SetBlendState(%s)", state != nullptr ? Describe(state->sourceState).c_str() : "null");
    GfxDeviceNull::SetBlendState(state);
}

void GfxDeviceRecording::SetRasterState(const DeviceRasterState* state)
{
    const Scope scope(*this);
    Record("SetRasterState(%s)", state != nullptr ? Describe(state->sourceState).c_str() : "null");
    GfxDeviceNull::SetRasterState(state);
}

void GfxDeviceRecording::SetDepthState(const DeviceDepthState* state)
{
    const Scope scope(*this);
    Record("SetDepthState(%s)", state != nullptr ? Describe(state->sourceState).c_str() : "null");
    GfxDeviceNull::SetDepthState(state);
}

void GfxDeviceRecording::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const Scope scope(*this);
    if (state == nullptr)
        Record("SetStencilState(null, %d)", stencilRef);
    else
        Record("SetStencilState(%s, ref %d)", Describe(state->sourceState).c_str(), stencilRef);
    GfxDeviceNull::SetStencilState(state, stencilRef);
}

void GfxDeviceRecording::SetSRGBWrite(bool enable)
{
    const Scope scope(*this);
    Record("SetSRGBWrite(%d)", enable ? 1 : 0);
    GfxDeviceNull::SetSRGBWrite(enable);
}

void GfxDeviceRecording::SetFrontFaceFlip(bool flip)
{
    const Scope scope(*this);
    Record("SetFrontFaceFlip(%d)", flip ? 1 : 0);
    GfxDeviceNull::SetFrontFaceFlip(flip);
}

void GfxDeviceRecording::SetForcedCullMode(int cullMode)
{
    const Scope scope(*this);
    Record("SetForcedCullMode(%d)", cullMode);
    GfxDeviceNull::SetForcedCullMode(cullMode);
}

void GfxDeviceRecording::SetWireframe(bool wire)
{
    const Scope scope(*this);
    Record("SetWireframe(%d)", wire ? 1 : 0);
    GfxDeviceNull::SetWireframe(wire);
}

void GfxDeviceRecording::SetWorldMatrix(const Matrix4x4f& world)
{
    const Scope scope(*this);
    Record("SetWorldMatrix(%s)", Describe(world).c_str());
    GfxDeviceNull::SetWorldMatrix(world);
}

void GfxDeviceRecording::SetViewMatrix(const Matrix4x4f& view)
{
    const Scope scope(*this);
    Record("SetViewMatrix(%s)", Describe(view).c_str());
    GfxDeviceNull::SetViewMatrix(view);
}

void GfxDeviceRecording::SetProjectionMatrix(const Matrix4x4f& projection)
{
    const Scope scope(*this);
    Record("SetProjectionMatrix(diagonal %g %g %g %g)", projection.Get(0, 0), projection.Get(1, 1),
           projection.Get(2, 2), projection.Get(3, 3));
    GfxDeviceNull::SetProjectionMatrix(projection);
}

void GfxDeviceRecording::SetNegativeScaleFlip(bool flip)
{
    const Scope scope(*this);
    Record("SetNegativeScaleFlip(%d)", flip ? 1 : 0);
    GfxDeviceNull::SetNegativeScaleFlip(flip);
}

void GfxDeviceRecording::SetViewport(const RectInt& rect)
{
    const Scope scope(*this);
    Record("SetViewport(%d, %d, %d, %d)", rect.x, rect.y, rect.width, rect.height);
    GfxDeviceNull::SetViewport(rect);
}

void GfxDeviceRecording::SetScissorRect(const RectInt& rect)
{
    const Scope scope(*this);
    Record("SetScissorRect(%d, %d, %d, %d)", rect.x, rect.y, rect.width, rect.height);
    GfxDeviceNull::SetScissorRect(rect);
}

void GfxDeviceRecording::DisableScissor()
{
    const Scope scope(*this);
    Record("DisableScissor()");
    GfxDeviceNull::DisableScissor();
}

void GfxDeviceRecording::SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings)
{
    const Scope scope(*this);
    std::string text = "SetTexture(" + std::to_string(static_cast<int>(stage));
    for (int i = 0; i < count; ++i) {
        text += ", " + std::to_string(bindings[i].unit) + ":" + std::to_string(bindings[i].texture) + ":" +
                std::to_string(bindings[i].sampler);
    }
    Push(Entry{text + ")", {}, {}});
    GfxDeviceNull::SetTexture(stage, count, bindings);
}

void GfxDeviceRecording::SetShaders(const ShaderPassState& state)
{
    const Scope scope(*this);
    Record("SetShaders()");
    GfxDeviceNull::SetShaders(state);
}

void GfxDeviceRecording::UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data,
                                      uint32_t flags)
{
    const Scope scope(*this);
    Record("UpdateBuffer(%s, mode %d, label %d, %zu bytes, flags %u)",
           buffer != nullptr && buffer->GetKind() == kGfxBufferKindIndex ? "index" : "vertex", mode, label, size,
           flags);
    GfxDeviceNull::UpdateBuffer(buffer, mode, label, size, data, flags);
}

void GfxDeviceRecording::DeleteBuffer(GfxBuffer* buffer)
{
    const Scope scope(*this);
    Record("DeleteBuffer()");
    GfxDeviceNull::DeleteBuffer(buffer);
}

void GfxDeviceRecording::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                     const ChannelAssigns& channels)
{
    const Scope scope(*this);
    std::string text = "DrawBuffers(index " + std::string(indexBuffer != nullptr ? "yes" : "no") + ", streams " +
                       std::to_string(streamCount) + ", ranges " + std::to_string(rangeCount) + ", declaration " +
                       (declaration != nullptr ? "yes" : "no") + ", inputs " + std::to_string(channels.inputMask) + ")";
    Entry entry{text, {}, {}};
    if (ranges != nullptr && rangeCount > 0)
        entry.ranges.assign(ranges, ranges + rangeCount);
    if (streams != nullptr && streamCount > 0)
        entry.streams.assign(streams, streams + streamCount);
    Push(std::move(entry));
    GfxDeviceNull::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
}

void GfxDeviceRecording::SetRenderTargets(const RenderTargetSetup& setup)
{
    const Scope scope(*this);
    std::string text = "SetRenderTargets(" + std::to_string(setup.colorCount);
    for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        text += ", " + DescribeSurface(setup.color[i]);
    text += ", " + DescribeSurface(setup.depth) + ", mip " + std::to_string(setup.mipLevel) + ", face " +
            std::to_string(setup.cubemapFace) + ", slice " + std::to_string(setup.depthSlice) + ")";
    Push(Entry{text, {}, {}});
    GfxDeviceNull::SetRenderTargets(setup);
}

void GfxDeviceRecording::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    const Scope scope(*this);
    Record("ResolveColorSurface(%s, %s)", DescribeSurface(source).c_str(), DescribeSurface(destination).c_str());
    GfxDeviceNull::ResolveColorSurface(source, destination);
}

void GfxDeviceRecording::DiscardContents(RenderSurfaceHandle surface)
{
    const Scope scope(*this);
    Record("DiscardContents(%s)", DescribeSurface(surface).c_str());
    GfxDeviceNull::DiscardContents(surface);
}

void GfxDeviceRecording::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                         int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                         int usageMode, int colorSpace)
{
    const Scope scope(*this);
    Record("UploadTexture2D(%d, dim %d, %zu bytes, %dx%d, format %d, mips %d, flags %u, usage %d, space %d)", texture,
           dimension, dataSize, width, height, format, mipCount, uploadFlags, usageMode, colorSpace);
    GfxDeviceNull::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags,
                                   usageMode, colorSpace);
}

void GfxDeviceRecording::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel,
                                                int x, int y, int width, int height, int format, int colorSpace)
{
    const Scope scope(*this);
    Record("UploadTextureSubData2D(%d, %zu bytes, mip %d, %d, %d, %dx%d, format %d, space %d)", texture, dataSize,
           mipLevel, x, y, width, height, format, colorSpace);
    GfxDeviceNull::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceRecording::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                           int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    const Scope scope(*this);
    Record("UploadTextureCube(%d, %zu bytes, face %zu, size %d, format %d, mips %d, flags %u, space %d)", texture,
           dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    GfxDeviceNull::UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                     colorSpace);
}

void GfxDeviceRecording::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                                         int depth, int format, int mipCount, uint32_t uploadFlags)
{
    const Scope scope(*this);
    Record("UploadTexture3D(%d, %zu bytes, %dx%dx%d, format %d, mips %d, flags %u)", texture, dataSize, width, height,
           depth, format, mipCount, uploadFlags);
    GfxDeviceNull::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
}

void GfxDeviceRecording::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                          float mipBias, bool hasMipMap, int colorSpace, int extra)
{
    const Scope scope(*this);
    Record("SetTextureParams(%d, dim %d, filter %d, wrap %d, aniso %d, bias %g, mips %d, space %d, %d)", texture,
           dimension, filter, wrap, anisoLevel, mipBias, hasMipMap ? 1 : 0, colorSpace, extra);
    GfxDeviceNull::SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, colorSpace,
                                    extra);
}

void* GfxDeviceRecording::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    const Scope scope(*this);
    Record("BeginBufferWrite(%zu, %zu bytes)", offset, size);
    return GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
}

void GfxDeviceRecording::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    const Scope scope(*this);
    Record("EndBufferWrite(%zu bytes)", bytesWritten);
    GfxDeviceNull::EndBufferWrite(buffer, bytesWritten);
}

RenderSurfaceHandle GfxDeviceRecording::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                                 int depth, int dimension, int colorFormat,
                                                                 uint32_t createFlags)
{
    const Scope scope(*this);
    Record("CreateRenderColorSurface(%d, %dx%d, samples %d, depth %d, dim %d, format %d, flags %u)", texture, width,
           height, samples, depth, dimension, colorFormat, createFlags);
    return GfxDeviceNull::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, colorFormat,
                                                   createFlags);
}

RenderSurfaceHandle GfxDeviceRecording::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                                 int dimension, int depthFormat, uint32_t createFlags)
{
    const Scope scope(*this);
    Record("CreateRenderDepthSurface(%d, %dx%d, samples %d, dim %d, format %d, flags %u)", texture, width, height,
           samples, dimension, depthFormat, createFlags);
    return GfxDeviceNull::CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat,
                                                   createFlags);
}

void GfxDeviceRecording::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    const Scope scope(*this);
    Record("DestroyRenderSurface(%s)", DescribeSurface(surface).c_str());
    GfxDeviceNull::DestroyRenderSurface(surface);
}

bool GfxDeviceRecording::ReadbackImage(int x, int y, int width, int height, uint8_t* rgba)
{
    const Scope scope(*this);
    Record("ReadbackImage(%d, %d, %d, %d)", x, y, width, height);
    return GfxDeviceNull::ReadbackImage(x, y, width, height, rgba);
}

void GfxDeviceRecording::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                               int width, int height)
{
    const Scope scope(*this);
    Record("GrabIntoRenderTexture(%s, %s, %d, %d, %d, %d)", DescribeSurface(color).c_str(),
           DescribeSurface(depth).c_str(), x, y, width, height);
    GfxDeviceNull::GrabIntoRenderTexture(color, depth, x, y, width, height);
}

void GfxDeviceRecording::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    const Scope scope(*this);
    Record("DispatchComputeProgram(%s, %d, %d, %d)", program != nullptr ? "program" : "null", x, y, z);
    GfxDeviceNull::DispatchComputeProgram(program, x, y, z);
}

bool GfxDeviceRecording::SetActiveDisplay(int displayIndex)
{
    const Scope scope(*this);
    Record("SetActiveDisplay(%d)", displayIndex);
    return GfxDeviceNull::SetActiveDisplay(displayIndex);
}

void GfxDeviceRecording::IssuePluginEvent(int eventID)
{
    const Scope scope(*this);
    Record("IssuePluginEvent(%d)", eventID);
    GfxDeviceNull::IssuePluginEvent(eventID);
}

void GfxDeviceRecording::DeleteTexture(TextureID texture)
{
    const Scope scope(*this);
    Record("DeleteTexture(%d)", texture);
    GfxDeviceNull::DeleteTexture(texture);
}

void GfxDeviceRecording::BeginFrame()
{
    const Scope scope(*this);
    Record("BeginFrame()");
    GfxDeviceNull::BeginFrame();
}

void GfxDeviceRecording::EndFrame()
{
    const Scope scope(*this);
    Record("EndFrame()");
    GfxDeviceNull::EndFrame();
}

void GfxDeviceRecording::PresentFrame()
{
    const Scope scope(*this);
    Record("PresentFrame()");
    GfxDeviceNull::PresentFrame();
}

void GfxDeviceRecording::FinishRendering()
{
    const Scope scope(*this);
    Record("FinishRendering()");
    GfxDeviceNull::FinishRendering();
}

void GfxDeviceRecording::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    const Scope scope(*this);
    Record("DrawProcedural(%d, %d, %d)", static_cast<int>(topology), vertexCount, instanceCount);
    GfxDeviceNull::DrawProcedural(topology, vertexCount, instanceCount);
}

void GfxDeviceRecording::SetGlobalStencilBits(uint32_t bits)
{
    const Scope scope(*this);
    Record("SetGlobalStencilBits(%u)", bits);
    GfxDeviceNull::SetGlobalStencilBits(bits);
}

void GfxDeviceRecording::SetGlobalDepthBias(float bias, float slopeBias)
{
    const Scope scope(*this);
    Record("SetGlobalDepthBias(%g, %g)", bias, slopeBias);
    GfxDeviceNull::SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceRecording::ReloadResources()
{
    const Scope scope(*this);
    Record("ReloadResources()");
    GfxDeviceNull::ReloadResources();
}

// The common form: the entry, then the null device's behaviour. A query is recorded when
// queries are asked for.
#define VORLA_RECORDED_OPERATION(query, result, name, parameters, arguments, qualifier)                                \
    result GfxDeviceRecording::name parameters qualifier                                                               \
    {                                                                                                                  \
        Scope scope(*this, query, #name);                                                                              \
        scope.Arguments arguments;                                                                                     \
        return GfxDeviceNull::name arguments;                                                                          \
    }
#define VORLA_RECORDED_COMMAND(...) VORLA_RECORDED_OPERATION(false, __VA_ARGS__)
#define VORLA_RECORDED_QUERY(...) VORLA_RECORDED_OPERATION(true, __VA_ARGS__)
#include "Runtime/GfxDevice/recording/GfxDeviceRecordingOperations.inc"
