// The record of one compiled program variant as the shader text (a "SubProgram" block) or a
// sub-program blob entry describes it: its code, keywords, vertex channel bindings and
// parameter bindings.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/shaders/parser/ChannelBindings.h"

namespace ShaderDesc {
// Parameter types: 0 float, 1 int, 2 bool, 3 half, 4 short.
struct ParserValueParameter
{
    EngineString name;
    int32_t index;
    int32_t arraySize;
    int32_t type;
    int32_t columns;
};

struct ParserMatrixParameter
{
    EngineString name;
    int32_t index;
    int32_t arraySize;
    int32_t type;
    int32_t rows;
};

struct ParserTextureParameter
{
    EngineString name;
    int32_t textureIndex;
    int32_t samplerIndex; // -1 none
    int32_t dimension;
};

struct ParserBufferParameter
{
    EngineString name;
    int32_t index;
};

struct ParserConstantBuffer
{
    EngineString name;
    std::vector<ParserMatrixParameter> matrixParams;
    std::vector<ParserValueParameter> valueParams;
    int32_t size;
};

struct ParserConstantBufferBinding
{
    EngineString name;
    int32_t bindIndex;
};

struct ParserSubProgram
{
    ParserSubProgram();
    ParserSubProgram(const ParserSubProgram&) = delete;
    ParserSubProgram& operator=(const ParserSubProgram&) = delete;

    // Value and matrix parameters go into the last constant buffer when one exists, else
    // into the lists outside buffers.
    void AddValueParameter(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columns);
    void AddMatrixParameter(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rows);
    void AddTextureParameter(const char* name, int32_t textureIndex, int32_t samplerIndex, int32_t dimension);
    void AddBufferParameter(const char* name, int32_t index);
    void AddConstantBuffer(const char* name, int32_t size);
    void AddConstantBufferBinding(const char* name, int32_t bindIndex);
    // Clears the keyword set, then registers every name and sets its bit.
    void SetKeywords(const std::vector<EngineString>& names);

    int32_t gpuProgramType;
    dynamic_array<uint8_t> code; // label 68
    int32_t blobIndex;           // -1 none
    ChannelBindings channels;
    ShaderKeywordSet keywords;
    std::vector<ParserValueParameter> valueParams;
    std::vector<ParserMatrixParameter> matrixParams;
    std::vector<ParserTextureParameter> textureParams;
    std::vector<ParserBufferParameter> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserConstantBufferBinding> constantBufferBindings;
};
} // namespace ShaderDesc
