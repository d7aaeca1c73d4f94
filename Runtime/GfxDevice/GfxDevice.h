// The one interface through which the engine talks to the GPU. The base class owns the
// state every back-end shares (matrices, built-in shader values, frame statistics, the
// back-buffer records, default vertex buffers, live-buffer lists) and the default
// behaviour of most operations: no effect, null, 0 or false. Back-ends override what
// their API needs. The order of the virtual operations is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Matrix4x4.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderPassState;
class ShaderPropertySheet;
class ThreadSharedObject;
class VertexDeclaration;
class DynamicVBO;
struct DynamicVBOChunkHandle;
struct ImmediateModeState;
struct GeometryBatchState;
struct GeometryJobState;
struct GeometryJobInstruction;
struct BatchVertexSource;
typedef uint32_t GeometryJobFence;
typedef void (*GeometryJobFunction)(void* output);
class GPUSkinPoseBuffer;
class ImageView;
namespace ShaderDesc {
class SubProgram;
}
struct ComputeKernelDesc;
struct ComputeConstantBufferDesc;
struct ComputeProgramResources;
template <class T> class dynamic_array;
typedef dynamic_array<ComputeConstantBufferDesc> ComputeConstantBufferDescs;
typedef void* ComputeProgramHandle;
typedef void* ConstantBufferHandle;
typedef void (*GfxPluginRenderEvent)(int eventID);
class GfxDevice;

// Asynchronous device commands: each command gets a scratch object of its own, which the
// device that executes it fills in before the call and releases after it.
namespace GfxDeviceAsyncCommand {
class ArgScratch
{
public:
    virtual ~ArgScratch() = default;
    // Called once the command ran; the default frees nothing.
    virtual void Release() {}

    GfxDevice* device = nullptr;
};
} // namespace GfxDeviceAsyncCommand
typedef void (*GfxAsyncCommandFunction)(GfxDeviceAsyncCommand::ArgScratch* scratch, const void* userData);

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum ShaderStage : int32_t
{
    kShaderStageVertex = 0,
    kShaderStageFragment,
    kShaderStageHull,
    kShaderStageDomain,
    kShaderStageGeometry,
    kShaderStageCompute,
    kShaderStageCount
};

// One texture binding of SetTexture: texture unit, texture, sampler.
struct GfxTextureBinding
{
    int32_t unit;
    TextureID texture;
    int32_t sampler;
};

// A stage's program parameter record: program -1 and no parameters until one is bound.
struct GfxStageParameters
{
    int32_t program = -1;
    int32_t count = 0;
    const void* parameters = nullptr;
};

class GfxDevice
{
public:
    GfxDevice();

    // Default vertex buffer (buffer 0 or 1) holding at least max(minimumVertices, 1)
    // entries of 8 bytes; refilled with the next power of two when smaller.
    VertexBuffer* GetDefaultVertexBuffer(int which, int minimumVertices, uint32_t* stride = nullptr);
    DynamicVBO* GetDynamicVBO();
    void ReleaseDynamicVBO();
    void RegisterBuffer(GfxBuffer* buffer);
    void UnregisterBuffer(GfxBuffer* buffer);
    // Number of live buffers of a kind, for tests and statistics.
    int CountRegisteredBuffers(GfxBufferKind kind) const;
    RenderSurfaceHandle CreateRenderSurfaceAlias(TextureID newTextureID, RenderSurfaceHandle source);
    void ReloadGraphicsResources(uint32_t flags);
    static void FlipRectVertically(RectInt& rect, int targetHeight);
    void CleanupSharedResources();

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    GfxDeviceStats& AccessFrameStats() { return m_Stats; }
    // Bytes of textures and of render textures held on the device: their owners add their
    // size when they upload or create them and take it off when they release them (the
    // shadow maps' memory budget reads the sum). Main thread.
    void AddTextureMemory(int64_t bytes) { m_TextureMemory += bytes; }
    void AddRenderTextureMemory(int64_t bytes) { m_RenderTextureMemory += bytes; }
    int64_t GetTextureMemory() const { return m_TextureMemory; }
    int64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjection; }
    bool GetUserFrontFaceFlip() const { return m_UserFrontFaceFlip; }
    int GetForcedCullMode() const { return m_ForcedCullMode; }
    uint32_t GetGlobalStencilBits() const { return m_GlobalStencilBits; }
    int GetCurrentCubeFace() const { return m_CurrentCubeFace; }
    void SetCurrentCubeFace(int face) { m_CurrentCubeFace = face; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    int GetRenderModeValue() const { return m_StateBlock[3]; }
    int GetDeviceStateValue() const { return m_DeviceStateValue; }
    int32_t GetStateWord() const { return m_StateWord; }

    // Drawing services shared by every back-end: immediate mode, geometry batches and
    // geometry jobs (their state lives in records of their own).
    bool IsGeometryBatchActive() const;
    // A fence for the next geometry job; valid until it is put or all jobs are synced.
    GeometryJobFence AllocateGeometryJobFence();
    // A job group whose work the device needs before it goes on (ExecuteAsyncJobs waits).
    void QueueAsyncJob(const JobGroupHandle& job);
    int CountQueuedAsyncJobs() const;
    bool IsGeometryJobFenceValid(GeometryJobFence fence) const;

    // Virtual operations, in the interface's order.
    virtual ~GfxDevice();
    virtual void InvalidateState();
    virtual void BeforePluginEvent();
    virtual void AfterPluginEvent();
    virtual int GetContextLevel() const;
    virtual void SetCapsOverrideValue(int value);
    virtual void SetDeviceStateValue(int value);
    virtual void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);
    virtual void BlendBarrier();
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    // Only the stencil reference changes; the stencil state stays.
    virtual void SetStencilRefOnly(int stencilRef);
    virtual void SetDeviceStateValue2(int value);
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetFrontFaceFlip(bool flip) = 0;
    virtual void SetForcedCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;
    virtual void SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& world);
    virtual void SetViewMatrix(const Matrix4x4f& view);
    virtual void SetProjectionMatrix(const Matrix4x4f& projection);
    virtual void UpdateViewProjectionMatrix();
    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix() const;
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY) const;
    virtual void SetNegativeScaleFlip(bool flip) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;
    virtual void SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings) = 0;
    virtual void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                                  bool hasMipMap, int colorSpace, int extra) = 0;
    virtual void SetShaders(const ShaderPassState& state) = 0;
    // The current programs again with a renderer's sheet as the per-draw values, the pass
    // state's keywords kept (the path of a render loop's pending values).
    virtual void SetRendererProperties(const ShaderPassState& pass, const ShaderPropertySheet& rendererSheet);
    // The vertex inputs of the last applied pass (what a node's draw binds its mesh to).
    void SetAppliedChannels(const ChannelAssigns* channels)
    {
        m_AppliedChannels = channels != nullptr ? *channels : ChannelAssigns();
    }
    const ChannelAssigns& GetAppliedChannels() const { return m_AppliedChannels; }
    virtual void SetShadersFromPass(const ThreadSharedObject& sharedValues);
    virtual GpuProgram* CreateGpuProgram(int programType, const void* data, size_t size, void* output);
    virtual void SetShadersMainThread(GpuProgram* const* programs, const GfxStageParameters* parameters,
                                      const uint8_t* const* values) = 0;
    virtual bool IsShaderStageActive(ShaderStage stage) const = 0;
    // Whether the active program has a hull or a domain stage (asked by every mesh draw).
    virtual bool HasActiveTessellation() const
    {
        return IsShaderStageActive(kShaderStageHull) || IsShaderStageActive(kShaderStageDomain);
    }
    // Destroys a shader variant and frees it (deferred behind recorded commands by a
    // threaded client).
    virtual void DestroySubProgram(ShaderDesc::SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data);
    virtual IndexBuffer* CreateIndexBuffer();
    virtual VertexBuffer* CreateVertexBuffer();
    virtual void UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t flags);
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size);
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten);
    virtual void DeleteBuffer(GfxBuffer* buffer);
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout);
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                             const ChannelAssigns& channels);
    virtual void ScheduleGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions, int count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions,
                                                int count, GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk);
    virtual void PutGeometryJobFence(GeometryJobFence fence);
    virtual void SyncAllGeometryJobs();
    virtual void ExecuteAsyncJobs();
    virtual void BeginGeometryBatch(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                    VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                    GfxPrimitiveType primitive);
    virtual void AddGeometryToBatch(const Matrix4x4f& transform, const BatchVertexSource& vertices,
                                    uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                    uint32_t indexCount, uint32_t copyFlags);
    virtual void EndGeometryBatch(uint32_t transformType);
    virtual void AddSetPassCallStat();
    virtual void ReleaseSharedMeshData(ThreadSharedObject* data);
    virtual void ReleaseSharedTextureData(ThreadSharedObject* data);
    virtual void ReleaseAsyncCommandHeader(ThreadSharedObject* header);
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount);
    // Skins vertexCount vertices of the source stream with the per-vertex bone data and
    // the pose into destination; channelFlags: the source's channel mask (position,
    // normal, tangent bits). With flush, every queued skinning runs now.
    virtual void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* boneData, GPUSkinPoseBuffer* pose,
                           GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelFlags,
                           bool flush);
    virtual void SetRenderTargets(const RenderTargetSetup& setup) = 0;
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                         int depth, int dimension, int colorFormat,
                                                         uint32_t createFlags);
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                         int dimension, int depthFormat, uint32_t createFlags);
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual void DiscardContents(RenderSurfaceHandle surface) = 0;
    virtual void IgnoreNextUnresolveOnActiveTargets();
    virtual void IgnoreNextUnresolveOnSurface(RenderSurfaceHandle surface);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual int GetCurrentTargetWidth() const;
    virtual int GetCurrentTargetHeight() const;
    virtual RenderSurfaceHandle GetBackBufferColorSurface();
    virtual RenderSurfaceHandle GetBackBufferDepthSurface();
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual size_t RenderSurfaceStructSize(bool color) const = 0;
    virtual RenderSurface* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurface* surface);
    virtual bool CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat) = 0;
    virtual bool CreateDepthSurfacePlatform(RenderSurface* surface, int depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurface* surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurface* destination, const RenderSurface* source) const;
    virtual void AliasRenderSurface(RenderSurface* surface, TextureID aliasedTexture);
    virtual bool IsRenderTargetSizeSupported(int width, int height, int colorFormat, int depthFormat) const;
    virtual void ModifyRenderSurfaceFlags(RenderSurfaceHandle surface, int32_t setBits, int32_t keepMask) = 0;
    virtual TextureID AllocateTextureID();
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                                 int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                                 int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                        int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                   int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                                 int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace);
    virtual void CopyTexture(TextureID source, TextureID destination);
    virtual void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra,
                                    TextureID destination, int destinationElement, int destinationMip,
                                    int destinationExtra);
    virtual void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y,
                                   int width, int height, TextureID destination, int destinationElement,
                                   int destinationMip, int destinationExtra, int destinationX, int destinationY);
    virtual void CreateSparseTexture(TextureID texture, int format, int width, int height, int mipCount, int colorSpace,
                                     int tileSize[2]);
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                         size_t size, int rowStride);
    virtual bool IsThreadable() const = 0;
    virtual void MergePendingVertexDeclarations();
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameForDisplay(const void* displayRecord);
    virtual void BeginDynamicVBOFrame(uint32_t frameIndex);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState();
    virtual void ForwardToRealDevice();
    virtual void Flush();
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence();
    virtual uint32_t GetNextCPUFence();
    virtual void WaitOnCPUFence(uint32_t fence);
    virtual void BindContextToThread();
    virtual void UnbindContextFromThread();
    virtual void DrawImmediateShape(int shape, int ignored, const float center[3], float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels);
    virtual void ImmediateEnd();
    virtual bool ReadbackImage(int x, int y, int width, int height, uint8_t* rgba) = 0;
    virtual bool ReadbackTexture(ImageView& image, int x, int y, int width, int height, int destinationX,
                                 int destinationY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void UploadConstantBuffers() = 0;
    virtual void ReservedNoOperation();
    virtual void ActivateGraphicsContext(uint64_t value);
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveFrameStats();
    virtual void RestoreFrameStats();
    virtual void SynchronizeStats();
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void SetTextureName(TextureID texture, const char* name);
    virtual void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name);
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);
    virtual void ReloadResources() = 0;
    virtual void SignalRenderThread();
    virtual int GetDefaultRTFormat() const;
    virtual int GetDefaultHDRRTFormat() const;
    virtual void* GetNativeDevicePointer();
    virtual intptr_t GetNativeTexturePointer(TextureID texture);
    virtual RenderSurface* GetRealRenderSurface(RenderSurfaceHandle surface);
    virtual void IssuePluginEvent(int eventID);
    virtual void InsertPluginEventCallback(GfxPluginRenderEvent callback, int eventID);
    virtual ComputeBufferID AllocateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID id);
    virtual void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size);
    virtual void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size);
    virtual void SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value);
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset);
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer);
    virtual void ClearRandomWriteTargets();
    virtual bool HasActiveRandomWriteTarget() const;
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size);
    virtual void DestroyComputeProgram(ComputeProgramHandle& program);
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelDesc* kernel,
                                                ComputeConstantBufferDescs* constantBuffers,
                                                ComputeProgramResources* resources, bool alreadyResolved);
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ConstantBufferHandle* handles);
    virtual void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* handles);
    virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(ComputeBufferID id);
    virtual void SetComputeUniform(ComputeProgramHandle program, const void* parameter, size_t byteCount,
                                   const void* data);
    virtual void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* handles, uint32_t dirtyMask,
                                              size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                              const uint32_t* offsets, const int* bindPoints);
    virtual void UpdateComputeResources(int textureCount, const void* textures, int bufferCount, const void* buffers,
                                        int targetCount, const void* targets);
    virtual void SetComputeProgram(ComputeProgramHandle program);
    virtual void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z);
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                                uint32_t offset);
    virtual void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
    virtual void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset);
    virtual void SetStereoTarget(int eye);
    virtual void SetRenderModeValue(int mode, float value);
    virtual void PassToOptionalModule(uint32_t a, uint32_t b);
    virtual bool DeviceQueryTrue();
    virtual uint64_t GetDeviceCacheKey();
    virtual bool DeviceQueryFalse();
    virtual bool SetActiveDisplay(int displayIndex);
    virtual void ProcessAsyncResourceUploads(int timeSliceMS, int ringSizeMB, TextureID untilTexture);
    virtual void SyncAsyncResourceUpload(TextureID texture, uint64_t request, uint64_t ticket, int ringSizeMB);
    virtual bool ShouldExecuteAsyncJobsAtRender() const;
    // Render-loop services: OR'ed into every stencil reference; the present mode asked at
    // the end of a frame (1 present then reset the statistics); the statistics copied out.
    virtual void SetGlobalStencilBits(uint32_t bits);
    virtual int GetFramePresentMode() const;
    virtual void GetFrameStats(GfxDeviceStats& destination) const;
    virtual void SetDisplayBackBuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual void CopyRenderSurfaceContents(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual void ResetActiveSurfaceFlags();
    virtual void ResetSurfaceFlags(RenderSurfaceHandle surface);
    virtual void CopyStateFrom(const GfxDevice& other);
    // Waits for the fence (when it names a job group), then runs the commands in order.
    virtual void ExecuteAsyncCommands(int count, GfxAsyncCommandFunction function,
                                      GfxDeviceAsyncCommand::ArgScratch** scratch, const void* userData,
                                      JobGroupHandle fence);
    virtual DynamicVBO* CreateDynamicVBO() = 0;

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    ChannelAssigns m_AppliedChannels;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix; // as given by the caller
    Matrix4x4f m_WorldViewMatrix;
    uint32_t m_MatrixDirty;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    bool m_Recording;
    bool m_StateByte;
    int32_t m_StateBlock[4];
    VertexBuffer* m_DefaultVertexBuffers[2];
    uint32_t m_DefaultVertexBufferCounts[2];
    GfxStageParameters* m_StageParameters[kShaderStageCount];
    GfxStageParameters m_StageParameterRecords[kShaderStageCount];
    float m_GlobalDepthBias;
    float m_GlobalSlopeDepthBias;
    int32_t m_DeviceStateValue2;
    bool m_InvertProjection;
    bool m_UserFrontFaceFlip;
    int32_t m_ForcedCullMode;
    GfxDeviceRenderer m_Renderer;
    int32_t m_DeviceStateValue;
    int32_t m_StateWord;
    RenderSurface* m_BackBufferColor;
    RenderSurface* m_BackBufferDepth;
    DynamicVBO* m_DynamicVBO;
    GfxBufferListNode* m_BufferLists[2];
    uint32_t m_GlobalStencilBits;
    int32_t m_CurrentCubeFace;
    int32_t m_StereoMode;
    bool m_HasPresentedFrame;
    int64_t m_TextureMemory = 0;
    int64_t m_RenderTextureMemory = 0;

    // Drawing services (GfxDeviceImmediate.cpp, GeometryJobs.cpp).
    ImmediateModeState* m_Immediate;
    GeometryBatchState* m_GeometryBatch;
    GeometryJobState* m_GeometryJobs;

private:
    void DestroyDrawingServices();
    bool MapImmediateBatch();
    void DrawImmediateBatch();
};

// A device that may run on a thread other than the main thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    void SetShadersMainThread(GpuProgram* const* programs, const GfxStageParameters* parameters,
                              const uint8_t* const* values) override;
    virtual void SetThreadOwnership(bool owned);
    virtual void SetShadersThreadable(GpuProgram* const* programs, const GfxStageParameters* parameters,
                                      const uint8_t* const* values) = 0;
};

// The device the engine draws with (set by SetGfxDevice); read inline because every draw
// and every renderer asks for it.
extern GfxDevice* g_GfxDevice;
inline GfxDevice& GetGfxDevice()
{
    return *g_GfxDevice;
}
inline GfxDevice& AccessGfxDevice()
{
    return *g_GfxDevice;
}
inline bool IsGfxDevicePresent()
{
    return g_GfxDevice != nullptr;
}
void SetGfxDevice(GfxDevice* device);
void DestroyGfxDevice();
GfxDevice& GetUnderlyingGfxDevice();
GfxDevice* GetUnderlyingGfxDevicePtr();
void SetUnderlyingGfxDevice(GfxDevice* device);
void SetGfxDeviceOwnerThread();
bool IsGfxDeviceOwnerThread();
void DestroyUnderlyingGfxDevice();
// 0 direct device, 1 threaded client, 2 client without a render thread.
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();
void SyncGfxDeviceAsyncJobs();

// Engine side of the scripting calls for procedural drawing, with the capability checks.
void DrawProceduralChecked(GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndirectChecked(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset);

// Puts both id counters back to their start values (tests only: ids are otherwise never
// handed out twice).
void ResetGfxDeviceIDCountersForTests();
