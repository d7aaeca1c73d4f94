#include "Runtime/shaders/assets/SubProgramBlob.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/shaders/parser/ParserSubProgram.h"

namespace ShaderDesc {
namespace {
// Reads little-endian words and padded strings, never past the end.
class EntryReader
{
public:
    EntryReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Left(bytes != nullptr ? size : 0) {}

    size_t Left() const { return m_Left; }

    bool Word(uint32_t& value)
    {
        if (m_Left < 4)
            return false;
        value =
            uint32_t(m_Bytes[0]) | uint32_t(m_Bytes[1]) << 8 | uint32_t(m_Bytes[2]) << 16 | uint32_t(m_Bytes[3]) << 24;
        Skip(4);
        return true;
    }
    bool Int(int32_t& value)
    {
        uint32_t word = 0;
        if (!Word(word))
            return false;
        value = static_cast<int32_t>(word);
        return true;
    }
    // `length` bytes, then padding to a multiple of 4; all of it must be there.
    bool Bytes(uint32_t length, const uint8_t*& data)
    {
        const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (padded > m_Left)
            return false;
        data = m_Bytes;
        Skip(static_cast<size_t>(padded));
        return true;
    }
    bool String(EngineString& text)
    {
        uint32_t length = 0;
        const uint8_t* data = nullptr;
        if (!Word(length) || !Bytes(length, data))
            return false;
        text = EngineString(reinterpret_cast<const char*>(data), length);
        return true;
    }
    // A count of items of at least `itemSize` bytes each must fit in what is left.
    bool Count(uint32_t& count, size_t itemSize) { return Word(count) && uint64_t(count) * itemSize <= m_Left; }

private:
    void Skip(size_t count)
    {
        m_Bytes += count;
        m_Left -= count;
    }

    const uint8_t* m_Bytes;
    size_t m_Left;
};

void Append(dynamic_array<uint8_t>& out, const void* data, size_t length)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + length);
    if (length != 0)
        std::memcpy(out.data() + at, data, length);
}

void PutWord(dynamic_array<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Append(out, bytes, 4);
}

void PutBytes(dynamic_array<uint8_t>& out, const void* data, size_t length)
{
    PutWord(out, static_cast<uint32_t>(length));
    Append(out, data, length);
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void PutString(dynamic_array<uint8_t>& out, const EngineString& text)
{
    PutBytes(out, text.c_str(), text.size());
}

void PutParameter(dynamic_array<uint8_t>& out, const EngineString& name, int32_t type, int32_t rows, int32_t columns,
                  bool matrix, int32_t arraySize, int32_t index)
{
    PutString(out, name);
    for (int32_t word : {type, rows, columns, matrix ? 1 : 0, arraySize, index})
        PutWord(out, static_cast<uint32_t>(word));
}

void PutParameters(dynamic_array<uint8_t>& out, const std::vector<ParserValueParameter>& values,
                   const std::vector<ParserMatrixParameter>& matrices)
{
    PutWord(out, static_cast<uint32_t>(values.size() + matrices.size()));
    for (const ParserValueParameter& value : values)
        PutParameter(out, value.name, value.type, 1, value.columns, false, value.arraySize, value.index);
    for (const ParserMatrixParameter& matrix : matrices)
        PutParameter(out, matrix.name, matrix.type, matrix.rows, 4, true, matrix.arraySize, matrix.index);
}

bool ReadEntry(EntryReader& in, ParserSubProgram& record, int32_t instanceID)
{
    uint32_t word = 0;
    if (!in.Word(word) || word != kSubProgramEntryVersion || !in.Int(record.gpuProgramType))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!in.Word(word))
            return false;
    }

    uint32_t count = 0;
    if (!in.Count(count, 4))
        return false;
    std::vector<EngineString> keywords(count);
    for (EngineString& keyword : keywords) {
        if (!in.String(keyword))
            return false;
    }
    record.SetKeywords(keywords);

    uint32_t codeLength = 0;
    const uint8_t* code = nullptr;
    if (!in.Word(codeLength) || codeLength > in.Left() || !in.Bytes(codeLength, code))
        return false;
    record.code.AssignRange(code, code + codeLength);

    uint32_t sourceMask = 0;
    if (!in.Word(sourceMask) || !in.Count(count, 8))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t source = 0, target = 0;
        if (!in.Int(source) || !in.Int(target))
            return false;
        // A stored pair outside the channel tables would address past the binding record.
        if (target < -1 || target >= kChannelBindingTargetCount || source < -1 || source > 7) {
            WarningStringObject(FormatString("Skipped the channel binding (%d to %d) of a compiled shader program: "
                                             "the channels are out of range",
                                             source, target)
                                    .c_str(),
                                instanceID);
            continue;
        }
        record.channels.Bind(source, target, false, nullptr);
    }
    record.channels.usedSources |= static_cast<int32_t>(sourceMask);

    // Name, size and parameter count: 12 bytes at least per buffer entry; 28 per parameter.
    if (!in.Count(count, 12))
        return false;
    for (uint32_t buffer = 0; buffer < count; ++buffer) {
        EngineString name;
        int32_t size = 0;
        uint32_t parameters = 0;
        if (!in.String(name) || !in.Int(size) || !in.Count(parameters, 28))
            return false;
        // Entry 0 holds the parameters outside any constant buffer.
        if (buffer > 0)
            record.AddConstantBuffer(name.c_str(), size);
        for (uint32_t i = 0; i < parameters; ++i) {
            EngineString parameter;
            int32_t type = 0, rows = 0, columns = 0, matrix = 0, arraySize = 0, index = 0;
            if (!in.String(parameter) || !in.Int(type) || !in.Int(rows) || !in.Int(columns) || !in.Int(matrix) ||
                !in.Int(arraySize) || !in.Int(index))
                return false;
            if (matrix != 0)
                record.AddMatrixParameter(parameter.c_str(), index, arraySize, type, rows);
            else
                record.AddValueParameter(parameter.c_str(), index, arraySize, type, columns);
        }
    }

    if (!in.Count(count, 16))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        EngineString name;
        uint32_t kind = 0, extra = 0;
        int32_t index = 0;
        if (!in.String(name) || !in.Word(kind) || !in.Int(index) || !in.Word(extra))
            return false;
        if (kind == 0) {
            const int32_t sampler = extra >= 0xFFFFFF00u ? -1 : static_cast<int32_t>(extra >> 8);
            record.AddTextureParameter(name.c_str(), index, sampler, static_cast<int32_t>(extra & 0xFF));
        } else if (kind == 1) {
            record.AddConstantBufferBinding(name.c_str(), index);
        } else if (kind == 2) {
            record.AddBufferParameter(name.c_str(), index);
        }
    }
    return true;
}
} // namespace

int32_t PeekSubProgramType(const uint8_t* bytes, size_t size)
{
    EntryReader in(bytes, size);
    uint32_t version = 0;
    int32_t type = 0;
    if (size < 8 || !in.Word(version) || version != kSubProgramEntryVersion || !in.Int(type))
        return 0;
    return type;
}

ParserSubProgram* ReadSubProgramRecord(const uint8_t* bytes, size_t size, int32_t instanceID)
{
    ParserSubProgram* record = new ParserSubProgram;
    EntryReader in(bytes, size);
    if (!ReadEntry(in, *record, instanceID)) {
        delete record;
        return nullptr;
    }
    return record;
}

void WriteSubProgramRecord(const ParserSubProgram& record, dynamic_array<uint8_t>& out)
{
    PutWord(out, kSubProgramEntryVersion);
    PutWord(out, static_cast<uint32_t>(record.gpuProgramType));
    for (int i = 0; i < 3; ++i)
        PutWord(out, 0);

    dynamic_array<const char*> keywords(kMemLabelTempAlloc);
    GetShaderKeywordNames(record.keywords, keywords);
    PutWord(out, static_cast<uint32_t>(keywords.size()));
    for (const char* keyword : keywords)
        PutBytes(out, keyword, std::strlen(keyword));

    PutBytes(out, record.code.data(), record.code.size());

    PutWord(out, static_cast<uint32_t>(record.channels.usedSources));
    uint32_t bound = 0;
    for (int target = 0; target < kChannelBindingTargetCount; ++target)
        bound += (record.channels.boundTargets >> target) & 1;
    PutWord(out, bound);
    for (int target = 0; target < kChannelBindingTargetCount; ++target) {
        if ((record.channels.boundTargets >> target) & 1) {
            PutWord(out, static_cast<uint32_t>(record.channels.sources[target]));
            PutWord(out, static_cast<uint32_t>(target));
        }
    }

    PutWord(out, static_cast<uint32_t>(record.constantBuffers.size() + 1));
    PutString(out, EngineString());
    PutWord(out, 0);
    PutParameters(out, record.valueParams, record.matrixParams);
    for (const ParserConstantBuffer& buffer : record.constantBuffers) {
        PutString(out, buffer.name);
        PutWord(out, static_cast<uint32_t>(buffer.size));
        PutParameters(out, buffer.valueParams, buffer.matrixParams);
    }

    PutWord(out, static_cast<uint32_t>(record.textureParams.size() + record.constantBufferBindings.size() +
                                       record.bufferParams.size()));
    for (const ParserTextureParameter& texture : record.textureParams) {
        PutString(out, texture.name);
        const uint32_t sampler = texture.samplerIndex < 0 ? 0xFFFFFFu : static_cast<uint32_t>(texture.samplerIndex);
        for (uint32_t word : {0u, static_cast<uint32_t>(texture.textureIndex),
                              sampler << 8 | (static_cast<uint32_t>(texture.dimension) & 0xFF)})
            PutWord(out, word);
    }
    for (const ParserConstantBufferBinding& binding : record.constantBufferBindings) {
        PutString(out, binding.name);
        for (uint32_t word : {1u, static_cast<uint32_t>(binding.bindIndex), 0u})
            PutWord(out, word);
    }
    for (const ParserBufferParameter& buffer : record.bufferParams) {
        PutString(out, buffer.name);
        for (uint32_t word : {2u, static_cast<uint32_t>(buffer.index), 0u})
            PutWord(out, word);
    }
}

bool GetSubProgramBlobEntry(const uint8_t* blob, size_t blobSize, uint32_t index, const uint8_t*& entry,
                            uint32_t& entrySize)
{
    entry = nullptr;
    entrySize = 0;
    EntryReader table(blob, blobSize);
    uint32_t count = 0;
    if (!table.Word(count) || index >= count || 4 + uint64_t(count) * 8 > blobSize)
        return false;
    const uint8_t* pair = blob + 4 + uint64_t(index) * 8;
    EntryReader at(pair, 8);
    uint32_t offset = 0, size = 0;
    at.Word(offset);
    at.Word(size);
    if (uint64_t(offset) + size > blobSize)
        return false;
    entry = blob + offset;
    entrySize = size;
    return true;
}

dynamic_array<uint8_t> BuildSubProgramBlob(const std::vector<dynamic_array<uint8_t>>& entries)
{
    dynamic_array<uint8_t> blob(kMemLabelShader);
    PutWord(blob, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(4 + entries.size() * 8);
    for (const dynamic_array<uint8_t>& entry : entries) {
        PutWord(blob, offset);
        PutWord(blob, static_cast<uint32_t>(entry.size()));
        offset += static_cast<uint32_t>(entry.size());
    }
    for (const dynamic_array<uint8_t>& entry : entries)
        Append(blob, entry.data(), entry.size());
    return blob;
}
} // namespace ShaderDesc
