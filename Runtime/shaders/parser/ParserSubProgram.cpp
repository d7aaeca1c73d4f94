#include "Runtime/shaders/parser/ParserSubProgram.h"

namespace ShaderDesc {
ParserSubProgram::ParserSubProgram() : gpuProgramType(0), code(kMemLabelDynamicArray), blobIndex(-1)
{
    valueParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParserSubProgram::AddValueParameter(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                         int32_t columns)
{
    std::vector<ParserValueParameter>& list =
        constantBuffers.empty() ? valueParams : constantBuffers.back().valueParams;
    list.push_back(ParserValueParameter{EngineString(name), index, arraySize, type, columns});
}

void ParserSubProgram::AddMatrixParameter(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t rows)
{
    std::vector<ParserMatrixParameter>& list =
        constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    list.push_back(ParserMatrixParameter{EngineString(name), index, arraySize, type, rows});
}

void ParserSubProgram::AddTextureParameter(const char* name, int32_t textureIndex, int32_t samplerIndex,
                                           int32_t dimension)
{
    textureParams.push_back(ParserTextureParameter{EngineString(name), textureIndex, samplerIndex, dimension});
}

void ParserSubProgram::AddBufferParameter(const char* name, int32_t index)
{
    bufferParams.push_back(ParserBufferParameter{EngineString(name), index});
}

void ParserSubProgram::AddConstantBuffer(const char* name, int32_t size)
{
    constantBuffers.push_back(ParserConstantBuffer{EngineString(name), {}, {}, size});
}

void ParserSubProgram::AddConstantBufferBinding(const char* name, int32_t bindIndex)
{
    constantBufferBindings.push_back(ParserConstantBufferBinding{EngineString(name), bindIndex});
}

void ParserSubProgram::SetKeywords(const std::vector<EngineString>& names)
{
    keywords.Reset();
    for (const EngineString& name : names) {
        const int index = GetShaderKeywordIndex(name.c_str());
        if (index >= 0 && index < kShaderKeywordCount)
            keywords.Enable(index);
    }
}
} // namespace ShaderDesc
