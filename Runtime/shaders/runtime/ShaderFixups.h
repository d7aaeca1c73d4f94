// Shaders found unusable while drawing, fixed at the next safe point by the shader assets:
// two pending lists of instance ids (re-check the subshaders, or replace the whole model by
// the error shader's), and the default runtime shader (the error shader's model) that
// selection falls back to. The lists share one mutex: selection may append from jobs.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class Object;

namespace ShaderDesc {
class RuntimeShader;

// The error shader's runtime shader; null until the error shader loads.
RuntimeShader* GetDefaultRuntimeShader();
void SetDefaultRuntimeShader(RuntimeShader* shader);

// Append the shader's instance id (0 for none).
void ScheduleShaderForErrorShader(const Object* shader);
void ScheduleShaderForSubShaderRecheck(const Object* shader);
// Moves both lists into the arguments (emptied first) and leaves them empty.
void TakePendingShaderFixups(dynamic_array<int32_t>& errorShaderIds, dynamic_array<int32_t>& recheckIds);
bool HasPendingShaderFixups();
// Frees both lists (shader clean-up).
void ClearPendingShaderFixups();
} // namespace ShaderDesc
