// What the generated scanner and grammar share with the parse entry point: the variables of
// the running parse, token values, the temporary strings and the parse-error report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/shaders/parser/ParserStructures.h"

class StackAllocator;

namespace ShaderDesc {
// A string token: characters from the parse's temporary string allocator, NUL-terminated;
// `length` counts NUL bytes written inside a quoted string too.
struct ParserTokenString
{
    char* text;
    size_t length;
};

// A four-float literal of a property default.
struct ParserVector
{
    float v[4];
};

typedef std::vector<std::unique_ptr<ParserBasePass>> ParserPassItemList;
typedef std::vector<EngineString> ParserStringList;

// The variables of the running parse (one parse at a time).
struct ShaderParseContext
{
    ParserShader* shader = nullptr;
    ShaderErrors* errors = nullptr;
    int32_t rendererCode = 0;
    std::unique_ptr<ParserSubProgramList> programs[kParserProgramSlotCount];
    bool skipSubProgram = false;
    StackAllocator* strings = nullptr;
    // Set when the scanner's buffer handling failed: the parse is refused.
    bool abandoned = false;
};
ShaderParseContext& GetShaderParseContext();

ParserTokenString AllocateTokenString(const char* text, size_t length);
void FreeTokenString(ParserTokenString& string);

// Adds "Parse error: <message>" as an error at the current line.
void ReportShaderParseError(const char* message);
// Adds a message at the current line (keep flag 0).
void ReportShaderMessage(const char* message, bool warning);

// The scanner (one per process). Begin copies the text; false (with a parse error recorded)
// when the scanner could not set up its buffer. End frees the buffers and resets every
// scanner variable.
bool BeginShaderScanning(const char* text, size_t length);
void EndShaderScanning();
int32_t GetShaderScannerLine();
// Makes the scanner's allocation number `count` (from now, 1 = the next) fail, as an
// allocator out of memory would; 0 switches that off. For tests of the failure path.
void FailShaderScannerAllocationForTests(int count);
} // namespace ShaderDesc

// The generated parts (prefix shaderdesc_).
int shaderdesc_lex();
int shaderdesc_parse();
void shaderdesc_error(const char* message);
