// A recorded run of device commands that the render thread plays again, with the shader
// values its constant data was computed from refreshed at every call (its patches). The
// bytes are a command stream in the worker's format ending with kGfxCmd_DisplayListEnd;
// each patch names a property and the place of its bytes inside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

class BuiltinShaderParamValues;
class GfxCommandWriter;
class GfxDevice;
class GfxDeviceWorker;
class ShaderPropertySheet;

// A list the engine can call with the per-draw values of the moment.
class GfxDisplayList : public ThreadSharedObject
{
public:
    virtual void Call(const ShaderPropertySheet* sheet) = 0;
};

enum DisplayListPatchKind
{
    kDisplayListPatchFloat = 0,
    kDisplayListPatchVector,
    kDisplayListPatchMatrix,
    kDisplayListPatchTexture,
    kDisplayListPatchInteger,
    kDisplayListPatchKindCount
};

// Bytes one element of a kind takes in the list's data and in the stream.
const uint32_t kDisplayListPatchElementSize[kDisplayListPatchKindCount] = {4, 16, 64, 12, 4};

// Where one property's value goes. For floats, vectors and matrices sheetIndex is the
// property's place in the sheet's range of its type (-1: look the name up); for textures
// and integers it is a byte offset into the sheet's value buffer (negative: absent).
struct DisplayListPatch
{
    int32_t sheetIndex;
    int32_t nameID;  // 0x40000000-0xFFFFFFFE built-in (low 30 bits index), -1 none
    uint64_t offset; // of the patched bytes inside the list's data
    uint16_t count;
    uint16_t textureDimension;
    uint32_t textureFlags;
};
static_assert(sizeof(DisplayListPatch) == 24, "patch records are 24 bytes");

// A texture binding as patched into constant data: an 8-byte word (texture id, dimension)
// then a 4-byte word (flags).
struct DisplayListTextureBinding
{
    int32_t textureID;
    int32_t dimension;
    uint32_t flags;
};
static_assert(sizeof(DisplayListTextureBinding) == 12, "");

// Writes the patch's value (count elements of its kind) at out, from the sheet (may be
// null) or the built-in values: missing elements are zero, missing matrices identity.
void EvaluateDisplayListPatch(DisplayListPatchKind kind, const DisplayListPatch& patch,
                              const ShaderPropertySheet* sheet, const BuiltinShaderParamValues& builtins, void* out);

// What ThreadedDisplayList::Call works with; the threaded client installs it. writer is
// the client's current stream while it streams (threaded or recording), else null and the
// worker replays on the calling thread. client answers the stencil bits; activeStages, when
// set, receives the list's stage flags.
struct DisplayListCallContext
{
    GfxCommandWriter* writer = nullptr;
    GfxDeviceWorker* worker = nullptr;
    GfxDevice* client = nullptr;
    const BuiltinShaderParamValues* builtins = nullptr;
    uint8_t* activeStages = nullptr;
};
void SetDisplayListCallContext(const DisplayListCallContext& context);
const DisplayListCallContext& GetDisplayListCallContext();

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // The recorded bytes (ending with kGfxCmd_DisplayListEnd) are copied.
    ThreadedDisplayList(const void* data, size_t size);
    ~ThreadedDisplayList() override;

    // Lists live on the device's label.
    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;

    void Call(const ShaderPropertySheet* sheet) override;

    // Recording: a patch of a kind; the element totals follow.
    void AddPatch(DisplayListPatchKind kind, const DisplayListPatch& patch);
    void SetShadersSet(bool set) { m_ShadersSet = set; }
    void SetActiveStages(const uint8_t stages[6]);
    void SetStencilBits(uint32_t bits) { m_StencilBits = bits; }
    // A list called while this one was recorded: the reference its Call added is this
    // list's until it dies (the replays of that call take references of their own).
    void AddCalledList(ThreadedDisplayList* list) { m_CalledLists.push_back(list); }

    uint8_t* GetData() { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }
    const dynamic_array<DisplayListPatch>& GetPatches(DisplayListPatchKind kind) const { return m_Patches[kind]; }
    // Bytes the patch values of a kind take in the stream.
    size_t GetPatchBytes(DisplayListPatchKind kind) const;
    bool HasShadersSet() const { return m_ShadersSet; }
    const uint8_t* GetActiveStages() const { return m_ActiveStages; }
    uint32_t GetStencilBits() const { return m_StencilBits; }

    // Evaluates every patch into out (GetPatchBytes of the kind), in table order.
    void EvaluatePatches(DisplayListPatchKind kind, const ShaderPropertySheet* sheet,
                         const BuiltinShaderParamValues& builtins, uint8_t* out) const;
    // Copies a kind's values (laid out as EvaluatePatches made them) to the patches' places
    // in the data; patches whose bytes would lie outside it are skipped.
    void ApplyPatchValues(DisplayListPatchKind kind, const uint8_t* values);

private:
    dynamic_array<uint8_t> m_Data;
    dynamic_array<DisplayListPatch> m_Patches[kDisplayListPatchKindCount];
    uint32_t m_ElementTotals[3] = {0, 0, 0}; // floats, vectors, matrices
    bool m_ShadersSet = false;
    uint8_t m_ActiveStages[6] = {0, 0, 0, 0, 0, 0};
    uint32_t m_StencilBits = 0;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
