#include "Runtime/shaders/assets/SubProgramLoader.h"

#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/assets/SubProgramBlob.h"
#include "Runtime/shaders/runtime/ShaderProgram.h"

namespace ShaderDesc {
namespace {
// Renderer codes with their own rules: programs made at once, and programs without
// parameter blocks.
const int32_t kRendererCreatesProgramsAtOnce = 13;
const int32_t kRendererWithoutParameters = 15;

// Variants are made while their shader is converted: its name is the one being processed
// (the asset stores it only after the parse).
const char* ShaderNameOf(const Shader* shader)
{
    return shader != nullptr ? GetCurrentShaderName().c_str() : "<unknown shader>";
}

int32_t InstanceIDOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

int32_t DeviceRenderer()
{
    return IsGfxDevicePresent() ? static_cast<int32_t>(GetGfxDevice().GetRenderer()) : kGfxRendererNull;
}

// Half and short parameters are read as floats and ints.
int32_t ValueTypeOf(int32_t parameterType)
{
    switch (parameterType) {
    case 1:
    case 4:
        return kGpuValueInt;
    case 2:
        return kGpuValueBool;
    default:
        return kGpuValueFloat;
    }
}

void AddParameters(GpuProgramParameters& block, const std::vector<ParserValueParameter>& values,
                   const std::vector<ParserMatrixParameter>& matrices, int constantBuffer,
                   dynamic_array<int32_t>* usedIds)
{
    for (const ParserValueParameter& value : values)
        block.AddVectorParam(value.name.c_str(), value.index, value.columns, value.arraySize, ValueTypeOf(value.type),
                             constantBuffer, usedIds);
    for (const ParserMatrixParameter& matrix : matrices)
        block.AddMatrixParam(matrix.name.c_str(), matrix.index, matrix.rows, 4, matrix.arraySize,
                             ValueTypeOf(matrix.type), constantBuffer, 0, usedIds);
}

// The constant buffers the engine fills itself, of a fixed size.
int32_t FixedConstantBufferSize(const EngineString& name)
{
    if (name == "VorlaStereoGlobals")
        return 1088;
    if (name == "VorlaStereoEyeIndex" || name == "VorlaDrawCallInfo")
        return 16;
    return -1;
}

void DestroyVariant(SubProgram* variant)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().DestroySubProgram(variant);
    else
        VorlaDelete(variant, kMemLabelShader);
}
} // namespace

Program* BuildProgramFromRecords(const ParserSubProgramList& records, int32_t stage, int32_t gpuProgramId,
                                 dynamic_array<int32_t>* passUsedIds, const Shader* shader)
{
    Program* program = new Program(static_cast<int>(records.size()), stage);
    program->SetConverterIndex(gpuProgramId);
    for (size_t i = 0; i < records.size(); ++i) {
        SubProgram* variant = CreateSubProgramFromRecord(*records[i], passUsedIds, shader);
        if (variant == nullptr)
            continue;
        if (i == 0)
            variant->EnsureGpuProgram();
        program->AddSubProgram(variant);
    }
    return program;
}

SubProgram* CreateSubProgramFromRecord(const ParserSubProgram& record, dynamic_array<int32_t>* passUsedIds,
                                       const Shader* shader)
{
    if (record.blobIndex != -1) {
        const uint8_t* entry = nullptr;
        uint32_t size = 0;
        if (shader == nullptr ||
            !shader->GetSubProgramBlobEntry(static_cast<uint32_t>(record.blobIndex), entry, size)) {
            WarningStringObject(
                FormatString("Failed to find expected binary shader data in '%s'.", ShaderNameOf(shader)).c_str(),
                InstanceIDOf(shader));
        } else {
            const int32_t type = PeekSubProgramType(entry, size);
            if (type != 0 && IsGfxDevicePresent() && IsGpuProgramTypeUnsupported(type))
                return nullptr;
            std::unique_ptr<ParserSubProgram> stored(ReadSubProgramRecord(entry, size, InstanceIDOf(shader)));
            if (stored != nullptr)
                return CreateSubProgramFromRecord(*stored, passUsedIds, shader);
            WarningStringObject(
                FormatString("Failed to load GpuProgram from binary shader data in '%s'.", ShaderNameOf(shader))
                    .c_str(),
                InstanceIDOf(shader));
        }
    }

    if (IsGfxDevicePresent() && IsGpuProgramTypeUnsupported(record.gpuProgramType))
        return nullptr;
    SubProgram* variant = VorlaNew<SubProgram>(kMemLabelShader, record.gpuProgramType, record.keywords, passUsedIds);
    variant->AccessSource().AssignRange(record.code.begin(), record.code.end());

    const int32_t renderer = DeviceRenderer();
    if (renderer == kRendererCreatesProgramsAtOnce) {
        variant->EnsureGpuProgram();
        if (variant->GetGpuProgram() != nullptr && !variant->GetGpuProgram()->IsSupported()) {
            DestroyVariant(variant);
            return nullptr;
        }
    } else if (renderer == kRendererWithoutParameters) {
        return variant;
    }

    ChannelAssigns& channels = variant->AccessChannels();
    if (channels.inputMask == 0) {
        for (int target = 0; target < kChannelBindingTargetCount; ++target)
            channels.channels[target] = static_cast<int8_t>(record.channels.sources[target]);
        channels.channelMask = static_cast<uint32_t>(record.channels.usedSources);
        channels.inputMask = static_cast<uint32_t>(record.channels.boundTargets);
        if (channels.inputMask == 0) {
            channels.channels[0] = 0;
            channels.inputMask |= 1;
            channels.channelMask |= 1;
        }
    }

    GpuProgramParameters& block = variant->AccessParameters();
    AddParameters(block, record.valueParams, record.matrixParams, -1, passUsedIds);

    block.ClearConstantBuffers();
    for (size_t i = 0; i < record.constantBuffers.size(); ++i) {
        const ParserConstantBuffer& buffer = record.constantBuffers[i];
        const int32_t size = static_cast<int32_t>((static_cast<uint32_t>(buffer.size) + 15u) & ~15u);
        int32_t bindIndex = -1;
        for (const ParserConstantBufferBinding& binding : record.constantBufferBindings) {
            if (binding.name == buffer.name)
                bindIndex = binding.bindIndex;
        }
        const int32_t fixedSize = FixedConstantBufferSize(buffer.name);
        if (fixedSize != -1 && fixedSize != size)
            WarningStringObject(FormatString("Expected size of %s constant buffer is %i, but found %i in shader '%s'. "
                                             "Stereo rendering may not work.",
                                             buffer.name.c_str(), fixedSize, size, ShaderNameOf(shader))
                                    .c_str(),
                                InstanceIDOf(shader));
        const int index = block.AddConstantBuffer(buffer.name.c_str(), size, bindIndex);
        if (IsGfxDevicePresent())
            GetGfxDevice().UpdateConstantBuffer(FastPropertyName(buffer.name.c_str()).GetIndex(),
                                                static_cast<uint32_t>(size), nullptr);
        AddParameters(block, buffer.valueParams, buffer.matrixParams, index, passUsedIds);
    }

    for (const ParserTextureParameter& texture : record.textureParams)
        block.AddTextureParam(texture.name.c_str(), texture.textureIndex, texture.samplerIndex, texture.dimension,
                              passUsedIds);
    for (const ParserBufferParameter& buffer : record.bufferParams)
        block.AddBufferParam(buffer.name.c_str(), buffer.index, -1, 0, passUsedIds);
    block.ComputeValuesSize();
    return variant;
}
} // namespace ShaderDesc
