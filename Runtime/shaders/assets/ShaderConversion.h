// From a shader text to a runtime shader: the parse, then the conversion of the parsed
// records (default properties, subshaders, passes with their render state and programs,
// "UsePass" references, fallback and dependencies).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/shaders/assets/Shader.h"

class ShaderErrors;

namespace ShaderDesc {
struct ParserShader;
class RuntimeShader;

// The runtime shader (label 20) of a text, or null when the text has errors or nothing of
// it can run here (then a warning says so, unless the text says "Fallback Off"). The parsed
// shader is handed out in `parsedShader` (null when the parse failed); the caller destroys
// it. `shader` (may be null) is the asset whose blob holds the compiled programs.
RuntimeShader* ParseShader(const char* text, size_t length, Shader::DependencyList& dependencyShaders, bool isBaked,
                           ParserShader*& parsedShader, ShaderErrors& errors, int32_t rendererCode, Shader* shader);
RuntimeShader* ConvertParsedShader(const ParserShader& parsed, Shader::DependencyList& dependencyShaders, bool isBaked,
                                   ShaderErrors& errors, Shader* shader);
} // namespace ShaderDesc
