#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
DisplayListCallContext s_CallContext;

const uint32_t kBuiltinFirst = 0x40000000u;
const uint32_t kBuiltinLast = 0xFFFFFFFEu;
const uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;

bool IsBuiltinName(int32_t nameID)
{
    const uint32_t id = static_cast<uint32_t>(nameID);
    return id >= kBuiltinFirst && id <= kBuiltinLast;
}

// Zero elements, identity for matrices.
void FillMissing(DisplayListPatchKind kind, uint8_t* out, uint32_t from, uint32_t count)
{
    const uint32_t size = kDisplayListPatchElementSize[kind];
    if (kind != kDisplayListPatchMatrix) {
        std::memset(out + from * size, 0, static_cast<size_t>(count - from) * size);
        return;
    }
    const Matrix4x4f identity;
    for (uint32_t i = from; i < count; ++i)
        std::memcpy(out + i * size, identity.m_Data, size);
}

void EvaluateBuiltin(DisplayListPatchKind kind, const DisplayListPatch& patch, const BuiltinShaderParamValues& builtins,
                     uint8_t* out)
{
    const uint32_t index = static_cast<uint32_t>(patch.nameID) & kBuiltinIndexMask;
    const uint32_t count = patch.count;
    // Indices past a store's end read nothing: the elements beyond it are zero or identity.
    switch (kind) {
    case kDisplayListPatchFloat:
        if (count != 0 && index < kBuiltinShaderVectorParamCount) {
            const float value = builtins.GetVectorParam(static_cast<BuiltinShaderVectorParam>(index)).x;
            std::memcpy(out, &value, sizeof(value));
        }
        break;
    case kDisplayListPatchVector: {
        const uint32_t available = index < kBuiltinShaderVectorParamCount ? kBuiltinShaderVectorParamCount - index : 0;
        const uint32_t copied = std::min(count, available);
        for (uint32_t i = 0; i < copied; ++i)
            std::memcpy(out + i * 16, &builtins.GetVectorParam(static_cast<BuiltinShaderVectorParam>(index + i)), 16);
        FillMissing(kind, out, copied, count);
        break;
    }
    case kDisplayListPatchMatrix: {
        const uint32_t available = index < kBuiltinShaderMatrixParamCount ? kBuiltinShaderMatrixParamCount - index : 0;
        const uint32_t copied = std::min(count, available);
        for (uint32_t i = 0; i < copied; ++i)
            std::memcpy(out + i * 64, builtins.GetMatrixParam(static_cast<BuiltinShaderMatrixParam>(index + i)).m_Data,
                        64);
        FillMissing(kind, out, copied, count);
        break;
    }
    case kDisplayListPatchTexture: {
        DisplayListTextureBinding binding{0, 0, 0};
        if (index < static_cast<uint32_t>(kBuiltinShaderTexEnvParamCount)) {
            binding.textureID = builtins.GetTexEnvParam(static_cast<int32_t>(index)).textureID;
            binding.dimension = patch.textureDimension;
            binding.flags = patch.textureFlags;
        }
        std::memcpy(out, &binding, sizeof(binding));
        break;
    }
    default: {
        const int32_t zero = 0;
        std::memcpy(out, &zero, sizeof(zero));
        break;
    }
    }
}

// A value of bytes at a byte offset of the sheet's buffer, when it lies inside it.
const uint8_t* SheetBytes(const ShaderPropertySheet& sheet, int64_t offset, size_t bytes)
{
    if (offset < 0 || static_cast<uint64_t>(offset) + bytes > sheet.GetValueBufferSize())
        return nullptr;
    return sheet.GetValueBuffer() + offset;
}

void EvaluateFromSheet(DisplayListPatchKind kind, const DisplayListPatch& patch, const ShaderPropertySheet* sheet,
                       uint8_t* out)
{
    const uint32_t count = kind >= kDisplayListPatchTexture ? 1 : patch.count;
    if (kind == kDisplayListPatchTexture) {
        DisplayListTextureBinding binding{0, 0, 0};
        const uint8_t* bytes =
            sheet != nullptr ? SheetBytes(*sheet, patch.sheetIndex, sizeof(ShaderTextureRecord)) : nullptr;
        if (bytes != nullptr) {
            ShaderTextureRecord record;
            std::memcpy(&record, bytes, sizeof(record));
            binding.textureID = record.textureId;
            binding.dimension = patch.textureDimension;
            binding.flags = patch.textureFlags;
        }
        std::memcpy(out, &binding, sizeof(binding));
        return;
    }
    if (kind == kDisplayListPatchInteger) {
        int32_t value = 0;
        int64_t offset = patch.sheetIndex;
        if (offset < 0 && sheet != nullptr) {
            const int32_t entry = sheet->FindEntry(kShaderPropBuffer, patch.nameID);
            offset = entry < 0 ? -1 : ShaderPropertySheet::GetValueOffset(sheet->GetDescriptorAt(entry));
        }
        if (const uint8_t* bytes = sheet != nullptr ? SheetBytes(*sheet, offset, sizeof(value)) : nullptr)
            std::memcpy(&value, bytes, sizeof(value));
        std::memcpy(out, &value, sizeof(value));
        return;
    }
    uint32_t copied = 0;
    if (sheet != nullptr) {
        const ShaderPropertyType type = static_cast<ShaderPropertyType>(kind);
        const int32_t begin = sheet->GetTypeBound(type);
        const int32_t end = sheet->GetTypeBound(type + 1);
        int32_t entry = -1;
        if (patch.sheetIndex == -1)
            entry = sheet->FindEntry(type, patch.nameID);
        else if (patch.sheetIndex >= 0 && patch.sheetIndex < end - begin)
            entry = begin + patch.sheetIndex;
        if (entry >= 0) {
            const uint32_t descriptor = sheet->GetDescriptorAt(entry);
            const int32_t arraySize = ShaderPropertySheet::GetArraySize(descriptor);
            const uint32_t available = arraySize == 0 ? 1 : static_cast<uint32_t>(arraySize);
            const uint32_t size = kDisplayListPatchElementSize[kind];
            const uint32_t wanted = std::min(count, available);
            if (const uint8_t* bytes = SheetBytes(*sheet, ShaderPropertySheet::GetValueOffset(descriptor),
                                                  static_cast<size_t>(wanted) * size)) {
                std::memcpy(out, bytes, static_cast<size_t>(wanted) * size);
                copied = wanted;
            }
        }
    }
    FillMissing(kind, out, copied, count);
}
} // namespace

void EvaluateDisplayListPatch(DisplayListPatchKind kind, const DisplayListPatch& patch,
                              const ShaderPropertySheet* sheet, const BuiltinShaderParamValues& builtins, void* out)
{
    if (IsBuiltinName(patch.nameID))
        EvaluateBuiltin(kind, patch, builtins, static_cast<uint8_t*>(out));
    else
        EvaluateFromSheet(kind, patch, sheet, static_cast<uint8_t*>(out));
}

void SetDisplayListCallContext(const DisplayListCallContext& context)
{
    s_CallContext = context;
}

const DisplayListCallContext& GetDisplayListCallContext()
{
    return s_CallContext;
}

ThreadedDisplayList::ThreadedDisplayList(const void* data, size_t size)
    : m_Data(kMemLabelDynamicArray), m_CalledLists(kMemLabelGfxDevice)
{
    m_Data.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(m_Data.data(), data, size);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

void* ThreadedDisplayList::operator new(size_t size)
{
    return LabelledMalloc(size, kMemLabelGfxDevice, 16, "", __LINE__);
}

void ThreadedDisplayList::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelGfxDevice);
}

void ThreadedDisplayList::AddPatch(DisplayListPatchKind kind, const DisplayListPatch& patch)
{
    m_Patches[kind].push_back(patch);
    if (kind <= kDisplayListPatchMatrix)
        m_ElementTotals[kind] += patch.count;
}

void ThreadedDisplayList::SetActiveStages(const uint8_t stages[6])
{
    std::memcpy(m_ActiveStages, stages, sizeof(m_ActiveStages));
}

size_t ThreadedDisplayList::GetPatchBytes(DisplayListPatchKind kind) const
{
    const size_t elements = kind <= kDisplayListPatchMatrix ? m_ElementTotals[kind] : m_Patches[kind].size();
    return elements * kDisplayListPatchElementSize[kind];
}

void ThreadedDisplayList::EvaluatePatches(DisplayListPatchKind kind, const ShaderPropertySheet* sheet,
                                          const BuiltinShaderParamValues& builtins, uint8_t* out) const
{
    const uint32_t size = kDisplayListPatchElementSize[kind];
    for (const DisplayListPatch& patch : m_Patches[kind]) {
        EvaluateDisplayListPatch(kind, patch, sheet, builtins, out);
        out += (kind <= kDisplayListPatchMatrix ? patch.count : 1u) * size;
    }
}

void ThreadedDisplayList::ApplyPatchValues(DisplayListPatchKind kind, const uint8_t* values)
{
    const uint32_t size = kDisplayListPatchElementSize[kind];
    for (const DisplayListPatch& patch : m_Patches[kind]) {
        const size_t bytes = (kind <= kDisplayListPatchMatrix ? patch.count : 1u) * static_cast<size_t>(size);
        if (patch.offset <= m_Data.size() && bytes <= m_Data.size() - patch.offset)
            std::memcpy(m_Data.data() + patch.offset, values, bytes);
        values += bytes;
    }
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* sheet)
{
    const DisplayListCallContext& context = s_CallContext;
    static const BuiltinShaderParamValues s_NoBuiltins;
    const BuiltinShaderParamValues& builtins = context.builtins != nullptr ? *context.builtins : s_NoBuiltins;
    if (context.writer != nullptr) {
        // The worker applies the values just before this call's replay, so the same list
        // may be called again right behind it with other values.
        AddRef();
        GfxCommandWriter& writer = *context.writer;
        writer.BeginCommand(kGfxCmd_CallDisplayList);
        writer.WriteValue<ThreadedDisplayList*>(this);
        for (int kind = 0; kind < kDisplayListPatchKindCount; ++kind) {
            const DisplayListPatchKind k = static_cast<DisplayListPatchKind>(kind);
            if (m_Patches[kind].empty())
                continue;
            if (void* out = writer.Reserve(GetPatchBytes(k), 4))
                EvaluatePatches(k, sheet, builtins, static_cast<uint8_t*>(out));
        }
    } else if (context.worker != nullptr) {
        dynamic_array<uint8_t> values(kMemLabelTempJobAlloc);
        for (int kind = 0; kind < kDisplayListPatchKindCount; ++kind) {
            const DisplayListPatchKind k = static_cast<DisplayListPatchKind>(kind);
            if (m_Patches[kind].empty())
                continue;
            values.resize_uninitialized(GetPatchBytes(k));
            EvaluatePatches(k, sheet, builtins, values.data());
            ApplyPatchValues(k, values.data());
        }
        context.worker->CallDisplayListDirect(this);
    }
    if (m_ShadersSet && context.activeStages != nullptr)
        std::memcpy(context.activeStages, m_ActiveStages, sizeof(m_ActiveStages));
    if (context.client != nullptr)
        context.client->SetGlobalStencilBits(m_StencilBits);
}
