// Names of the built-in shader parameters: four sorted tables (instance matrices, vectors,
// matrices, default textures) from name to index, the reverse lookups, the array sizes of
// array-valued parameters and the vertex input channel names.
#pragma once

#include <cstdint>

// Builds the tables once (a second call does nothing); the lookups build them on first use.
void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// Exact, case-sensitive lookups; on success the index is written when index is given.
bool FindBuiltinInstanceMatrixParam(const char* name, int32_t* index);
bool FindBuiltinVectorParam(const char* name, int32_t* index);
bool FindBuiltinMatrixParam(const char* name, int32_t* index);
bool FindBuiltinTexEnvParam(const char* name, int32_t* index);

// The primary name for an index, "<noninit>" for any index out of range.
const char* GetBuiltinInstanceMatrixParamName(int32_t index);
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTexEnvName(int32_t index);

// 1 unless the index starts an array parameter.
int GetBuiltinVectorParamArraySize(int32_t index);
int GetBuiltinMatrixParamArraySize(int32_t index);

// 0-7 for "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1" ... "TEXCOORD3", "TANGENT";
// -1 for any other name.
int GetVertexChannelIndex(const char* name);
