// A null device that also records every call it is given, one entry each: the operation's
// name and its arguments as text in a fixed format, with copies of draw ranges and
// streams. Renderer code and context level are settable, so layers above can be tested
// against any back-end's answers.
#pragma once

#include <string>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

class GfxDeviceRecording : public GfxDeviceNull
{
public:
    struct Entry
    {
        std::string text; // "Name(arg, arg)"
        std::vector<DrawBuffersRange> ranges;
        std::vector<VertexStreamSource> streams;
    };

    void SetRendererCode(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    void SetContextLevel(int level) { m_ContextLevel = level; }
    // Also record queries: calls that only answer (Get..., Is..., Has...) or hand out an
    // id, a state object, a buffer or a surface record. Off by default.
    void SetRecordQueries(bool record) { m_RecordQueries = record; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    // The texts alone, in call order.
    std::vector<std::string> GetEntryTexts() const;
    void ClearEntries() { m_Entries.clear(); }

    int GetContextLevel() const override;
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    void SetFrontFaceFlip(bool flip) override;
    void SetForcedCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void SetNegativeScaleFlip(bool flip) override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    void SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings) override;
    void SetShaders(const ShaderPassState& state) override;
    void UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t flags) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle surface) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMap, int colorSpace, int extra) override;
    void DeleteTexture(TextureID texture) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 int dimension, int colorFormat, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension,
                                                 int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    bool ReadbackImage(int x, int y, int width, int height, uint8_t* rgba) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override;
    bool SetActiveDisplay(int displayIndex) override;
    void IssuePluginEvent(int eventID) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FinishRendering() override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void SetGlobalStencilBits(uint32_t bits) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void ReloadResources() override;

    // The rest of the interface: recorded in the common form (numbers in decimal, flags
    // as 0 or 1, pointers as "null" or "set", surfaces described), then the null device's
    // behaviour.
    using GfxDevice::GetFrameStats;
#define VORLA_RECORDED_COMMAND(result, name, parameters, arguments, qualifier)                                         \
    result name parameters qualifier override;
#define VORLA_RECORDED_QUERY VORLA_RECORDED_COMMAND
#include "Runtime/GfxDevice/recording/GfxDeviceRecordingOperations.inc"
#undef VORLA_RECORDED_COMMAND
#undef VORLA_RECORDED_QUERY

private:
    class Scope;
    friend class Scope;
    void Record(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void Push(Entry entry) const;

    // Calls the device makes on itself while serving one call are not recorded: only
    // the outermost call of a caller is.
    mutable std::vector<Entry> m_Entries;
    mutable int m_Depth = 0;
    int m_ContextLevel = 0;
    bool m_RecordQueries = false;
};
