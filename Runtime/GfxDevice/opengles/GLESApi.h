// The one object through which the OpenGL ES back-end calls GL: the entry points resolved
// by name, the context's translation table, and a cache of bindings and enable bits that
// skips calls which would change nothing. The cache is trusted only after ResetState.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GLESTranslateTable.h"

struct GraphicsCaps;
struct GraphicsCapsGLES;
class EAGLContext;

// Resolves one GL name; core names and fallback names are looked up differently.
typedef void* (*GLESSymbolLookup)(const char* name, bool coreName);
void* LookupGLESSymbol(const char* name, bool coreName);

// The context levels of GraphicsCapsGLES::level.
enum GLContextLevel
{
    kGLContextES20 = 1,
    kGLContextES30 = 2,
    kGLContextES31 = 3,
    kGLContextES31AEP = 4,
    kGLContextGL21 = 5,
    kGLContextGL32 = 6,
    kGLContextGL45 = 13,
};
inline bool IsGLContextDesktop(int level)
{
    return level >= kGLContextGL32;
}
inline bool IsGLContextES3(int level)
{
    return level >= kGLContextES30 && level <= kGLContextES31AEP;
}

struct VertexAttribKey
{
    uint64_t offset = 0;
    uint32_t stride = 0;
    uint32_t buffer = 0;
    uint8_t bits = 0;
    bool operator==(const VertexAttribKey& o) const
    {
        return offset == o.offset && stride == o.stride && buffer == o.buffer && bits == o.bits;
    }
};

const int kGLESMaxTextureUnits = 32;
const int kGLESMaxUniformBindings = 64;
const int kGLESMaxTransformFeedbackBindings = 4;
const int kGLESMaxStorageBindings = 24;
const int kGLESMaxAtomicCounterBindings = 8;
const int kGLESMaxVertexAttribs = 11;

class ContextManagerGLES;

class GLESApi
{
public:
    GLESApi();
    ~GLESApi();
    GLESApi(const GLESApi&) = delete;
    GLESApi& operator=(const GLESApi&) = delete;

    // Records the current context, makes this the current layer, stores the level, loads
    // the entry points, probes the capabilities, fills the translation table and probes
    // the render-texture formats. The optional override edits the capability records
    // after the probe (tests: capability sets the driver does not report).
    typedef void (*CapsOverride)(GraphicsCaps& caps);
    void Init(int requestedLevel, CapsOverride capsOverride = nullptr, GLESSymbolLookup lookup = LookupGLESSymbol);
    void Load(int level, GLESSymbolLookup lookup = LookupGLESSymbol);

    int GetLevel() const { return m_Level; }
    // The effective level found by the capability probe (it decides how extensions are read).
    void SetLevel(int level) { m_Level = level; }

    bool HasExtension(const char* name) const;
    // ES 2.0: the extension string; otherwise each name after a blank.
    std::string GetExtensionsString() const;
    const char* GetString(int index) const; // 0 vendor, 1 renderer, 2 version, 3 extensions
    int GetInteger(uint32_t pname) const;
    void Submit(int mode);
    void Enable(int capability);
    void Disable(int capability);

    void DrawArrays(int topology, int first, int count, int instances);
    // 16-bit indices. One instance without base vertex outside a tessellated program is a
    // plain glDrawElements.
    void DrawElements(int topology, uintptr_t firstIndexByte, int count, int baseVertex, int instances)
    {
        // Triangles, the usual topology, need no table.
        if (baseVertex == 0 && instances < 2 && !m_CurrentProgramHasTessellation)
            gl.glDrawElements(topology == kPrimitiveTriangles ? GL_TRIANGLES : GLESTables::GetTopology(topology), count,
                              GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(firstIndexByte));
        else
            DrawElementsVariant(topology, firstIndexByte, count, baseVertex, instances);
    }
    void DrawTransformFeedback(int topology, int count);
    void DrawArraysIndirect(int topology, uintptr_t offset);
    void Clear(uint32_t bits, const float color[4], bool alphaOnly, int stencil, float depth);

    GLESName CreateShader(int stage, const char* source);
    bool CheckShader(GLESName& shader);
    void DeleteShader(GLESName& shader);
    GLESName CreateProgram(GLESName vertex, GLESName hull, GLESName domain, GLESName geometry, GLESName fragment);
    GLESName CreateComputeProgram(GLESName shader);
    GLESName CreateProgramObject();
    void LinkProgram(GLESName program);
    bool CheckProgram(GLESName& program);
    void UseProgram(GLESName program, bool hasTessellation = false)
    {
        if (!m_CacheValid || m_CurrentProgram != program)
            SetCurrentProgram(program, hasTessellation);
    }
    void DeleteProgram(GLESName& program);
    GLESName GetCurrentProgram() const { return m_CurrentProgram; }

    // Buffers; target is a buffer-target index.
    uint32_t BindBuffer(GLESName buffer, int target);
    void UnbindBuffer(int target);
    void BindElementArrayBuffer(GLESName buffer)
    {
        if (!m_CacheValid || m_Buffers[kGLESBufferElementArray] != buffer)
            BindBuffer(buffer, kGLESBufferElementArray);
    }
    void BindUniformBuffer(int index, GLESName buffer);
    void BindTransformFeedbackBuffer(int index, GLESName buffer);
    void BindShaderStorageBuffer(int index, GLESName buffer);
    void BindAtomicCounterBuffer(int index, GLESName buffer);
    void BindDrawIndirectBuffer(GLESName buffer);
    void BindDispatchIndirectBuffer(GLESName buffer);
    GLESName CreateBuffer(int target, size_t size, const void* data, uint32_t usage);
    GLESName BufferData(GLESName buffer, int target, size_t size, const void* data, uint32_t usage);
    void BufferSubData(GLESName buffer, int target, size_t offset, size_t size, const void* data);
    void* MapBuffer(GLESName buffer, int target, size_t offset, size_t length, uint32_t access);
    void UnmapBuffer(GLESName buffer, int target);
    void FlushMappedBuffer(GLESName buffer, int target, size_t offset, size_t length);
    void CopyBufferSubData(GLESName source, GLESName destination, size_t sourceOffset, size_t destinationOffset,
                           size_t size);
    void ClearBuffer(GLESName buffer, int target);
    // Zeroes (size - offset) bytes from the start of the buffer; callers pass offset 0.
    void ClearBufferRange(GLESName buffer, int target, size_t offset, size_t size);
    void DeleteBuffer(GLESName& buffer);

    GLESName GenVertexArray();
    bool IsVertexArray(GLESName name);
    void BindVertexArray(GLESName name);
    void SetVertexAttribPointer(int index, GLESName buffer, int kind, int components, int channelFormat,
                                uint32_t stride, uint64_t offset);
    void DisableVertexAttrib(int index);
    // The attribute arrays that may be enabled: the cached set, or every one when the
    // cache is not valid.
    uint32_t GetPossiblyEnabledVertexAttribs() const { return m_CacheValid ? m_EnabledAttribs : ~0u; }
    // Changes whenever the vertex input GL has may differ from before (an attribute array
    // set, enabled or disabled, another vertex array bound, the cache reset): equal numbers
    // mean GL still has the input last set.
    uint32_t GetVertexInputGeneration() const { return m_VertexInputGeneration; }
    void SetPatchVertices(int count);
    void SetStencilState(const GLESStencilState* state, int reference);
    void SetCullMode(int mode);
    int GetCullMode() const { return m_CullMode; }
    void SetWireframe(bool on);

    // Framebuffers: index 0 draw, 1 read.
    void BindFramebuffer(int index, GLESName framebuffer);
    GLESName GetBoundFramebuffer(int index) const { return m_Framebuffers[index]; }
    GLESName GenFramebuffer();
    void DeleteFramebuffer(GLESName& framebuffer);
    uint32_t CheckFramebufferStatus(int index);
    // Deletes a framebuffer; where it is bound, the replacement is bound first.
    void DeleteFramebuffer(GLESName& framebuffer, GLESName replacement);
    // Completeness of a framebuffer; with flags bit 0 an incomplete one is reported.
    bool CheckFramebuffer(GLESName framebuffer, uint32_t flags);
    void DrawBuffers(int count, const uint32_t* attachments);
    // Source and destination rectangles are x, y, width, height; the mask index selects
    // colour, depth, stencil or colour and depth.
    void BlitFramebuffer(GLESName source, int readBufferIndex, GLESName destination, GLESName intermediate,
                         const RectInt& sourceRect, const RectInt& destinationRect, int maskIndex);
    void ResolveFramebuffer(GLESName source, int readBufferIndex, GLESName destination, int width, int height,
                            int maskIndex);

    // Textures. Dimension codes: 2 2D, 3 3D, 4 cube, 5 2D array (also the target index).
    // Every operation that binds a texture puts back the active unit's binding it found.
    void ActiveTexture(int unit);
    void BindTexture(int unit, GLESName texture, int targetIndex);
    // Binds a texture on the active unit; skipped when the unit already holds the name.
    void BindTextureToActiveUnit(GLESName texture, int targetIndex);
    GLESName GetBoundTexture(int unit) const { return m_UnitTextures[unit]; }
    int GetBoundTextureTarget(int unit) const { return m_UnitTargets[unit]; }
    int GetActiveTextureUnit() const { return m_ActiveTextureUnit; }
    GLESName GenTexture();
    GLESName CreateTexture(int dimension, int formatIndex, int mipCount, int width, int height, int depth);
    // Returns the number of levels the texture has.
    int CreateTextureStorage(GLESName texture, int dimension, int formatIndex, int mipCount, int width, int height,
                             int depth);
    void UploadTexture(GLESName texture, int dimension, int faceOrSlice, int formatIndex, int level, int width,
                       int height, int depth, int imageSize, const void* data);
    void UploadTextureSubData(GLESName texture, int dimension, int formatIndex, int level, int x, int y, int z,
                              int width, int height, int depth, int imageSize, const void* data);
    void CopyImageSubData(GLESName source, int sourceDimension, int sourceLevel, int sourceX, int sourceY, int sourceZ,
                          GLESName destination, int destinationDimension, int destinationLevel, int destinationX,
                          int destinationY, int destinationZ, int width, int height, int depth, int sliceCount,
                          int levelCount);
    void GenerateMipmaps(GLESName texture, int dimension);
    void DeleteTexture(GLESName& texture);
    // On the texture bound to the dimension's target of the active unit. compareMode 0
    // compares against the reference, 1 turns comparison off, others leave it.
    void SetTextureParams(int dimension, int filterMode, int wrapMode, int anisotropy, bool hasMipMaps, int compareMode,
                          float lodBias, int sRGBDecode);
    void SetTextureSwizzle(int dimension, int swizzleRow);
    // The texture must be bound; fails (with an error) when the size is not a multiple of
    // the format's tile.
    bool CreateSparseTexture(int dimension, int levels, int formatIndex, int width, int height, int& tileWidth,
                             int& tileHeight, int& sparseLevels);
    void TexPageCommitment(int dimension, int level, int x, int y, int z, int width, int height, int depth,
                           bool commit);
    // filterMode 0 point, 1 bilinear, 2 trilinear; wrapMode 0 repeat, 1 clamp.
    GLESName CreateSampler(int filterMode, int wrapMode, int anisotropy);
    void DeleteSampler(GLESName& sampler);
    void BindSampler(int unit, GLESName sampler);
    GLESName CreateRenderbuffer(int samples, int formatIndex, int width, int height);
    void DeleteRenderbuffer(GLESName& renderbuffer);

    // Debug labels (only with the EXT debug-label extension); typeIndex is a label type.
    void ObjectLabel(int typeIndex, GLESName name, const char* label);
    void GetObjectLabel(int typeIndex, GLESName name, int bufferSize, int* length, char* label);
    // Into the GL debug output, only where the debug-message capability is on (never on ES).
    void InsertDebugMessage(const char* message);

    // Clears the cache-valid flag, applies the GL defaults and sets the flag again.
    void ResetState(ContextManagerGLES& contexts);
    bool IsCacheValid() const { return m_CacheValid; }

    const GLESTranslateTable& Translate() const { return *m_Translate; }
    GLESTranslateTable& AccessTranslate() { return *m_Translate; }

    GLESFunctionTable gl;

private:
    bool IsCapabilityCached(int capability, bool enabled) const;
    void SetCurrentProgram(GLESName program, bool hasTessellation);
    void DrawElementsVariant(int topology, uintptr_t firstIndexByte, int count, int baseVertex, int instances);

    GLESTranslateTable* m_OwnedTranslate;
    GLESTranslateTable* m_Translate;
    int m_Level = 0;

    // Read by every draw: together in a few cache lines.
    bool m_CacheValid;
    bool m_CurrentProgramHasTessellation;
    GLESName m_CurrentProgram;
    uint32_t m_EnabledAttribs;
    uint32_t m_VertexInputGeneration = 0;
    GLESName m_Buffers[kGLESBufferTargetCount];

    GLESName m_Framebuffers[2];
    GLESName m_UniformBuffers[kGLESMaxUniformBindings];
    GLESName m_TransformFeedbackBuffers[kGLESMaxTransformFeedbackBindings];
    GLESName m_StorageBuffers[kGLESMaxStorageBindings];
    GLESName m_AtomicCounterBuffers[kGLESMaxAtomicCounterBindings];
    GLESName m_VertexArray;
    VertexAttribKey m_VertexAttribs[kGLESMaxVertexAttribs];
    GLESName m_DefaultVertexArray;
    int m_PatchVertices;
    int m_CullMode;
    const GLESStencilState* m_StencilState;
    int m_StencilReference;
    int m_Wireframe;
    // The clear depth (as bits) and stencil GL holds, each unknown after a reset until set.
    bool m_ClearDepthKnown = false;
    bool m_ClearStencilKnown = false;
    uint32_t m_ClearDepthBits = 0;
    int m_ClearStencil = 0;
    uint64_t m_EnabledCapabilities;
    int m_ActiveTextureUnit;
    GLESName m_UnitTextures[kGLESMaxTextureUnits];
    int m_UnitTargets[kGLESMaxTextureUnits];
    GLESName m_UnitSamplers[kGLESMaxTextureUnits];

    EAGLContext* m_Context;
    std::thread::id m_Thread;
};

// The levels a texture keeps: a chain of mipCount levels loses those smaller than the
// format's smallest block.
int ComputeGLESTextureLevels(int dimension, int formatIndex, int flags, int mipCount);
// Whether a sparse size is a multiple of the tile (0 and -1 tiles accept any size); reports
// the error when not.
bool CheckSparseTextureSize(int tileWidth, int tileHeight, int width, int height);

// The layer of the running OpenGL ES device (set by GLESApi::Init); read inline because
// every draw asks for it.
extern GLESApi* g_CurrentGLESApi;
inline GLESApi* GetCurrentGLESApi()
{
    return g_CurrentGLESApi;
}

// Reports every queued GL error (at most 11, then a console line), with the prefix.
void CheckGLErrors(GLESApi& api, const char* prefix, const char* file, int line);

class FramebufferGLES;
class FramebufferDeviceGLES;
struct RenderSurfaceGLES;

// One record per platform context: its render-target manager and default vertex array.
struct ContextGLES
{
    EAGLContext* context = nullptr;
    FramebufferGLES* framebuffer = nullptr;
    GLESName defaultVertexArray = 0;
};

class ContextManagerGLES
{
public:
    ~ContextManagerGLES();
    // Handle 1 stands for the master context. Always resets the layer's state; returns the
    // current context's render-target manager.
    FramebufferGLES* MakeCurrent(GLESApi& api, EAGLContext* context);
    // The device the render-target managers clear and generate mipmaps through.
    void SetFramebufferDevice(FramebufferDeviceGLES* device);
    // A surface went away: the other contexts forget it until they are current again.
    void ForgetSurfaceInOtherContexts(RenderSurfaceGLES* surface);
    ContextGLES* GetCurrent() const { return m_Current; }
    ContextGLES* GetMaster() const { return m_Master; }
    // The current context's default vertex array, made again when GL lost it.
    GLESName GetDefaultVertexArray(GLESApi& api);
    size_t GetContextCount() const { return m_Contexts.size(); }
    // Before the contexts are made again: each empties its framebuffer cache without GL
    // calls and binds its default vertex array; none is current afterwards.
    void ReleaseAll(GLESApi& api);
    // After the context's objects were lost: every context forgets its cached framebuffers
    // and vertex array; the current one makes its vertex array again, the others when they
    // are next current.
    void RebuildAll(GLESApi& api);

private:
    std::map<EAGLContext*, ContextGLES*> m_Contexts;
    ContextGLES* m_Current = nullptr;
    ContextGLES* m_Master = nullptr;
    FramebufferDeviceGLES* m_FramebufferDevice = nullptr;
};

EAGLContext* const kMasterContextHandle = reinterpret_cast<EAGLContext*>(1);
