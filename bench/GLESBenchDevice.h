// The OpenGL ES device on a headless Mesa context with a square stand-in display, shared by
// the graphics benchmarks. `device` stays null when no context or device could be made.
#pragma once

#include <cstring>
#include <memory>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/testing/GLESStandInDisplay.h"

struct GLESBenchDevice
{
    explicit GLESBenchDevice(int side) : GLESBenchDevice(side, side) {}
    // A display of width x height pixels.
    GLESBenchDevice(int width, int height) : selection(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3))
    {
        if (selection == nullptr)
            return;
        ShellSetSelectionContextGLES(selection.get());
        ShellSetRenderingAPI(3);
        CreateTextureHandleMap();
        device = VorlaNew<GfxDeviceGLES>(kMemLabelGfxDevice);
        if (!device->Init(kGLContextES30) || (SetGfxDevice(device), !display.Attach(*device, width, height, 1)))
            device = nullptr;
    }

    std::unique_ptr<EAGLContext> selection;
    GfxDeviceGLES* device = nullptr;
    GLESStandInDisplay display;
};

// The device in a frame with one vertex program made from source, whose values are packed
// once and bound with it.
struct GLESBenchProgram : GLESBenchDevice
{
    GLESBenchProgram(int side, const char* name, const char* source) : GLESBenchDevice(side)
    {
        if (device == nullptr)
            return;
        device->BeginFrame();
        output.shaderName = name;
        program = device->CreateGpuProgram(4, source, std::strlen(source), &output);
        output.parameters->PrepareValues(nullptr, nullptr, &device->GetBuiltinParamValues(), values);
    }

    void BindProgram()
    {
        GpuProgram* programs[kShaderStageCount] = {program};
        GfxStageParameters parameters[kShaderStageCount];
        parameters[kShaderStageVertex].parameters = output.parameters;
        const uint8_t* packed[kShaderStageCount] = {values.data()};
        // Through the base class, as the render loop calls it.
        static_cast<GfxThreadableDevice*>(device)->SetShadersThreadable(programs, parameters, packed);
    }

    GpuProgramCreateOutput output;
    GpuProgram* program = nullptr;
    dynamic_array<uint8_t> values{kMemLabelDynamicArray};
};
