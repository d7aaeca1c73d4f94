#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/foundation/log/LogAssert.h"

GpuProgram::~GpuProgram() = default;

namespace {
bool IsGLRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// The context levels a GLSL program type runs at; false for other types.
bool GLSLLevelRange(int type, int& lowest, int& highest)
{
    switch (type) {
    case 2:
        lowest = 4, highest = 4;
        return true;
    case 3:
        lowest = 3, highest = 4;
        return true;
    case 4:
        lowest = 2, highest = 4;
        return true;
    case 5:
        lowest = 1, highest = 4;
        return true;
    case 6:
        lowest = 6, highest = 13;
        return true;
    case 7:
        lowest = 9, highest = 13;
        return true;
    case 8:
        lowest = 11, highest = 13;
        return true;
    default:
        return false;
    }
}

bool AcceptedOutsideLevels(int type, const GraphicsCaps& caps)
{
    switch (type) {
    case 2:
    case 3:
        return caps.acceptsGLSLType3And2;
    case 4:
        return caps.acceptsGLSLType4;
    case 5:
        return caps.acceptsGLSLType5;
    default:
        return false;
    }
}
} // namespace

GpuProgram* CreateGpuProgram(int programType, const char* source, size_t length, GpuProgramCreateOutput& output)
{
    if (programType <= 0 || programType > kGpuProgramTypeLast) {
        WarningString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                      "shader asset from an old Vorla version.");
        return nullptr;
    }
    GfxDevice& device = GetUnderlyingGfxDevice();
    const int renderer = static_cast<int>(device.GetRenderer());
    int lowest = 0, highest = 0;
    if (GLSLLevelRange(programType, lowest, highest)) {
        if (!IsGLRenderer(renderer))
            return nullptr;
        const int level = device.GetContextLevel();
        const bool inRange = level >= lowest && level <= highest;
        if (!inRange && !AcceptedOutsideLevels(programType, GetGraphicsCapabilities()))
            return nullptr;
        return VorlaNew<GlslGpuProgramGLES>(kMemLabelShader, source, length, output);
    }
    // Metal programs come from the Metal back-end; types 1 and 9 to 22 never run here.
    if ((programType == kGpuProgramMetalVertex || programType == kGpuProgramMetalFragment) &&
        renderer == kGfxRendererMetal)
        return device.CreateGpuProgram(programType, source, length, &output);
    return nullptr;
}

bool IsGpuProgramTypeUnsupported(int programType)
{
    const int renderer = static_cast<int>(GetGfxDevice().GetRenderer());
    if (renderer == kGfxRendererNull)
        return false;
    if (programType == kGpuProgramMetalVertex || programType == kGpuProgramMetalFragment)
        return renderer != kGfxRendererMetal;
    if (programType <= 0 || programType > kGpuProgramTypeLast)
        return false;
    int lowest = 0, highest = 0;
    if (!GLSLLevelRange(programType, lowest, highest))
        return true;
    const int level = GetGfxDevice().GetContextLevel();
    return !(IsGLRenderer(renderer) && level >= lowest && level <= highest);
}

void DeleteGpuProgram(GpuProgram* program)
{
    if (program != nullptr)
        VorlaDelete(program, kMemLabelShader);
}

std::string ExtractDefineBlocks(const char* name, const std::string& source, std::string* rest)
{
    const std::string opening = std::string("#ifdef ") + name;
    static const char kClosing[] = "#endif";
    const size_t closingLength = sizeof(kClosing) - 1;
    std::string result;
    std::string remaining;
    size_t search = 0, lastEnd = 0;
    for (;;) {
        const size_t start = source.find(opening, search);
        if (start == std::string::npos)
            break;
        const size_t bodyStart = start + opening.size();
        const char next = bodyStart < source.size() ? source[bodyStart] : '\0';
        if (!(next == ' ' || (next >= '\t' && next <= '\r'))) {
            search = bodyStart;
            continue;
        }
        int depth = 1;
        size_t position = bodyStart, close = std::string::npos;
        while (depth > 0) {
            close = source.find(kClosing, position);
            if (close == std::string::npos)
                break;
            const size_t nested = source.find("#if", position);
            if (nested != std::string::npos && nested < close) {
                ++depth;
                position = nested + 3;
            } else {
                --depth;
                position = close + closingLength;
            }
        }
        if (depth > 0)
            break; // no "#endif" left: the bodies found so far stand
        result.append(source, bodyStart, close - bodyStart);
        remaining.append(source, lastEnd, start - lastEnd);
        // The line break after the "#endif" goes with the block.
        lastEnd = std::min(source.size(), close + closingLength + 1);
        search = close + closingLength;
    }
    if (rest != nullptr) {
        remaining.append(source, lastEnd, std::string::npos);
        *rest = std::move(remaining);
    }
    return result;
}
