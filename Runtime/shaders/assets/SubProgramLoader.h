// Stage programs from sub-program records: each record, or the blob entry it names,
// becomes a program variant with its channel bindings and parameter block.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/shaders/parser/ParserStructures.h"

class Shader;

namespace ShaderDesc {
class Program;
class SubProgram;

// A new program (one reference) of the stage's usable variants; the first one's GPU
// program is created at once.
Program* BuildProgramFromRecords(const ParserSubProgramList& records, int32_t stage, int32_t gpuProgramId,
                                 dynamic_array<int32_t>* passUsedIds, const Shader* shader);
// The variant of a record, or null when its program type cannot run on the device.
SubProgram* CreateSubProgramFromRecord(const ParserSubProgram& record, dynamic_array<int32_t>* passUsedIds,
                                       const Shader* shader);
} // namespace ShaderDesc
