// The shader runtime's process-wide objects and their start-up and shut-down: the keyword
// registry, the tag table, the parser stack, the name of the shader being worked on and
// the global maximum shader LOD.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

namespace ShaderDesc {
// Start-up callback (order 0): keywords with the built-ins, the tag table, the parser stack.
void InitializeModule();
// Shut-down callback: the parser stack, the keyword registry, the tag table.
void CleanupModule();

// The pointer stack of the shader-language parser.
class ParserStack
{
public:
    ParserStack();
    ~ParserStack();
    ParserStack(const ParserStack&) = delete;
    ParserStack& operator=(const ParserStack&) = delete;

    void Push(void* value);
    // Removes and returns the top; null when empty.
    void* Pop();
    void* Top() const { return m_Size == 0 ? nullptr : m_Data[m_Size - 1]; }
    size_t Size() const { return m_Size; }
    // Empties the stack and frees its storage.
    void Clear();

private:
    void** m_Data;
    size_t m_Size;
    size_t m_Capacity;
};

// Null outside start-up and shut-down.
ParserStack* GetParserStack();
} // namespace ShaderDesc

// The name of the shader being loaded or converted, for messages (created at start-up).
EngineString& GetCurrentShaderName();

// The global maximum shader LOD: 2147483647 from the first engine-graphics start-up or
// shader construction until the shader module clears it.
extern int32_t g_GlobalMaximumShaderLOD;
void InitGlobalMaximumShaderLODOnce();
// Module clean-up of shader assets: forgets the one-time set-up and empties the name.
void ResetShaderGlobals();
