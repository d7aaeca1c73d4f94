// Shaders found by name while a shader is converted: its fallback, its dependencies and
// the shaders its "UsePass" references name. Old names of built-in shaders map to their
// current names.
#pragma once

#include "Runtime/shaders/assets/Shader.h"

// The current name of an old built-in shader name, or null.
const char* GetLegacyShaderName(const char* name);

// With `searchListOnly`, the first shader of the list named `name` (or its current name);
// otherwise the shader the name lookup finds, which is then added to the list (once). A
// found shader whose text changed is parsed first.
Shader* FindShaderForDependency(const char* name, Shader::DependencyList& list, bool searchListOnly);

// The lookup of shaders by name over everything the build holds (the script mapper's);
// until one is installed, names outside a dependency list find nothing.
typedef Shader* (*ShaderByNameFunction)(const char* name);
void SetShaderByNameFunction(ShaderByNameFunction function);
