#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

namespace {
bool IsPlainProperty(int32_t id)
{
    return id >= 0 && id <= 0x3FFFFFFF;
}

void NoteUsed(dynamic_array<int32_t>* usedIds, int32_t id)
{
    if (usedIds != nullptr && IsPlainProperty(id))
        usedIds->push_back(id);
}

int32_t ResolveName(const char* name)
{
    FastPropertyName property;
    property.InitTransient(name);
    return property.GetIndex();
}

// Floats (one column), then vectors, then matrices; by rows, then columns.
bool ValueLess(const GpuValueParameter& a, const GpuValueParameter& b)
{
    if (a.rows != b.rows)
        return a.rows < b.rows;
    if (a.columns != b.columns)
        return a.columns < b.columns;
    return (a.flags & kGpuValueMatrix) < (b.flags & kGpuValueMatrix);
}

void CountGroups(GpuValueParameterArray& values, int32_t& floats, int32_t& vectors, int32_t& matrices, size_t& size)
{
    std::stable_sort(values.begin(), values.end(), ValueLess);
    floats = vectors = matrices = 0;
    for (const GpuValueParameter& value : values) {
        const size_t elements = value.arraySize > 0 ? static_cast<size_t>(value.arraySize) : 1;
        size_t elementSize;
        if (value.flags & kGpuValueMatrix) {
            ++matrices;
            elementSize = 64;
        } else if (value.columns == 1) {
            ++floats;
            elementSize = 4;
        } else {
            ++vectors;
            elementSize = 16;
        }
        size += 4 + elements * elementSize;
    }
    size += 4;
}

void Append(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + size);
    if (data != nullptr)
        std::memcpy(out.data() + at, data, size);
    else
        std::memset(out.data() + at, 0, size);
}

void AppendWord(dynamic_array<uint8_t>& out, uint32_t word)
{
    Append(out, &word, 4);
}

const ShaderPropertyType kSheetTypes[kGpuValueKindCount] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix,
                                                            kShaderPropTexture, kShaderPropBuffer};
const size_t kElementBytes[kGpuValueKindCount] = {4, 16, 64, 4, 4};

// Values from the material's sheet, then the global sheet.
class SheetSource : public GpuProgramParameters::ValueSource
{
public:
    SheetSource(const ShaderPropertySheet* material, const ShaderPropertySheet* global) : m_Sheets{material, global} {}
    const void* Find(GpuValueKind kind, int32_t id, int32_t& count) const override
    {
        for (const ShaderPropertySheet* sheet : m_Sheets) {
            if (sheet == nullptr)
                continue;
            const int32_t entry = sheet->FindEntry(kSheetTypes[kind], id);
            if (entry < 0)
                continue;
            const uint32_t descriptor = sheet->GetDescriptorAt(entry);
            count = std::max(1, ShaderPropertySheet::GetArraySize(descriptor));
            return sheet->GetValuesAt(ShaderPropertySheet::GetValueOffset(descriptor));
        }
        return nullptr;
    }

private:
    const ShaderPropertySheet* m_Sheets[2];
};

// Values from a pass's pre-baked block; its descriptors are checked against its data.
class BakedSource : public GpuProgramParameters::ValueSource
{
public:
    explicit BakedSource(const GpuBakedValues& baked) : m_Baked(baked) {}
    const void* Find(GpuValueKind kind, int32_t id, int32_t& count) const override
    {
        const GpuBakedValues::Names& names = m_Baked.kinds[kind];
        if (names.ids == nullptr || names.descriptors == nullptr || m_Baked.values == nullptr)
            return nullptr;
        for (int32_t i = 0; i < names.count; ++i) {
            if (names.ids[i] != id)
                continue;
            const uint32_t descriptor = names.descriptors[i];
            const size_t offset = descriptor & 0xFFFFFu;
            const int32_t elements = std::max(1, static_cast<int32_t>((descriptor >> 20) & 0x3FFu));
            if (offset % 4 != 0 || offset + static_cast<size_t>(elements) * kElementBytes[kind] > m_Baked.valuesSize)
                return nullptr;
            count = elements;
            return m_Baked.values + offset;
        }
        return nullptr;
    }

private:
    const GpuBakedValues& m_Baked;
};

// The values of a property: its own, else the device's built-in ones; pointer and element
// count, or null.
const float* FindValues(int kind, int32_t id, const GpuProgramParameters::ValueSource& source,
                        const BuiltinShaderParamValues* builtins, int32_t& count)
{
    if (const void* found = source.Find(static_cast<GpuValueKind>(kind), id, count))
        return static_cast<const float*>(found);
    if (builtins == nullptr || id == -1 || IsPlainProperty(id))
        return nullptr;
    const int32_t index = id & 0x3FFFFFFF;
    if (kind == 1 && index < kBuiltinShaderVectorParamCount) {
        count = std::min(GetBuiltinVectorParamArraySize(index), kBuiltinShaderVectorParamCount - index);
        return &builtins->GetVectorParam(static_cast<BuiltinShaderVectorParam>(index)).x;
    }
    if (kind == 2 && index < kBuiltinShaderMatrixParamCount) {
        count = std::min(GetBuiltinMatrixParamArraySize(index), kBuiltinShaderMatrixParamCount - index);
        return builtins->GetMatrixParam(static_cast<BuiltinShaderMatrixParam>(index)).m_Data;
    }
    return nullptr;
}

void NoteUse(GpuValueUsage* usage, int kind, int32_t location, int32_t id, const void* data, int32_t count)
{
    if (usage != nullptr && data != nullptr)
        usage->lists[kind].push_back(GpuValueUse{location, id, data, count});
}

// With foundOnly, values neither source nor built-ins hold get no record (left as they are).
void PackValues(const GpuValueParameterArray& values, const GpuProgramParameters::ValueSource& source,
                const BuiltinShaderParamValues* builtins, dynamic_array<uint8_t>& out, GpuValueUsage* usage,
                bool inConstantBuffer, bool foundOnly)
{
    for (size_t position = 0; position < values.size(); ++position) {
        const GpuValueParameter& value = values[position];
        const int kind = (value.flags & kGpuValueMatrix) ? 2 : (value.columns == 1 ? 0 : 1);
        const size_t elementSize = kElementBytes[kind];
        const int32_t elements = std::max(1, value.arraySize);
        int32_t available = 0;
        const float* found = FindValues(kind, value.nameID, source, builtins, available);
        if (found == nullptr && foundOnly)
            continue;
        NoteUse(usage, kind, inConstantBuffer ? -1 : value.index, value.nameID, found, available);
        AppendWord(out, (static_cast<uint32_t>(elements) << 16) | static_cast<uint32_t>(position & 0xFFFF));
        const int32_t copied = found != nullptr ? std::min(available, elements) : 0;
        Append(out, found, static_cast<size_t>(copied) * elementSize);
        Append(out, nullptr, static_cast<size_t>(elements - copied) * elementSize);
    }
    AppendWord(out, kGpuValuesEnd);
}
} // namespace

GpuProgramParameters::GpuProgramParameters() = default;
GpuProgramParameters::~GpuProgramParameters() = default;

GpuValueParameterArray& GpuProgramParameters::ValuesFor(int constantBuffer)
{
    if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < m_ConstantBuffers.size())
        return m_ConstantBuffers[static_cast<size_t>(constantBuffer)].values;
    return m_Values;
}

void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int columns, int32_t arraySize, int32_t type,
                                          int constantBuffer, dynamic_array<int32_t>* usedIds)
{
    const int32_t id = ResolveName(name);
    ValuesFor(constantBuffer)
        .push_back(GpuValueParameter{id, index, arraySize, type, 1, static_cast<uint8_t>(columns), 0});
    NoteUsed(usedIds, id);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int rows, int columns, int32_t arraySize,
                                          int32_t type, int constantBuffer, uint8_t flags,
                                          dynamic_array<int32_t>* usedIds)
{
    int32_t slot = -1;
    if (FindBuiltinInstanceMatrixParam(name, &slot) && slot >= 0 && slot < kGpuBuiltinMatrixSlotCount) {
        GpuBuiltinMatrixSlot& builtin = m_BuiltinMatrices[slot];
        builtin.location = index;
        builtin.rows = static_cast<int16_t>(rows);
        builtin.columns = static_cast<int16_t>(columns);
        builtin.arraySize = arraySize;
        builtin.flags = flags;
        return;
    }
    const int32_t id = ResolveName(name);
    ValuesFor(constantBuffer)
        .push_back(GpuValueParameter{id, index, arraySize, type, static_cast<uint8_t>(rows),
                                     static_cast<uint8_t>(columns), static_cast<uint8_t>(flags | kGpuValueMatrix)});
    NoteUsed(usedIds, id);
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                                           dynamic_array<int32_t>* usedIds)
{
    const int32_t id = ResolveName(name);
    m_Textures.push_back(GpuTextureParameter{id, index, samplerIndex, dimension});
    NoteUsed(usedIds, id);
}

void GpuProgramParameters::AddBufferParam(const char* name, int32_t index, int32_t counterIndex, int32_t counterOffset,
                                          dynamic_array<int32_t>* usedIds)
{
    const int32_t id = ResolveName(name);
    m_Buffers.push_back(GpuBufferParameter{id, index, counterIndex, counterOffset});
    NoteUsed(usedIds, id);
}

void GpuProgramParameters::AddImageParam(const char* name, int32_t unit, int32_t dimension,
                                         dynamic_array<int32_t>* usedIds)
{
    const int32_t id = ResolveName(name);
    m_Images.push_back(GpuTextureParameter{id, unit, -1, dimension});
    NoteUsed(usedIds, id);
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex)
{
    GpuConstantBuffer& buffer = m_ConstantBuffers.emplace_back();
    buffer.nameID = ResolveName(name);
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    return static_cast<int>(m_ConstantBuffers.size() - 1);
}

void GpuProgramParameters::ComputeValuesSize()
{
    size_t size = 0;
    CountGroups(m_Values, m_FloatCount, m_VectorCount, m_MatrixCount, size);
    for (GpuConstantBuffer& buffer : m_ConstantBuffers)
        CountGroups(buffer.values, buffer.floatCount, buffer.vectorCount, buffer.matrixCount, size);
    m_ValuesSize = size + 12 * m_Textures.size() + 20 * m_Buffers.size() + 8;
}

void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                         const BuiltinShaderParamValues* builtins, dynamic_array<uint8_t>& out,
                                         GpuValueUsage* usage) const
{
    PrepareValuesFrom(SheetSource(material, global), builtins, out, usage, false);
}

void GpuProgramParameters::PrepareFoundValues(const ShaderPropertySheet& sheet,
                                              const BuiltinShaderParamValues* builtins,
                                              dynamic_array<uint8_t>& out) const
{
    PrepareValuesFrom(SheetSource(&sheet, nullptr), builtins, out, nullptr, true);
}

void GpuProgramParameters::PrepareValues(const GpuBakedValues& baked, const BuiltinShaderParamValues* builtins,
                                         dynamic_array<uint8_t>& out, GpuValueUsage* usage) const
{
    PrepareValuesFrom(BakedSource(baked), builtins, out, usage, false);
}

void GpuProgramParameters::PrepareValuesFrom(const ValueSource& source, const BuiltinShaderParamValues* builtins,
                                             dynamic_array<uint8_t>& out, GpuValueUsage* usage, bool foundOnly) const
{
    PackValues(m_Values, source, builtins, out, usage, false, foundOnly);
    for (const GpuConstantBuffer& buffer : m_ConstantBuffers) {
        if (buffer.boundExternally)
            AppendWord(out, kGpuValuesEnd);
        else
            PackValues(buffer.values, source, builtins, out, usage, true, foundOnly);
    }

    const size_t countAt = out.size();
    AppendWord(out, 0);
    uint32_t written = 0;
    for (const GpuTextureParameter& texture : m_Textures) {
        int32_t count = 0;
        const void* found = source.Find(kGpuValueKindTexture, texture.nameID, count);
        TextureID id = 0;
        if (found != nullptr) {
            std::memcpy(&id, found, sizeof(id));
            NoteUse(usage, kGpuValueKindTexture, texture.index, texture.nameID, found, count);
        }
        // A built-in default texture ("white", "bump" ...) comes from the device's records.
        const int32_t builtin = texture.nameID & 0x3FFFFFFF;
        if (found == nullptr && builtins != nullptr && !IsPlainProperty(texture.nameID) && texture.nameID != -1 &&
            (static_cast<uint32_t>(texture.nameID) >> 30) == 3 && builtin < kBuiltinShaderTexEnvParamCount) {
            found = &builtins->GetTexEnvParam(builtin);
            id = builtins->GetTexEnvParam(builtin).textureID;
            NoteUse(usage, kGpuValueKindTexture, texture.index, texture.nameID, found, 1);
        }
        // Otherwise the default texture of the dimension, once one is registered.
        if (found == nullptr) {
            if (foundOnly)
                continue;
            id = GetDefaultTextureID(texture.dimension);
            if (id == 0)
                continue;
        }
        const GfxTextureBinding binding{texture.index, id, texture.samplerIndex};
        Append(out, &binding, sizeof(binding));
        ++written;
    }
    std::memcpy(out.data() + countAt, &written, 4);

    for (size_t j = 0; j < m_Buffers.size(); ++j) {
        uint32_t handle = 0;
        int32_t count = 0;
        if (const void* found = source.Find(kGpuValueKindBuffer, m_Buffers[j].nameID, count)) {
            std::memcpy(&handle, found, 4);
            NoteUse(usage, kGpuValueKindBuffer, m_Buffers[j].index, m_Buffers[j].nameID, found, count);
        } else if (foundOnly) {
            continue;
        }
        AppendWord(out, static_cast<uint32_t>(j));
        AppendWord(out, handle);
    }
    AppendWord(out, kGpuPackedEnd);
}

const uint8_t* SetTexturesFromValues(const uint8_t* position, GfxDevice& device, int stage)
{
    uint32_t count;
    std::memcpy(&count, position, 4);
    position += 4;
    if (count != 0) {
        // The packed records may be unaligned: copied out first, on the stack for the usual
        // few textures of a draw.
        const size_t kStackBindings = 16;
        GfxTextureBinding stackBindings[kStackBindings];
        dynamic_array<GfxTextureBinding> heapBindings(kMemLabelTempAlloc);
        GfxTextureBinding* bindings = stackBindings;
        if (count > kStackBindings) {
            heapBindings.resize_uninitialized(count);
            bindings = heapBindings.data();
        }
        std::memcpy(static_cast<void*>(bindings), position, count * sizeof(GfxTextureBinding));
        device.SetTexture(static_cast<ShaderStage>(stage), static_cast<int>(count), bindings);
    }
    return position + count * sizeof(GfxTextureBinding);
}

void BuildUniformValueCache(const GpuProgramParameters& parameters, dynamic_array<int32_t>& offsets,
                            dynamic_array<uint32_t>& cache)
{
    const GpuValueParameterArray& values = parameters.GetValueParams();
    offsets.resize_uninitialized(values.size());
    int32_t total = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        offsets[i] = total;
        total += values[i].columns * std::max(values[i].arraySize, 1) * values[i].rows;
    }
    cache.resize_uninitialized(static_cast<size_t>(total));
    for (uint32_t& value : cache)
        value = 0x7FC00000u;
}

bool IsArrayUniformName(const char* name, size_t length, int32_t arraySize, bool* isIndexed)
{
    const bool indexed = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (isIndexed != nullptr)
        *isIndexed = indexed;
    return indexed || arraySize > 1;
}
