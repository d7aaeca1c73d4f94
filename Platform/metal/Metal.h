// The phone's GPU kit in a small form of our own: a device, command queues whose command
// buffers run their work and then their completion handlers on one named thread in
// commit order, render encoders that record each call (with the state bound at each
// draw) and carry out their load and store actions on the attachments' bytes, blits that
// copy bytes, textures and buffers holding real bytes, descriptors as plain records,
// libraries compiled from source text, pipeline and depth-stencil states checked as the
// kit checks them, a drawable layer, autorelease pools and counted retains. Nothing is
// rasterised.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Reference-counted root of every kit object: made with one reference, destroyed when
// the last is released.
class MTLObject
{
public:
    MTLObject();
    virtual ~MTLObject();
    MTLObject(const MTLObject&) = delete;
    MTLObject& operator=(const MTLObject&) = delete;

    void Retain();
    void Release();
    // Releases the object when the innermost autorelease pool of the thread is popped.
    void Autorelease();
    int GetRetainCount() const { return m_RetainCount.load(); }

    void SetLabel(const std::string& label) { m_Label = label; }
    const std::string& GetLabel() const { return m_Label; }

private:
    std::atomic<int> m_RetainCount;
    std::string m_Label;
};

// Objects alive right now (tests check that every reference was given back).
int MTLGetLiveObjectCount();

// Autorelease pools, one stack per thread. Popping releases what was put in since the push.
void MTLAutoreleasePoolPush();
void MTLAutoreleasePoolPop();
int MTLAutoreleasePoolDepth();

// A strong reference.
template <class T> class MTLRef
{
public:
    MTLRef() = default;
    // Takes a reference of its own.
    MTLRef(T* object) : m_Object(object)
    {
        if (m_Object != nullptr)
            m_Object->Retain();
    }
    MTLRef(const MTLRef& other) : MTLRef(other.m_Object) {}
    MTLRef& operator=(const MTLRef& other)
    {
        Reset(other.m_Object);
        return *this;
    }
    ~MTLRef() { Reset(nullptr); }
    // Adopts a reference the caller owns (a "new" result).
    static MTLRef Adopt(T* object)
    {
        MTLRef ref;
        ref.m_Object = object;
        return ref;
    }
    void Reset(T* object)
    {
        if (object != nullptr)
            object->Retain();
        if (m_Object != nullptr)
            m_Object->Release();
        m_Object = object;
    }
    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
};

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
};

// Bytes of one pixel (0 for block-compressed formats and unknown ones).
int MTLPixelFormatBytesPerPixel(uint32_t format);
bool MTLPixelFormatIsCompressed(uint32_t format);
// Bytes of one image of the format at the size (compressed formats by whole blocks).
size_t MTLPixelFormatImageBytes(uint32_t format, int width, int height);

enum MTLTextureType : uint32_t
{
    MTLTextureType1D = 0,
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7,
};

enum MTLLoadAction : uint32_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
};

struct MTLOrigin
{
    int x = 0, y = 0, z = 0;
};
struct MTLSize
{
    int width = 0, height = 0, depth = 1;
};
struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};
inline MTLRegion MTLRegionMake2D(int x, int y, int width, int height)
{
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}
struct MTLViewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct MTLScissorRect
{
    int x = 0, y = 0, width = 0, height = 0;
};
struct MTLClearColor
{
    double red = 0, green = 0, blue = 0, alpha = 0;
};

// The class handles the bundle answers by name.
struct MTLClass
{
    const char* name;
};

// The kit's bundle: knows the kit's descriptor and state classes by name.
class MTLBundle : public MTLObject
{
public:
    // Null for a name the kit does not have.
    const MTLClass* ClassNamed(const char* name) const;
};
// The process's one bundle of the kit (never released).
MTLBundle* MTLGetFrameworkBundle();

class MTLTextureDescriptor : public MTLObject
{
public:
    uint32_t textureType = MTLTextureType2D;
    uint32_t pixelFormat = MTLPixelFormatRGBA8Unorm;
    int width = 1, height = 1, depth = 1;
    int mipmapLevelCount = 1;
    int sampleCount = 1;
    int arrayLength = 1;
    uint32_t usage = 1;
    MTLTextureDescriptor* Copy() const;
};

class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);

    uint32_t GetTextureType() const { return m_Descriptor.textureType; }
    uint32_t GetPixelFormat() const { return m_Descriptor.pixelFormat; }
    int GetWidth() const { return m_Descriptor.width; }
    int GetHeight() const { return m_Descriptor.height; }
    int GetDepth() const { return m_Descriptor.depth; }
    int GetMipmapLevelCount() const { return m_Descriptor.mipmapLevelCount; }
    int GetSampleCount() const { return m_Descriptor.sampleCount; }
    int GetArrayLength() const { return m_Descriptor.arrayLength; }
    // Slices: array length, times 6 for cube maps.
    int GetSliceCount() const;
    int GetLevelWidth(int level) const;
    int GetLevelHeight(int level) const;
    int GetLevelDepth(int level) const;

    // Writes rows of bytesPerRow (images of bytesPerImage for 3D) into the region; for a
    // block-compressed format (bytesPerRow 0) the region covers whole blocks. Writes
    // outside the texture are refused.
    bool ReplaceRegion(const MTLRegion& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                       size_t bytesPerImage);
    bool ReplaceRegion(const MTLRegion& region, int level, const void* bytes, size_t bytesPerRow)
    {
        return ReplaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    bool GetBytes(void* destination, size_t bytesPerRow, const MTLRegion& region, int level, int slice = 0) const;

    // Fills one image (a 3D texture's depth plane) with the pixel's bytes.
    void FillImage(int level, int slice, int plane, const uint8_t* pixel, int pixelBytes);
    // Copies a region into another texture of the same pixel size.
    bool CopyRegionTo(int sourceSlice, int sourceLevel, const MTLOrigin& sourceOrigin, const MTLSize& size,
                      MTLTexture& destination, int destinationSlice, int destinationLevel,
                      const MTLOrigin& destinationOrigin) const;
    // Copies the whole image (a multisample resolve: samples are not kept here).
    bool CopyImageTo(int level, int slice, int plane, MTLTexture& destination, int destinationLevel,
                     int destinationSlice, int destinationPlane) const;

private:
    std::vector<uint8_t>* Image(int level, int slice);
    const std::vector<uint8_t>* Image(int level, int slice) const;

    MTLTextureDescriptor m_Descriptor;
    mutable std::mutex m_Mutex;
    // One byte block per (slice, level); a 3D level holds its depth planes in order.
    std::vector<std::vector<uint8_t>> m_Images;
};

class MTLBuffer : public MTLObject
{
public:
    explicit MTLBuffer(size_t length) : m_Bytes(length) {}
    void* GetContents() { return m_Bytes.data(); }
    size_t GetLength() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

class MTLSamplerDescriptor : public MTLObject
{
public:
    uint32_t minFilter = 0, magFilter = 0, mipFilter = 0;
    int maxAnisotropy = 1;
    uint32_t sAddressMode = 0, tAddressMode = 0, rAddressMode = 0;
};

class MTLSamplerState : public MTLObject
{
public:
    explicit MTLSamplerState(const MTLSamplerDescriptor& descriptor);
    uint32_t minFilter, magFilter, mipFilter;
    int maxAnisotropy;
    uint32_t sAddressMode, tAddressMode, rAddressMode;
};

class MTLRenderPassAttachmentDescriptor : public MTLObject
{
public:
    MTLRef<MTLTexture> texture;
    int level = 0, slice = 0, depthPlane = 0;
    uint32_t loadAction = MTLLoadActionDontCare;
    uint32_t storeAction = MTLStoreActionDontCare;
    MTLRef<MTLTexture> resolveTexture;
    int resolveLevel = 0, resolveSlice = 0, resolveDepthPlane = 0;
};
class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    MTLClearColor clearColor;
};
class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    double clearDepth = 1.0;
};
class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    uint32_t clearStencil = 0;
};

const int kMTLMaxColorAttachments = 8;

class MTLRenderPassDescriptor : public MTLObject
{
public:
    MTLRef<MTLRenderPassColorAttachmentDescriptor> colorAttachments[kMTLMaxColorAttachments];
    MTLRef<MTLRenderPassDepthAttachmentDescriptor> depthAttachment;
    MTLRef<MTLRenderPassStencilAttachmentDescriptor> stencilAttachment;
};

// A compiled function of a library.
class MTLFunction : public MTLObject
{
public:
    MTLFunction(std::string name, int stage) : m_Name(std::move(name)), m_Stage(stage) {}
    const std::string& GetName() const { return m_Name; }
    // 1 vertex, 2 fragment.
    int GetFunctionType() const { return m_Stage; }

private:
    std::string m_Name;
    int m_Stage;
};

// What a failed (or warned) kit call reports: its description and failure reason, each
// possibly absent.
struct MTLError
{
    bool hasDescription = false;
    std::string localizedDescription;
    bool hasFailureReason = false;
    std::string localizedFailureReason;
};

class MTLCompileOptions : public MTLObject
{
public:
    bool fastMathEnabled = true;
};

class MTLLibrary : public MTLObject
{
public:
    // The function declared under the name (a new reference), or null.
    MTLFunction* NewFunctionWithName(const std::string& name) const;
    std::vector<std::string> GetFunctionNames() const;

private:
    friend class MTLDevice;
    std::map<std::string, int> m_Functions;
};

// Vertex formats (the kit's numbering) used here.
enum MTLVertexFormat : uint32_t
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1,
    MTLVertexFormatUChar3 = 2,
    MTLVertexFormatUChar4 = 3,
    MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatHalf2 = 25,
    MTLVertexFormatHalf3 = 26,
    MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28,
    MTLVertexFormatFloat2 = 29,
    MTLVertexFormatFloat3 = 30,
    MTLVertexFormatFloat4 = 31,
};

const int kMTLMaxVertexAttributes = 31;
const int kMTLMaxBufferArguments = 31;

class MTLVertexAttributeDescriptor : public MTLObject
{
public:
    uint32_t format = MTLVertexFormatInvalid;
    size_t offset = 0;
    int bufferIndex = 0;
};

class MTLVertexBufferLayoutDescriptor : public MTLObject
{
public:
    int stride = 0;
    uint32_t stepFunction = 1; // 0 constant, 1 per vertex
    int stepRate = 1;
};

class MTLVertexDescriptor : public MTLObject
{
public:
    MTLRef<MTLVertexAttributeDescriptor> attributes[kMTLMaxVertexAttributes];
    MTLRef<MTLVertexBufferLayoutDescriptor> layouts[kMTLMaxBufferArguments];
};

class MTLRenderPipelineColorAttachmentDescriptor : public MTLObject
{
public:
    uint32_t pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    uint32_t sourceRGBBlendFactor = 1, destinationRGBBlendFactor = 0, rgbBlendOperation = 0;
    uint32_t sourceAlphaBlendFactor = 1, destinationAlphaBlendFactor = 0, alphaBlendOperation = 0;
    uint32_t writeMask = 15;
};

class MTLRenderPipelineDescriptor : public MTLObject
{
public:
    MTLRef<MTLFunction> vertexFunction;
    MTLRef<MTLFunction> fragmentFunction;
    MTLRef<MTLVertexDescriptor> vertexDescriptor;
    MTLRef<MTLRenderPipelineColorAttachmentDescriptor> colorAttachments[kMTLMaxColorAttachments];
    uint32_t depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint32_t stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    int sampleCount = 1;
    bool alphaToCoverageEnabled = false;
};

// A made pipeline keeps what it was made from (tests read it).
class MTLRenderPipelineState : public MTLObject
{
public:
    struct ColorAttachment
    {
        uint32_t pixelFormat = 0;
        bool blendingEnabled = false;
        uint32_t sourceRGBBlendFactor = 1, destinationRGBBlendFactor = 0, rgbBlendOperation = 0;
        uint32_t sourceAlphaBlendFactor = 1, destinationAlphaBlendFactor = 0, alphaBlendOperation = 0;
        uint32_t writeMask = 15;
    };
    struct Attribute
    {
        bool present = false;
        uint32_t format = 0;
        size_t offset = 0;
        int bufferIndex = 0;
    };
    struct Layout
    {
        bool present = false;
        int stride = 0;
        uint32_t stepFunction = 1;
        int stepRate = 1;
    };
    std::string vertexFunctionName, fragmentFunctionName;
    ColorAttachment colorAttachments[kMTLMaxColorAttachments];
    Attribute attributes[kMTLMaxVertexAttributes];
    Layout layouts[kMTLMaxBufferArguments];
    uint32_t depthAttachmentPixelFormat = 0, stencilAttachmentPixelFormat = 0;
    int sampleCount = 1;
    bool alphaToCoverageEnabled = false;
};

class MTLStencilDescriptor : public MTLObject
{
public:
    uint32_t stencilCompareFunction = 7; // always
    uint32_t stencilFailureOperation = 0, depthFailureOperation = 0, depthStencilPassOperation = 0;
    uint32_t readMask = 0xFF, writeMask = 0xFF;
};

class MTLDepthStencilDescriptor : public MTLObject
{
public:
    uint32_t depthCompareFunction = 7;
    bool depthWriteEnabled = false;
    MTLRef<MTLStencilDescriptor> frontFaceStencil;
    MTLRef<MTLStencilDescriptor> backFaceStencil;
};

class MTLDepthStencilState : public MTLObject
{
public:
    struct Stencil
    {
        bool present = false;
        uint32_t compareFunction = 7, failureOperation = 0, depthFailureOperation = 0, passOperation = 0;
        uint32_t readMask = 0xFF, writeMask = 0xFF;
    };
    uint32_t depthCompareFunction = 7;
    bool depthWriteEnabled = false;
    Stencil front, back;
};

class MTLCommandBuffer;

// State bound on a render encoder, as a draw sees it.
struct MTLRenderState
{
    MTLViewport viewport;
    MTLScissorRect scissor;
    const MTLObject* pipelineState = nullptr;
    const MTLObject* depthStencilState = nullptr;
    uint32_t stencilReference = 0;
    uint32_t cullMode = 0;
    uint32_t frontFacing = 0;
    const MTLTexture* vertexTextures[32] = {};
    const MTLTexture* fragmentTextures[32] = {};
    const MTLSamplerState* vertexSamplers[32] = {};
    const MTLSamplerState* fragmentSamplers[32] = {};
    const MTLBuffer* vertexBuffers[31] = {};
    size_t vertexBufferOffsets[31] = {};
    const MTLBuffer* fragmentBuffers[31] = {};
    size_t fragmentBufferOffsets[31] = {};
    float depthBias = 0, slopeScale = 0, clamp = 0;
    uint32_t fillMode = 0;
};

struct MTLRecordedCall
{
    std::string selector;
    std::vector<double> arguments;
};

struct MTLRecordedDraw
{
    std::string selector;
    uint32_t primitiveType;
    int vertexStart, vertexCount, instanceCount;
    MTLRenderState state;
    // Indexed draws: the index count and type (0 16-bit, 1 32-bit), buffer and byte offset.
    int indexCount = 0;
    uint32_t indexType = 0;
    const MTLBuffer* indexBuffer = nullptr;
    size_t indexBufferOffset = 0;
};

enum MTLIndexType : uint32_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

class MTLRenderCommandEncoder : public MTLObject
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer& commandBuffer, const MTLRenderPassDescriptor& descriptor);

    void SetViewport(const MTLViewport& viewport);
    void SetScissorRect(const MTLScissorRect& rect);
    void SetRenderPipelineState(const MTLObject* state);
    void SetDepthStencilState(const MTLObject* state);
    void SetStencilReferenceValue(uint32_t value);
    void SetCullMode(uint32_t mode);
    void SetFrontFacingWinding(uint32_t winding);
    void SetVertexTexture(const MTLTexture* texture, int index);
    void SetFragmentTexture(const MTLTexture* texture, int index);
    void SetVertexSamplerState(const MTLSamplerState* sampler, int index);
    void SetFragmentSamplerState(const MTLSamplerState* sampler, int index);
    void SetVertexBuffer(const MTLBuffer* buffer, size_t offset, int index);
    void SetFragmentBuffer(const MTLBuffer* buffer, size_t offset, int index);
    void SetDepthBias(float depthBias, float slopeScale, float clamp);
    void SetTriangleFillMode(uint32_t mode);
    void DrawPrimitives(uint32_t primitiveType, int vertexStart, int vertexCount, int instanceCount = 1);
    void DrawIndexedPrimitives(uint32_t primitiveType, int indexCount, uint32_t indexType, const MTLBuffer* indexBuffer,
                               size_t indexBufferOffset);
    void EndEncoding();

    // What tests read back.
    const MTLRenderPassDescriptor& GetDescriptor() const { return *m_Descriptor.Get(); }
    const std::vector<MTLRecordedCall>& GetCalls() const { return m_Calls; }
    const std::vector<MTLRecordedDraw>& GetDraws() const { return m_Draws; }
    const MTLRenderState& GetState() const { return m_State; }
    bool HasEnded() const { return m_Ended; }

private:
    void Record(const char* selector, std::vector<double> arguments = {});

    MTLCommandBuffer& m_CommandBuffer;
    MTLRef<MTLRenderPassDescriptor> m_Descriptor;
    MTLRenderState m_State;
    std::vector<MTLRecordedCall> m_Calls;
    std::vector<MTLRecordedDraw> m_Draws;
    bool m_Ended = false;
};

class MTLBlitCommandEncoder : public MTLObject
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer& commandBuffer) : m_CommandBuffer(commandBuffer) {}

    void CopyFromTexture(MTLTexture* source, int sourceSlice, int sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, MTLTexture* destination, int destinationSlice, int destinationLevel,
                         MTLOrigin destinationOrigin);
    void GenerateMipmapsForTexture(MTLTexture* texture);
    void EndEncoding();
    const std::vector<MTLRecordedCall>& GetCalls() const { return m_Calls; }

private:
    MTLCommandBuffer& m_CommandBuffer;
    std::vector<MTLRecordedCall> m_Calls;
    bool m_Ended = false;
};

class CAMetalDrawable;
class MTLCommandQueue;

enum MTLCommandBufferStatus : uint32_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusEnqueued = 1,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusScheduled = 3,
    MTLCommandBufferStatusCompleted = 4,
};

class MTLCommandBuffer : public MTLObject
{
public:
    explicit MTLCommandBuffer(MTLCommandQueue& queue);
    ~MTLCommandBuffer() override;

    // New encoders (autoreleased, as the kit returns them).
    MTLRenderCommandEncoder* RenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* BlitCommandEncoder();
    void PresentDrawable(CAMetalDrawable* drawable);
    void AddCompletedHandler(std::function<void(MTLCommandBuffer*)> handler);
    void Enqueue();
    void Commit();
    void WaitUntilCompleted();
    uint32_t GetStatus() const { return m_Status.load(); }

    // Encoders made on this buffer, in order (tests).
    int GetRenderEncoderCount() const { return static_cast<int>(m_RenderEncoders.size()); }
    MTLRenderCommandEncoder* GetRenderEncoder(int index) const { return m_RenderEncoders[index].Get(); }
    int GetBlitEncoderCount() const { return static_cast<int>(m_BlitEncoders.size()); }
    MTLBlitCommandEncoder* GetBlitEncoder(int index) const { return m_BlitEncoders[index].Get(); }
    int GetPresentedDrawableCount() const { return m_PresentedDrawables; }

private:
    friend class MTLRenderCommandEncoder;
    friend class MTLBlitCommandEncoder;
    friend class MTLCommandQueue;
    void AddWork(std::function<void()> work);
    void Run();

    MTLCommandQueue& m_Queue;
    std::vector<std::function<void()>> m_Work;
    std::vector<std::function<void(MTLCommandBuffer*)>> m_Handlers;
    std::vector<MTLRef<MTLRenderCommandEncoder>> m_RenderEncoders;
    std::vector<MTLRef<MTLBlitCommandEncoder>> m_BlitEncoders;
    int m_PresentedDrawables = 0;
    std::atomic<uint32_t> m_Status{MTLCommandBufferStatusNotEnqueued};
    std::mutex m_Mutex;
    std::condition_variable m_Completed;
};

// Runs committed command buffers on its thread "VorlaMetalQueue", one after another. Its
// destruction runs what was committed first; it must outlive its buffers' commits.
class MTLCommandQueue : public MTLObject
{
public:
    MTLCommandQueue();
    ~MTLCommandQueue() override;

    // A new command buffer (autoreleased).
    MTLCommandBuffer* CommandBuffer();
    // While held, committed buffers wait (tests see work before it runs).
    void SetHeld(bool held);
    // Waits until every committed buffer has completed.
    void WaitUntilIdle();
    int GetCommittedCount() const { return m_CommittedCount.load(); }
    // The most recently committed buffer (a strong reference; null before the first).
    MTLRef<MTLCommandBuffer> GetLastCommitted() const;

private:
    friend class MTLCommandBuffer;
    void Submit(MTLCommandBuffer* buffer);
    void ThreadMain();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<MTLCommandBuffer*> m_Pending;
    MTLRef<MTLCommandBuffer> m_LastCommitted;
    bool m_Held = false;
    bool m_Running = false;
    bool m_Quit = false;
    std::atomic<int> m_CommittedCount{0};
    std::thread m_Thread;
};

class MTLDevice : public MTLObject
{
public:
    explicit MTLDevice(std::string name = "Vorla Metal Stand-in") : m_Name(std::move(name)) {}

    const std::string& GetName() const { return m_Name; }
    bool SupportsFeatureSet(int featureSet) const;
    // Whether the device answers supportsTextureSampleCount: at all.
    bool RespondsToSupportsTextureSampleCount() const { return m_RespondsToSampleCount; }
    bool SupportsTextureSampleCount(int count) const;

    // Test settings.
    void SetSupportsFeatureSet(int featureSet, bool supported);
    void SetSampleCountAnswers(bool responds, uint32_t supportedMask);
    void SetTextureCreationFails(bool fails) { m_TextureCreationFails = fails; }
    // Every source then fails to compile ("Compilation failed").
    void SetLibraryCompilationFails(bool fails) { m_LibraryCompilationFails = fails; }

    // "new" results: the caller owns one reference; null on failure.
    MTLCommandQueue* NewCommandQueue();
    MTLTexture* NewTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    // Null above 256 MB.
    MTLBuffer* NewBufferWithLength(size_t length);
    MTLBuffer* NewBufferWithBytes(const void* bytes, size_t length);
    MTLSamplerState* NewSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor);
    // Source text: "vertex"/"fragment" functions are found by name; "#error" fails with
    // the line's text in the error, "#warning" succeeds with it (and an error record). A
    // null source fails with an error that has no description.
    MTLLibrary* NewLibraryWithSource(const char* source, const MTLCompileOptions* options, MTLError* error);
    // Refuses a descriptor without a vertex function, or with a vertex attribute of
    // format 0 or one whose buffer has no layout.
    MTLRenderPipelineState* NewRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor,
                                                                 MTLError* error);
    MTLDepthStencilState* NewDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor);
    // Counts of what was made (tests).
    int GetPipelineStatesMade() const { return m_PipelineStatesMade; }
    int GetLibrariesMade() const { return m_LibrariesMade; }

private:
    std::string m_Name;
    uint64_t m_FeatureSets = 0;
    bool m_RespondsToSampleCount = true;
    uint32_t m_SampleCountMask = (1u << 1) | (1u << 4);
    bool m_TextureCreationFails = false;
    bool m_LibraryCompilationFails = false;
    std::atomic<int> m_PipelineStatesMade{0};
    std::atomic<int> m_LibrariesMade{0};
};

const size_t kMTLMaxBufferLength = 256u * 1024u * 1024u;

class CAMetalLayer;

// Holds its layer, as the kit's drawable does: a present still queued when the layer's
// owner lets go (a screen detached mid-frame) reaches a live layer.
class CAMetalDrawable : public MTLObject
{
public:
    CAMetalDrawable(CAMetalLayer& layer, MTLTexture* texture);
    ~CAMetalDrawable() override;
    MTLTexture* GetTexture() const { return m_Texture.Get(); }
    CAMetalLayer& GetLayer() const;

private:
    MTLRef<CAMetalLayer> m_Layer;
    MTLRef<MTLTexture> m_Texture;
};

// The drawable layer: each drawable's texture is a fresh BGRA image of the drawable size.
class CAMetalLayer : public MTLObject
{
public:
    MTLRef<MTLDevice> device;
    uint32_t pixelFormat = MTLPixelFormatBGRA8Unorm;
    int drawableWidth = 0, drawableHeight = 0;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    bool framebufferOnly = true;
    double backgroundColor[4] = {0, 0, 0, 0};

    // Autoreleased; null without a device or size.
    CAMetalDrawable* NextDrawable();
    int GetPresentedCount() const { return m_Presented.load(); }
    // The texture of the last presented drawable.
    MTLRef<MTLTexture> GetLastPresentedTexture() const;

private:
    friend class MTLCommandBuffer;
    void DidPresent(MTLTexture* texture);
    std::atomic<int> m_Presented{0};
    mutable std::mutex m_Mutex;
    MTLRef<MTLTexture> m_LastPresented;
};

// The system's device (a new reference; the stand-in always makes one).
MTLDevice* MTLCreateSystemDefaultDevice();
