// Animating a material constant: Material::SetFloat of a property that feeds only shader
// constants, then Material::SetPass, 10,000 times, against the same work done on a bare
// property sheet (ShaderPropertySheet::SetFloat, then Pass::ApplyPass with the material's
// state hash). Rounds of the two alternate in one run on the null device; min, median
// and max nanoseconds per iteration of each side and the ratio of the medians (material
// over sheet; the goal is at most 1.5) are reported as counters. Every variant has a
// supported GPU program of its own, so that neither side reports anything to the log
// while it is timed ("log_messages" counts what was reported, and should stay 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

namespace {
typedef std::chrono::steady_clock Clock;
const int kIterations = 10000;
const int kRounds = 21;

const char kShader[] = "Shader \"Vorla/Bench\" { Properties { _Phase (\"Phase\", Float) = 0"
                       " _SrcBlend (\"Src\", Float) = 1 _Tint (\"Tint\", Color) = (1, 1, 1, 1) }"
                       " SubShader { Pass { Blend [_SrcBlend] Zero"
                       " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }";

// A program the recording device accepts: variant selection finds it usable and logs
// nothing (the device makes no program of its own for the test variants).
class BenchGpuProgram : public GpuProgram
{
public:
    BenchGpuProgram() { m_Kind = 0; }
};

void GiveBenchPrograms(Shader& shader)
{
    for (ShaderDesc::SubShader* subShader : shader.GetRuntimeShader()->subShaders) {
        for (ShaderDesc::Pass* pass : subShader->passes) {
            for (ShaderDesc::Program* program : pass->setup.programs) {
                for (size_t i = 0; program != nullptr && i < program->GetSubProgramCount(); ++i) {
                    ShaderDesc::SubProgram* variant = program->GetSubProgramAt(i);
                    if (variant->GetGpuProgram() == nullptr)
                        variant->SetGpuProgram(VorlaNew<BenchGpuProgram>(kMemLabelShader));
                }
            }
        }
    }
}

int s_LogMessages = 0;
void CountLogMessage(const EngineString&, const EngineString&, int, bool)
{
    ++s_LogMessages;
}

void StartEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    // The null device: a recording one would time its own records of every call.
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    InitGlobalMaximumShaderLODOnce();
    CreateGlobalShaderPassState();
}

template <class F> double NanosecondsPerIteration(F step)
{
    const auto start = Clock::now();
    for (int i = 0; i < kIterations; ++i)
        step(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kIterations;
}

void Report(benchmark::State& state, const char* prefix, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    state.counters[std::string(prefix) + "_min_ns"] = samples.front();
    state.counters[std::string(prefix) + "_median_ns"] = samples[samples.size() / 2];
    state.counters[std::string(prefix) + "_max_ns"] = samples.back();
}

void BM_MaterialSetFloatAndSetPassAgainstSheet(benchmark::State& state)
{
    StartEngine();
    Shader* shader =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    shader->SetText(EngineString(kShader));
    GiveBenchPrograms(*shader);
    Material* material = Material::CreateMaterial(shader, 0);
    const int32_t phase = FastPropertyName("_Phase").GetIndex();
    ShaderPassState& passState = GetGlobalShaderPassState();
    ShaderDesc::Pass* pass = shader->GetRuntimeShader()->subShaders[0]->passes[0];

    // The baseline: a sheet with the material's values and the material's state hash.
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    ShaderPropertySheet sheet(kMemLabelMaterial, data->properties);
    const uint32_t stateHash = data->stateHash;
    data->Release();

    auto engine = [&](int i) {
        material->SetFloat(phase, static_cast<float>(i));
        benchmark::DoNotOptimize(material->SetPass(0, passState, 0));
    };
    auto baseline = [&](int i) {
        sheet.SetFloat(phase, 0, static_cast<float>(i));
        benchmark::DoNotOptimize(pass->ApplyPass(stateHash, &sheet, passState, shader, 0, nullptr, nullptr));
    };
    GetEngineCallbacks().logMessage.Register(&CountLogMessage);
    s_LogMessages = 0;
    NanosecondsPerIteration(engine); // warm: variants chosen, state sets made
    NanosecondsPerIteration(baseline);

    std::vector<double> engineSamples, sheetSamples;
    for (auto _ : state) {
        engineSamples.clear();
        sheetSamples.clear();
        for (int round = 0; round < kRounds; ++round) {
            engineSamples.push_back(NanosecondsPerIteration(engine));
            sheetSamples.push_back(NanosecondsPerIteration(baseline));
        }
    }
    GetEngineCallbacks().logMessage.Unregister(&CountLogMessage);
    state.counters["log_messages"] = s_LogMessages;
    Report(state, "material", engineSamples);
    Report(state, "sheet", sheetSamples);
    std::sort(engineSamples.begin(), engineSamples.end());
    std::sort(sheetSamples.begin(), sheetSamples.end());
    state.counters["x_sheet"] = engineSamples[kRounds / 2] / sheetSamples[kRounds / 2];
    DestroySingleObject(material);
    DestroySingleObject(shader);
}
BENCHMARK(BM_MaterialSetFloatAndSetPassAgainstSheet)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
