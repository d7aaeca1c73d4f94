// Pieces shared by the runtime shader tests: GPU programs whose support and kind a test
// chooses, programs and passes built by hand as the converter would, the console text
// printed while a capture lives, and a recording device installed for one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/testing/ConsoleCapture.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderFixups.h"

class TestGpuProgram : public GpuProgram
{
public:
    TestGpuProgram(bool supported, int32_t kind)
    {
        m_NotSupported = !supported;
        m_Kind = kind;
    }
    static GpuProgram* Make(bool supported = true, int32_t kind = 0)
    {
        return VorlaNew<TestGpuProgram>(kMemLabelShader, supported, kind);
    }
};

inline ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(GetShaderKeywordIndex(name));
    return set;
}

// One variant per keyword set, each with a supported GPU program of the kind unless `gpu`
// is false (then created on first use).
inline ShaderDesc::Program* MakeProgram(std::initializer_list<ShaderKeywordSet> variants, int32_t stage = 1,
                                        bool gpu = true, int32_t kind = 0)
{
    ShaderDesc::Program* program = new ShaderDesc::Program(static_cast<int>(variants.size()), stage);
    for (const ShaderKeywordSet& keywords : variants) {
        ShaderDesc::SubProgram* variant = VorlaNew<ShaderDesc::SubProgram>(kMemLabelShader, 0, keywords, nullptr);
        if (gpu)
            variant->SetGpuProgram(TestGpuProgram::Make(true, kind));
        program->AddSubProgram(variant);
    }
    return program;
}

// Installs the program in the pass stage; the pass holds the only reference afterwards.
inline void GiveProgram(ShaderDesc::Pass& pass, int stage, ShaderDesc::Program* program)
{
    pass.setup.SetProgram(stage, program);
    program->Release();
}

// A pass with a LightMode tag (none when null) and, when asked, one-variant vertex and
// fragment programs.
inline ShaderDesc::Pass* MakePass(const char* lightMode, bool vertex = true, bool fragment = true)
{
    ShaderDesc::Pass* pass = ShaderDesc::Pass::Create();
    if (lightMode != nullptr)
        pass->tags[ShaderDesc::kTagLightMode] = ShaderDesc::GetShaderTagID(lightMode);
    if (vertex)
        GiveProgram(*pass, ShaderDesc::kPassStageVertex, MakeProgram({ShaderKeywordSet()}));
    if (fragment)
        GiveProgram(*pass, ShaderDesc::kPassStageFragment, MakeProgram({ShaderKeywordSet()}, 2));
    return pass;
}

// Every variant of the runtime shader without a GPU program gets a supported test one (the
// recording device makes none of its own).
inline void GiveTestGpuPrograms(ShaderDesc::RuntimeShader& runtime)
{
    for (ShaderDesc::SubShader* subShader : runtime.subShaders) {
        for (ShaderDesc::Pass* pass : subShader->passes) {
            for (ShaderDesc::Program* program : pass->setup.programs) {
                for (size_t i = 0; program != nullptr && i < program->GetSubProgramCount(); ++i) {
                    ShaderDesc::SubProgram* variant = program->GetSubProgramAt(i);
                    if (variant->GetGpuProgram() == nullptr)
                        variant->SetGpuProgram(TestGpuProgram::Make());
                }
            }
        }
    }
}

// A recording device as the global device for the test's lifetime.
class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        GetCurrentShaderName() = "A";
        InitGlobalMaximumShaderLODOnce();
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        ShaderDesc::SetDefaultRuntimeShader(nullptr);
        ShaderDesc::ClearPendingShaderFixups();
    }
    GfxDeviceRecording* m_Device = nullptr;
};
