// The device the engine talks to when the real device runs behind it: every call is either
// forwarded at once to the real device or recorded as a device command for the worker on
// the render thread. The client mirrors on the main thread what the engine reads back
// (matrices, viewport, scissor, targets, flags) and hands out proxies for objects that
// exist only on the render thread, so queries never wait for the render thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class GfxDeviceWorker;

// The recording state of one command stream: the main stream (0) or the display list
// being recorded (1).
class DisplayListContext
{
public:
    DisplayListContext();
    ~DisplayListContext();
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    // Rewinds the stream, empties the patch lists and clears the flags.
    void Reset();
    void ClearFlags();

    ThreadCommandStream* stream;
    dynamic_array<DisplayListPatch> patches[kDisplayListPatchKindCount];
    bool notReusable = false;
    bool shadersSet = false;
    uint8_t stageActive[kShaderStageCount] = {};
    int32_t stateValue2 = 0;
};

// The process-wide cache of client vertex declarations, shared by every client.
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override;

    int32_t m_RefCount = 1;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
// A reference on the shared cache, made on first use.
ThreadedVertexDeclarationCache* AcquireThreadedVertexDeclarationCache();
void ReleaseThreadedVertexDeclarationCache();
// The shared cache while any client holds it (tests).
ThreadedVertexDeclarationCache* GetThreadedVertexDeclarationCache();

class GfxDeviceClient : public GfxDevice
{
public:
    static constexpr uint32_t kMainStreamSize = 0x800000;

    GfxDeviceClient(bool threaded, uint32_t flags, uint32_t streamSize = kMainStreamSize);
    ~GfxDeviceClient() override;
    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;

    // Takes over the real device the worker made (or the caller gives, for tests).
    void AttachRealDevice(GfxDevice* device);
    // After the worker started with the real device: attaches it and hands the context
    // over once, so that the render thread owns the device when this returns.
    void FinishStartup(GfxDevice* real);
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    uint32_t GetCreationFlags() const { return m_Flags; }
    ThreadCommandStream& GetMainStream() { return *m_Contexts[0].stream; }
    ThreadCommandStream* GetCurrentStream() const { return m_CurrentStream; }
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }
    // Surface usage states are tracked only while this is set (off by default).
    void SetSurfaceUsageTracking(bool track) { m_TrackSurfaceUsage = track; }
    // How often BeginFrame waited for the previous present (tests).
    int GetPresentWaitCount() const { return m_PresentWaits; }
    // A worker without a thread runs what was written so far on the calling thread.
    void RunRecordedCommands()
    {
        SubmitAll();
        RunWorkerInline();
    }
    // Where the fence count starts (tests of its wrap).
    void SetLastCPUFence(uint32_t fence) { m_LastCPUFence = fence; }

    // Display lists: record the calls from here to EndRecording into a list, play it
    // once and store it in out unless it cannot be played again.
    virtual bool BeginRecording();
    virtual bool EndRecording(GfxDisplayList** out, const ShaderPropertySheet* properties);
    void SetActiveShaderStages(const uint8_t stages[kShaderStageCount]);
    // A data block after a record: by pointer, streamed in chunks or inline.
    void WriteBufferData(const void* data, size_t size, bool passPointer);

    // State, transforms and view.
    void InvalidateState() override;
    void BeforePluginEvent() override {}
    void AfterPluginEvent() override {}
    int GetContextLevel() const override;
    void SetDeviceStateValue(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void BlendBarrier() override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRefOnly(int stencilRef) override;
    void SetDeviceStateValue2(int value) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetFrontFaceFlip(bool flip) override;
    void SetForcedCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void UpdateViewProjectionMatrix() override;
    void SetNegativeScaleFlip(bool flip) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // Textures, shaders and programs.
    void SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMap, int colorSpace, int extra) override;
    void SetShaders(const ShaderPassState& state) override;
    void SetShadersFromPass(const ThreadSharedObject& sharedValues) override;
    GpuProgram* CreateGpuProgram(int programType, const void* data, size_t size, void* output) override;
    void SetShadersMainThread(GpuProgram* const* programs, const GfxStageParameters* parameters,
                              const uint8_t* const* values) override;
    bool IsShaderStageActive(ShaderStage stage) const override;
    void DestroySubProgram(ShaderDesc::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data) override;

    // Buffers and draws.
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;

    // Render targets and surfaces.
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void CopyRenderSurfaceContents(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle surface) override;
    void IgnoreNextUnresolveOnActiveTargets() override;
    void IgnoreNextUnresolveOnSurface(RenderSurfaceHandle surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    size_t RenderSurfaceStructSize(bool) const override { return sizeof(ClientDeviceRenderSurface); }
    RenderSurface* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurface* surface) override;
    bool CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat) override;
    bool CreateDepthSurfacePlatform(RenderSurface* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurface* surface) override;
    void CopyRenderSurfaceDesc(RenderSurface* destination, const RenderSurface* source) const override;
    void AliasRenderSurface(RenderSurface* surface, TextureID aliasedTexture) override;
    bool IsRenderTargetSizeSupported(int width, int height, int colorFormat, int depthFormat) const override;
    void ModifyRenderSurfaceFlags(RenderSurfaceHandle surface, int32_t setBits, int32_t keepMask) override;
    RenderSurface* GetRealRenderSurface(RenderSurfaceHandle surface) override;

    // Textures (uploads go behind the commands before them).
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height,
                              int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination,
                            int destinationElement, int destinationMip, int destinationExtra) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width,
                           int height, TextureID destination, int destinationElement, int destinationMip,
                           int destinationExtra, int destinationX, int destinationY) override;
    void CreateSparseTexture(TextureID texture, int format, int width, int height, int mipCount, int colorSpace,
                             int tileSize[2]) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t size,
                                 int rowStride) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // Geometry jobs and batches, shared-data releases and GPU skinning.
    void ScheduleGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions, int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions, int count,
                                        GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk) override;
    void PutGeometryJobFence(GeometryJobFence fence) override;
    void SyncAllGeometryJobs() override;
    void BeginGeometryBatch(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                            VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                            GfxPrimitiveType primitive) override;
    void AddGeometryToBatch(const Matrix4x4f& transform, const BatchVertexSource& vertices, uint32_t firstVertex,
                            uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                            uint32_t copyFlags) override;
    void EndGeometryBatch(uint32_t transformType) override;
    void AddSetPassCallStat() override;
    void ReleaseSharedMeshData(ThreadSharedObject* data) override;
    void ReleaseSharedTextureData(ThreadSharedObject* data) override;
    void ReleaseAsyncCommandHeader(ThreadSharedObject* header) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* boneData, GPUSkinPoseBuffer* pose,
                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelFlags,
                   bool flush) override;

    // Immediate mode.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;

    // Compute and procedural draws. Compute programs and constant buffers are cells the
    // client makes (ClientDeviceComputeProgram, ClientDeviceConstantBuffer); at most 16
    // constant buffers go in one call.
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
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelDesc* kernel,
                                        ComputeConstantBufferDescs* constantBuffers, ComputeProgramResources* resources,
                                        bool alreadyResolved) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ConstantBufferHandle* handles) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* handles) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* handles, uint32_t dirtyMask, size_t dataSize,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    // The groups in the worker's form: GfxComputeResourceGroupA, GfxComputeResourceGroupB
    // and GfxComputeResourceGroupsCD (ThreadedAuxiliaryRecords.h), at most 16 entries each.
    void UpdateComputeResources(int textureCount, const void* textures, int bufferCount, const void* buffers,
                                int targetCount, const void* targets) override;
    void SetComputeProgram(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                        uint32_t offset) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset) override;

    // Plug-ins, displays, asynchronous uploads and the remaining answers.
    void IssuePluginEvent(int eventID) override;
    void InsertPluginEventCallback(GfxPluginRenderEvent callback, int eventID) override;
    void SetStereoTarget(int eye) override;
    void SetRenderModeValue(int mode, float value) override;
    void PassToOptionalModule(uint32_t a, uint32_t b) override;
    bool DeviceQueryTrue() override;
    bool SetActiveDisplay(int displayIndex) override;
    void ProcessAsyncResourceUploads(int timeSliceMS, int ringSizeMB, TextureID untilTexture) override;
    void SyncAsyncResourceUpload(TextureID texture, uint64_t request, uint64_t ticket, int ringSizeMB) override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    int GetFramePresentMode() const override;
    // The figures the worker published for the previous request; then asks for new ones.
    void GetFrameStats(GfxDeviceStats& destination) const override;
    void ResetActiveSurfaceFlags() override;
    void ResetSurfaceFlags(RenderSurfaceHandle surface) override;
    void CopyStateFrom(const GfxDevice& other) override;
    void BeginDynamicVBOFrame(uint32_t frameIndex) override;
    // Waits for the worker, which points the back-buffer proxies at the new real surfaces.
    void ActivateGraphicsContext(uint64_t value) override;

    // Frames, fences, the context and statistics.
    bool IsThreadable() const override;
    void MergePendingVertexDeclarations() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { PresentFrameForDisplay(nullptr); }
    void PresentFrameForDisplay(const void* displayRecord) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void BindContextToThread() override;
    void UnbindContextFromThread() override;
    bool ReadbackImage(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackTexture(ImageView& image, int x, int y, int width, int height, int destinationX,
                         int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void UploadConstantBuffers() override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveFrameStats() override;
    void RestoreFrameStats() override;
    void SynchronizeStats() override;
    void ReloadResources() override {}
    void SignalRenderThread() override;
    void* GetNativeDevicePointer() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    uint64_t GetDeviceCacheKey() override { return m_DeviceCacheKey; }
    void SetGlobalStencilBits(uint32_t bits) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    DynamicVBO* CreateDynamicVBO() override;

private:
    void InitCommandQueues(uint32_t streamSize);
    // The six transform matrices to identity, all marked dirty.
    void ResetMirroredMatrices();
    void SelectContext(int index);
    void SetSerialize(bool serialize);
    void InstallDisplayListCallContext();
    // Submits, then waits for the worker's reply (a worker without a thread first runs
    // what was written on the calling thread).
    void SubmitAndWait();
    void RunWorkerInline();
    // The record helpers: the id, then values at their types' alignment.
    void Command(GfxCommand id) { m_Writer.BeginCommand(id); }
    template <class T> void Value(const T& value) { m_Writer.WriteValue(value); }
    // Submits in steps: a reader that keeps up then does not chase each small publish.
    void Submit() { m_Writer.PublishInSteps(); }
    // Everything written becomes visible to the worker: at every wait for it and where
    // it must see everything now.
    void SubmitAll() { m_Writer.Publish(); }
    void MarkNotReusable() { m_CurrentContext->notReusable = true; }
    // Serializing: the command with its values, true. Else the call on the real device.
    template <class Forward, class... T> bool RecordOrForward(GfxCommand id, Forward forward, const T&... values)
    {
        if (!m_Serialize) {
            if (m_RealDevice != nullptr)
                forward(*m_RealDevice);
            return false;
        }
        m_Writer.WriteCommand(id, values...);
        return true;
    }
    // A length word, then the name with its zero (an empty name for null), padded to 4.
    void WriteName(const char* name);
    // Writes the command into the main stream whatever is being recorded.
    template <class Write> void OnMainStream(Write write)
    {
        ThreadCommandStream* previous = m_CurrentStream;
        m_Writer.SetStream(m_Contexts[0].stream);
        write();
        m_Writer.SetStream(previous);
    }
    // The real device's fence for a client job index (made on first use); kNoJobFence when
    // the index has none.
    static constexpr uint64_t kNoJobFence = ~0ull;
    GeometryJobFence RealJobFence(uint32_t index);
    uint64_t TakeRealJobFence(uint32_t index);
    // Copies of the jobs for the real device: real buffers and real fences.
    void RealJobs(const GeometryJobInstruction* instructions, int count, dynamic_array<GeometryJobInstruction>& real);
    void SetUsage(RenderSurfaceHandle surface, int32_t state);
    static RenderSurface* Real(RenderSurfaceHandle surface);
    static GfxBuffer* Real(GfxBuffer* buffer);

    struct DescriptionLess
    {
        template <class T> bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
    };
    template <class Description, class Object>
    using StateCache = std::map<Description, Object, DescriptionLess,
                                LabelledStlAllocator<std::pair<const Description, Object>, kMemLabelGfxDevice>>;
    template <class Cache, class Description>
    typename Cache::mapped_type* FindOrInsertState(Cache& cache, const Description& description, bool& inserted);

    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    int32_t m_RecordingDepth = 0;
    ThreadCommandStream* m_CurrentStream = nullptr;
    DisplayListContext m_Contexts[2];
    DisplayListContext* m_CurrentContext = nullptr;
    GfxCommandWriter m_Writer;
    StateCache<GfxBlendState, ClientDeviceBlendState> m_BlendStates;
    StateCache<GfxDepthState, ClientDeviceDepthState> m_DepthStates;
    StateCache<GfxStencilState, ClientDeviceStencilState> m_StencilStates;
    StateCache<GfxRasterState, ClientDeviceRasterState> m_RasterStates;
    const DeviceStencilState* m_LastStencilState = nullptr;
    RectInt m_Viewport{};
    RectInt m_Scissor{};
    int32_t m_ScissorState = -1;
    ClientDeviceRenderSurface* m_ActiveColor[kMaxColorRenderTargets] = {};
    ClientDeviceRenderSurface* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    bool m_RandomWriteTarget = false;
    int32_t m_ContextHandOvers = 0;
    uint32_t m_LastCPUFence = 0;
    uint32_t m_DeviceCacheKey = 0;
    uint32_t m_PresentCount = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_TrackSurfaceUsage = false;
    // Set while a base operation updates the mirrored matrices: the calls it makes on the
    // client are not the caller's and are not sent.
    bool m_MirrorOnly = false;
    int m_PresentWaits = 0;
    // Not threaded: the real device's geometry-job fence of each client job index.
    dynamic_array<uint64_t> m_RealJobFences{kMemLabelGfxThread};
    double m_WriterWaitAtFrameStart = 0.0;
};

// The client's surface record of a handle (null for null).
inline ClientDeviceRenderSurface* ClientSurface(RenderSurfaceHandle surface)
{
    return static_cast<ClientDeviceRenderSurface*>(surface);
}
