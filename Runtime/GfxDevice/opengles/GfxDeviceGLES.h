// The graphics device over OpenGL ES (and desktop core contexts through the level
// numbering): state objects applied with the fewest GL calls, render targets through the
// per-context framebuffer manager, texture records, surfaces, frames and the plug-in
// hooks. A direct device: it runs on the main thread inside the shell's frame.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GLESTranslateTable.h"
#include "Runtime/foundation/containers/dynamic_array.h"

struct GLESBlendState : DeviceBlendState
{
    uint16_t srcColor, dstColor, srcAlpha, dstAlpha;
    uint16_t colorEquation, alphaEquation;
    uint16_t kind; // bit 0 min/max equation, bit 1 advanced equation
};
struct GLESDepthState : DeviceDepthState
{
    uint16_t function;
};
struct GLESStencilStateRecord : DeviceStencilState
{
    GLESStencilState gl;
};
struct GLESRasterState : DeviceRasterState
{
};

// The memory-barrier ledger: every GPU-written resource records the barrier count of its
// last write; a later use that must see it asks for its kind's barrier bit.
struct GLESBarrierLedger
{
    uint64_t lastBarrier[13] = {};
    uint64_t barrierCount = 1;
    uint32_t pendingBarriers = 0;
    uint32_t barrierMask = 0x3C2F;
};

class GlslGpuProgramGLES;

class GfxDeviceGLES final : public GfxThreadableDevice, public FramebufferDeviceGLES
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // Contexts, entry points, capabilities and the default state; false when no master
    // context can be made or a core entry point is missing. An optional capability
    // override is applied after the probe (tests).
    virtual bool Init(int level, GLESApi::CapsOverride capsOverride = nullptr);

    GLESApi& GetApi() { return m_Api; }
    GLESDeviceState& GetState() { return m_State; }
    FramebufferGLES& GetFramebuffer() { return *m_Framebuffer; }
    ContextManagerGLES& GetContexts() { return m_Contexts; }
    VertexDeclarationCacheGLES& GetVertexDeclarationCache() { return m_VertexDeclarations; }
    GLESBarrierLedger& GetBarriers() { return m_Barriers; }
    GLESName GetCurrentFramebufferName() const { return m_Framebuffer->GetCurrentFramebuffer(); }
    const DeviceBlendState* GetNoColorBlend() const { return m_NoColorBlend; }
    size_t GetPendingMipmapCount() const { return m_PendingMipmaps.size(); }

    GlslGpuProgramGLES* GetActiveProgram() const { return m_ActiveProgram; }
    const GpuProgramParameters* GetActiveParameters() const { return m_ActiveParams; }
    uint32_t GetMatrixUploadDirty() const { return m_MatrixUploadDirty; }
    ComputeBufferGLES* FindComputeBuffer(ComputeBufferID id) const;
    DataBufferGLES* GetCounterTable() const { return m_CounterTable; }
    // Storage-buffer binding of a compute buffer with its counter placement.
    void BindStorageBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset, bool markUsed,
                           bool markWritten);

    // Issues the barrier of a kind now when the resource was written after the last one.
    void IssueBarrierIfNeeded(uint64_t lastWrite, int kind);
    void FlushBarriers()
    {
        if (m_Barriers.pendingBarriers != 0)
            IssuePendingBarriers();
    }

    // FramebufferDeviceGLES
    void ClearWithState(bool color, bool depth, bool stencil, const float colorValue[4], float depthValue,
                        int stencilValue) override;
    void QueueMipmapGeneration(RenderSurfaceGLES* surface) override;
    void FlushPendingMipmaps() override;
    void RemovePendingMipmaps(RenderSurfaceGLES* surface) override;

    // GfxDevice
    void InvalidateState() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    int GetContextLevel() const override;
    void BlendBarrier() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRefOnly(int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetFrontFaceFlip(bool flip) override;
    void SetForcedCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;
    void SetNegativeScaleFlip(bool flip) override;
    void SetInvertProjectionMatrix(bool invert) override;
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
    GpuProgram* CreateGpuProgram(int programType, const void* data, size_t size, void* output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data) override;
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* boneData, GPUSkinPoseBuffer* pose,
                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelFlags,
                   bool flush) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height,
                              int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination,
                            int destinationElement, int destinationMip, int destinationExtra) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width,
                           int height, TextureID destination, int destinationElement, int destinationMip,
                           int destinationExtra, int destinationX, int destinationY) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void SetStereoTarget(int eye) override;
    // Through the process-wide AsyncUploadManager; request is an AsyncUploadRequest.
    // Compute and random-write targets.
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
    void SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ConstantBufferHandle* handles) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* handles) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    // parameter is a GpuValueParameter of the program.
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelDesc* kernel,
                                        ComputeConstantBufferDescs* constantBuffers, ComputeProgramResources* resources,
                                        bool alreadyResolved) override;
    void SetComputeUniform(ComputeProgramHandle program, const void* parameter, size_t byteCount,
                           const void* data) override;
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* handles, uint32_t dirtyMask, size_t dataSize,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    // Records of ComputeGLES.h: ComputeTextureBindingGLES, ComputeBufferBindingGLES and
    // ComputeTargetBindingGLES.
    void UpdateComputeResources(int textureCount, const void* textures, int bufferCount, const void* buffers,
                                int targetCount, const void* targets) override;
    void SetComputeProgram(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                        uint32_t offset) override;
    bool IsShaderStageActive(ShaderStage stage) const override;
    bool HasActiveTessellation() const override;
    void DestroySubProgram(ShaderDesc::SubProgram* subProgram) override;
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;
    void MergePendingVertexDeclarations() override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    // The back buffer is the default setup of the current context's framebuffer manager.
    RenderSurfaceHandle GetBackBufferColorSurface() override;
    RenderSurfaceHandle GetBackBufferDepthSurface() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    size_t RenderSurfaceStructSize(bool color) const override;
    bool CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat) override;
    bool CreateDepthSurfacePlatform(RenderSurface* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurface* surface) override;
    void AliasRenderSurface(RenderSurface* surface, TextureID aliasedTexture) override;
    void ModifyRenderSurfaceFlags(RenderSurfaceHandle surface, int32_t setBits, int32_t keepMask) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void CreateSparseTexture(TextureID texture, int format, int width, int height, int mipCount, int colorSpace,
                             int tileSize[2]) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t size,
                                 int rowStride) override;
    bool IsThreadable() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void FinishRendering() override;
    void BindContextToThread() override;
    void UnbindContextFromThread() override;
    bool ReadbackImage(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackTexture(ImageView& image, int x, int y, int width, int height, int destinationX,
                         int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void UploadConstantBuffers() override;
    // Every frame is presented, then the frame statistics are reset.
    int GetFramePresentMode() const override;
    void ActivateGraphicsContext(uint64_t value) override;
    void ReloadResources() override;
    bool DeviceQueryFalse() override;
    bool SetActiveDisplay(int displayIndex) override;
    DynamicVBO* CreateDynamicVBO() override;
    void SetShadersThreadable(GpuProgram* const* programs, const GfxStageParameters* parameters,
                              const uint8_t* const* values) override;

private:
    template <class T> struct BytesLess
    {
        bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
    };
    template <class T> using StateSet = std::set<T, BytesLess<T>>;

    const GLESBlendState* FindBlend(const GfxBlendState& state);
    const GLESRasterState* FindRaster(const GfxRasterState& state);
    void ApplyFrontFace();
    bool IsFirstColorStorageless() const;
    // The changes behind the state setters: the GL calls of a new state.
    void ApplyBlendState(const GLESBlendState* state);
    void ApplyDepthState(const GLESDepthState* state);
    void DeriveRasterState(const GLESRasterState* given);
    // Storage for a surface the capabilities and GL accept; a refused one is logged and
    // left without storage.
    bool CreateCheckedSurfaceStorage(RenderSurfaceGLES& surface, const char* kind, int format, bool formatKnown);
    void UploadTextureLevels(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                             int height, int depth, int format, int mipCount, size_t faceBytes, int colorSpace);
    void WaitBeforeFirstUpload();
    bool CheckCopy(const TextureGLES*& source, const TextureGLES*& destination, TextureID sourceID,
                   TextureID destinationID);
    void BindImageTexture(int index, TextureID texture);
    void ReleaseComputeResources();
    void IssuePendingBarriers();
    // Parts of UploadConstantBuffers: the built-in matrices of the active program whose
    // inputs are dirty, and the random-write targets.
    void UploadBuiltinMatrices();
    // What UploadConstantBuffers does, inlined into the draw.
    void UploadForDraw();
    void BindRandomWriteTargets();
    bool ClaimCounterSlot(ComputeBufferGLES& buffer, int counterBinding, int counterOffset);

    GLESApi m_Api;
    ContextManagerGLES m_Contexts;
    GLESDeviceState m_State;
    ConstantBuffersGLES m_ConstantBuffers;

    // What every draw reads, kept together so that a draw touches few cache lines.
    FramebufferGLES* m_Framebuffer = nullptr;
    const GLESBlendState* m_Blend = nullptr;
    const GLESDepthState* m_Depth = nullptr;
    const GLESStencilStateRecord* m_Stencil = nullptr;
    const GLESRasterState* m_Raster = nullptr;
    const GLESRasterState* m_RequestedRaster = nullptr;
    const GLESDepthState* m_DefaultDepth = nullptr;
    const GLESBlendState* m_NoColorBlend = nullptr;
    int m_StencilRef = -1;
    // What the current raster state was derived from: the requested state and the global
    // depth bias and cull mode of that time.
    int m_RasterFromCullMode = -1;
    const GLESRasterState* m_RasterFrom = nullptr;
    float m_RasterFromBias = 0.0f;
    float m_RasterFromSlopeBias = 0.0f;
    // Programs and built-in matrices.
    GlslGpuProgramGLES* m_ActiveProgram = nullptr;
    const GpuProgramParameters* m_ActiveParams = nullptr;
    uint32_t m_MatrixUploadDirty = 7;
    // Capabilities of the context, read at Init: base vertex draws, and point sizes that a
    // point draw switches on.
    bool m_HasBaseVertex = false;
    bool m_PointSizeSwitch = false;
    bool m_TopologyMismatchLogged = false;
    bool m_UploadedThisFrame = false;
    int m_RWMaxIndex = -1;
    GLESBarrierLedger m_Barriers;

    // The vertex input of the last draw: a draw with the same arguments, buffer names and
    // GL input generation finds GL set up already. The layout is known by its declaration's
    // serial, which no other declaration ever has.
    struct DrawVertexInput
    {
        static const int kMaxStreams = 4;
        const GLESApi* api = nullptr;
        uint64_t declaration = 0;
        uint32_t generation = 0;
        int streamCount = -1;
        int defaultVertexCount = 0;
        uint32_t inputMask = 0;
        GLESName names[kMaxStreams] = {};
        uint32_t strides[kMaxStreams] = {};
        int8_t channels[kMaxVertexInputs] = {};
    };
    bool IsDrawVertexInputSet(const ChannelAssigns& channels, uint64_t declaration, const VertexStreamSource* streams,
                              int streamCount, int defaultVertexCount) const;
    // Sets the input in GL and records its key when it can be reused.
    void SetDrawVertexInput(const ChannelAssigns& channels, const VertexDeclarationGLES& declaration,
                            const VertexStreamSource* streams, int streamCount, int defaultVertexCount);
    DrawVertexInput m_DrawVertexInput;
    // The ranges of a draw other than the usual single indexed triangle range: counted, then
    // drawn, with the vertex input set per base vertex where GL has no base vertex draws.
    void DrawRanges(DataBufferGLES* indices, const VertexStreamSource* streams, int streamCount,
                    const DrawBuffersRange* ranges, int rangeCount, const VertexDeclarationGLES& declaration,
                    const ChannelAssigns& channels, uint32_t maxVertices);
    // Logs, once, a draw whose topology differs from the geometry stage's input.
    void CheckGeometryTopology(const DrawBuffersRange* ranges, int rangeCount);

    GpuBuiltinMatrixSlot m_BuiltinMatrices[kGpuBuiltinMatrixSlotCount];
    Matrix4x4f m_MatrixScratch; // the built-in matrix being uploaded
    dynamic_array<uint8_t> m_ParameterBuffer{kMemLabelDynamicArray};

    VertexDeclarationCacheGLES m_VertexDeclarations;
    dynamic_array<RenderSurfaceGLES*> m_PendingMipmaps{kMemLabelDynamicArray};
    StateSet<GLESBlendState> m_BlendSet;
    StateSet<GLESDepthState> m_DepthSet;
    StateSet<GLESStencilStateRecord> m_StencilSet;
    StateSet<GLESRasterState> m_RasterSet;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_NegativeScaleFlip = false;
    bool m_SRGBWriteRequested = false;
    bool m_Initialised = false;

    // Compute.
    DataBufferGLES* m_CounterTable = nullptr;
    ComputeBufferGLES* m_CounterOwner[kComputeCounterSlots] = {};
    std::map<uint32_t, ComputeBufferGLES*> m_ComputeBuffers;
    std::map<uint32_t, DataBufferGLES*> m_ComputeConstantBuffers;
    uint32_t m_NextConstantBufferHandle = 1;
    TextureID m_RWTextures[kRandomWriteTargetCount] = {};
    ComputeBufferID m_RWBuffers[kRandomWriteTargetCount] = {};
};

// The running OpenGL ES device, or null.
GfxDeviceGLES* GetGLESDevice();

// Creation for renderer codes 8, 11 and 17; null when the device cannot start.
GfxDevice* CreateGfxDeviceGLES(int rendererCode);
// The context level a renderer code asks for (0 for codes of other back-ends).
int GLESLevelForRendererCode(int rendererCode, int selectedRenderingAPI);
// " <OpenGL ES 3.0>" and the other names of the creation message.
const char* GetGLESLevelName(int level, bool forceClamped);
