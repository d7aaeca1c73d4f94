// The engine's built-in assets as the data builder writes them into "vorla default
// resources": our own shaders (text and GLSL ES programs) and placeholder images drawn
// here, each under its local id in that file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"

struct BuiltinShaderSource
{
    const char* name;         // the shader's own name
    const char* resourceName; // its built-in resource name, null when it has none
    int64_t localID;
    std::string text;
    // Blob entries, in the text's GpuProgramIndex order.
    std::vector<std::string> programs;
    int32_t programType; // of every entry
};

// Internal-ErrorShader, Internal-Clear, Hidden/CubeBlend, Hidden/CubeCopy, Hidden/CubeBlur,
// Hidden/BlitCopy, Hidden/Internal-ScreenSpaceShadows.
const std::vector<BuiltinShaderSource>& GetBuiltinShaderSources();
const BuiltinShaderSource* FindBuiltinShaderSource(const char* name);
// The source of that name in the list; null when none.
const BuiltinShaderSource* FindShaderSource(const std::vector<BuiltinShaderSource>& sources, const char* name);
// The decompressed sub-program blob of the shader's programs.
dynamic_array<uint8_t> BuildBuiltinShaderBlob(const BuiltinShaderSource& source);

struct BuiltinImageSource
{
    const char* resourceName;
    int64_t localID;
    int width;
    int height;
};
// The splash logo and the development watermark.
const std::vector<BuiltinImageSource>& GetBuiltinImageSources();
// The image's RGBA32 pixels, rows bottom first.
std::vector<uint8_t> DrawBuiltinImage(const BuiltinImageSource& source);

class Object;
class SerializedFileWriter;
// A shader of the source's name, text and programs added to the writer under its local id;
// the shader made goes into `made` (to be destroyed once the file is written).
bool AddShaderSource(SerializedFileWriter& writer, const BuiltinShaderSource& source, std::vector<Object*>& made);

// Writes every built-in asset into the file under its local id; damagedFont writes the
// built-in font's data damaged (its header overwritten). False with the reason.
bool WriteBuiltinResourcesFile(const std::string& path, std::string* error, bool damagedFont = false);
