// The graphics device over the GPU kit (Platform/metal): creation and capabilities, the
// frame's command buffers and drawables, render passes opened on demand, clears through
// load actions or drawn inside an open pass, viewport and scissor, textures, samplers,
// render surfaces and read-backs, buffers and the constant ring, cached pipeline and
// depth-stencil states, draws and programs.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceWithStateObjects.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/StateCachesMetal.h"

class MTLDevice;
class MTLBuffer;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDepthStencilState;
class MTLRenderPipelineState;
class GpuProgramMetal;
class GpuProgramParameters;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;
class MTLSamplerState;
class MTLTexture;
struct MTLClass;

// Process-wide back-end state shared by the Metal code.
struct MetalBackendState
{
    std::atomic<uint32_t> frameCounter{0};
    std::atomic<uint32_t> completedFrameCounter{0};
};
MetalBackendState& GetMetalBackendState();

// The record handed to the shell's present callback.
struct VorlaFrameStats
{
    uint64_t values[9];
    int32_t frameValue;
    int32_t drawCalls;
    uint64_t value10;
    int32_t ranges, primitives, vertices;
    uint64_t value11;
    int32_t counters[8];
};

// Runs the call inside an autorelease pool of its own (the render thread's wrapper
// around each replayed command).
void MetalRunInAutoreleasePool(void (*function)(void*), void* argument);

class GfxDeviceMetal : public GfxDeviceWithStateObjects
{
public:
    GfxDeviceMetal(MTLDevice* device, const MTLClass* const classes[15]);
    ~GfxDeviceMetal() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetFrontFaceFlip(bool flip) override;
    void SetForcedCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;
    void SetNegativeScaleFlip(bool flip) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    void SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMap, int colorSpace, int extra) override;
    void SetShaders(const ShaderPassState& state) override;
    bool IsShaderStageActive(ShaderStage stage) const override;
    void DestroySubProgram(ShaderDesc::SubProgram* subProgram) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    size_t RenderSurfaceStructSize(bool color) const override;
    bool CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat) override;
    bool CreateDepthSurfacePlatform(RenderSurface* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurface* surface) override;
    void CopyRenderSurfaceDesc(RenderSurface* destination, const RenderSurface* source) const override;
    void ModifyRenderSurfaceFlags(RenderSurfaceHandle surface, int32_t setBits, int32_t keepMask) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height,
                              int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void DeleteTexture(TextureID texture) override;
    bool IsThreadable() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    void FinishRendering() override;
    bool ReadbackImage(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackTexture(ImageView& image, int x, int y, int width, int height, int destinationX,
                         int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void UploadConstantBuffers() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void ReloadResources() override;
    void* GetNativeDevicePointer() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    bool SetActiveDisplay(int displayIndex) override;
    int GetFramePresentMode() const override;
    void CopyRenderSurfaceContents(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    DynamicVBO* CreateDynamicVBO() override;
    void SetShadersThreadable(GpuProgram* const* programs, const GfxStageParameters* parameters,
                              const uint8_t* const* values) override;
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;
    void MergePendingVertexDeclarations() override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    GpuProgram* CreateGpuProgram(int programType, const void* data, size_t size, void* output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // The shell's entry points and what tests read.
    MTLCommandBuffer* GetCurrentCommandBuffer() const { return m_CommandBuffer; }
    MTLRenderCommandEncoder* GetCurrentEncoder() const { return m_Encoder; }
    bool IsRenderPassOpen() const { return m_RenderPassOpen; }
    const RenderTargetSetup& GetActiveSetup() const { return m_Active; }
    // Applies targets directly (the shell's binding of the main display's surfaces).
    void ApplyRenderTargets(const RenderTargetSetup& setup) { SetRenderTargets(setup); }
    // Opens a render pass on the active targets when none is open (before any draw).
    void EnsureRenderPass() { OpenRenderPass(0, ColorRGBA(0, 0, 0, 0), 1.0f, 0); }
    // Ends the open pass (the plug-in interface's end of the current encoder).
    void EndRenderPass();
    // Ends the open encoder, commits the command buffer (waiting when asked) and makes a new one.
    void CommitAndRenew(bool wait);
    MTLSamplerState* GetSamplerState(const TextureMetal& record);
    const MTLClass* GetMetalClass(int index) const { return m_Classes[index]; }
    MTLDevice& GetMetalDevice() const { return *m_Device; }
    const ConstantBufferRingMetal& GetConstantRing() const { return m_Ring; }
    // Cached states (tests): pipelines made per key, and failed keys.
    size_t GetPipelineCacheSize() const { return m_Pipelines.size(); }
    size_t GetDepthStencilCacheSize() const { return m_DepthStencils.size(); }
    GpuProgram* GetCurrentProgram(ShaderStage stage) const { return m_Programs[stage]; }
    // The final blit's pass onto the prepared surface (EncodeFinalBlit).
    void EncodeFinalBlitPass(TextureID source);

private:
    void MakeCommandBuffer();
    void ReleaseCommandBufferQueue();
    // Ends the open encoder; the active targets stay.
    void EndEncoder();
    void Commit(bool wait);
    void OpenRenderPass(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil);
    void ApplyViewportAndScissor();
    RectInt FlipForBackBuffer(const RectInt& rect) const;
    bool BindTexture(ShaderStage stage, int textureIndex, int samplerIndex, TextureID texture);
    void UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t dataSize,
                       size_t faceDataSize, int width, int height, int depth, int mipCount, bool sRGB);
    // Reads a rectangle of a surface into a new buffer (label 1) of its read-back format.
    uint8_t* ReadSurfacePixels(RenderSurfaceMetal* surface, int x, int y, int width, int height, int* format,
                               int* rowBytes);
    void ResetLoadActionsForReadback();
    void MakeResolvedDepthTextures(RenderSurfaceMetalDepth& depth);
    void ReleaseSurfaceTextures(RenderSurfaceMetal& surface);
    // Runs the ring's trimming step, then commits (every commit but the frame's).
    void TrimAndCommit(bool wait);
    MTLRenderPipelineState* GetPipelineState(const PipelineKeyMetal& key);
    MTLDepthStencilState* GetDepthStencilState(const DepthStencilKeyMetal& key);
    // Writes one stage's value stream into its block of the ring.
    void WriteStageValues(int stage, const GpuProgramParameters& parameters, const uint8_t* values);
    void BindStageConstants(int stage);
    // The clear drawn inside an open pass; false when the clear shader cannot be made.
    bool EnsureClearShader();
    void DrawClearQuad(uint32_t clearFlags, const ColorRGBA& color, uint32_t stencil);
    void ReleaseClearShader();

    MTLDevice* m_Device;
    const MTLClass* m_Classes[15];
    MTLCommandBuffer* m_CommandBuffer = nullptr;
    // The queue the open buffer came from, held while the buffer is open: the display that
    // owns the queue may release it first (a screen detached, the display manager ended).
    MTLCommandQueue* m_CommandBufferQueue = nullptr;
    MTLRenderCommandEncoder* m_Encoder = nullptr;
    MTLRenderPassDescriptor* m_PassDescriptor = nullptr;
    bool m_RenderPassOpen = false;
    RenderTargetSetup m_Active;
    RectInt m_Viewport, m_Scissor;         // as applied (flipped for the back buffer)
    RectInt m_UserViewport, m_UserScissor; // as passed in
    RenderSurfaceMetal m_BackColor;
    RenderSurfaceMetalDepth m_BackDepth;
    int64_t m_BackBufferFrame = -1;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_NegativeScaleFlip = false;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    bool m_TexturesDirty = true;
    int m_StencilRef = -1;
    int m_DefaultDepthFormat = 2;
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    TextureID m_BoundTextures[kShaderStageCount][32];
    std::map<uint64_t, MTLSamplerState*> m_Samplers;
    // Programs and parameter records of the stages (engine stage order).
    GpuProgram* m_Programs[kShaderStageCount] = {};
    const GpuProgramParameters* m_Parameters[kShaderStageCount] = {};
    ConstantBufferRingMetal m_Ring;
    VertexDeclarationCacheMetal m_VertexDeclarations;
    PipelineCacheMetal m_Pipelines;
    DepthStencilCacheMetal m_DepthStencils;
    MTLRenderPipelineState* m_CurrentPipeline = nullptr;
    MTLBuffer* m_StreamBuffers[4] = {};
    size_t m_StreamOffsets[4] = {};
    MTLBuffer* m_DefaultAttributeBuffer = nullptr;
    // The clear shader's programs, parameter records and channel binding.
    GpuProgramMetal* m_ClearVertex = nullptr;
    GpuProgramMetal* m_ClearFragment = nullptr;
    GpuProgramParameters* m_ClearVertexParameters = nullptr;
    GpuProgramParameters* m_ClearFragmentParameters = nullptr;
    ChannelAssigns m_ClearChannels;
};

// A new device over the shell's Metal device, or null when the shell made none.
GfxDevice* CreateMetalGfxDevice();
// The texture id the Metal texture is registered under (a new id when 0 is passed).
TextureID RegisterNativeTextureMetal(TextureID texture, MTLTexture* nativeTexture);
// Fills a surface (made when none is given) for a texture the shell owns.
RenderSurfaceHandle CreateRenderSurfaceForNativeTexture(RenderSurfaceHandle surface, bool color, int dimension,
                                                        TextureID texture, int32_t flags, int width, int height,
                                                        int samples, bool backBuffer);
