#include "Runtime/shaders/ShaderTimeParameters.h"

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/settings/ActiveColorSpace.h"

namespace {
enum TimeVector
{
    kTime,
    kSinTime,
    kCosTime,
    kPiTime,
    kDeltaTime,
    kColorSpaceGrey,
    kColorSpaceDouble,
    kColorSpaceLuminance,
    kColorSpaceDielectricSpec,
    kTimeVectorCount
};

const char* const kTimeVectorNames[kTimeVectorCount] = {
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "vorla_DeltaTime",
    "vorla_ColorSpaceGrey",
    "vorla_ColorSpaceDouble",
    "vorla_ColorSpaceLuminance",
    "vorla_ColorSpaceDielectricSpec",
};

const int32_t* TimeVectorIndices()
{
    static int32_t indices[kTimeVectorCount];
    static const bool found = [] {
        for (int i = 0; i < kTimeVectorCount; ++i) {
            if (!FindBuiltinVectorParam(kTimeVectorNames[i], &indices[i]))
                indices[i] = -1;
        }
        return true;
    }();
    (void)found;
    return indices;
}

float ClampDelta(float delta)
{
    return delta < 0.005f ? 0.005f : (delta > 0.2f ? 0.2f : delta);
}
} // namespace

void SetShaderTimeParameters(float time)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const int32_t* indices = TimeVectorIndices();
    auto set = [&](TimeVector which, const Vector4f& value) {
        if (indices[which] >= 0)
            values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(indices[which]), value);
    };

    TimeManager* timeManager = GetTimeManagerPtr();
    float dt = 0.0f, sdt = 0.0f;
    float t = time;
    if (timeManager != nullptr) {
        dt = timeManager->GetDeltaTime();
        sdt = timeManager->GetSmoothDeltaTime();
        if (time < 0.0f)
            t = static_cast<float>(timeManager->GetCurTime() + timeManager->GetShaderTimeOffset());
    } else if (time < 0.0f) {
        t = 0.0f;
    }
    dt = ClampDelta(dt);
    sdt = ClampDelta(sdt);

    const float pi = 3.1415927f;
    set(kTime, Vector4f(t * 0.05f, t, t * 2.0f, t * 3.0f));
    set(kSinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    set(kCosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    set(kPiTime, Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    set(kDeltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    const bool linear = GetActiveColorSpace() == 1;
    const float grey = linear ? 0.21404114f : 0.5f;
    const float twice = linear ? 4.594794f : 2.0f;
    const float spec = linear ? 0.039999984f : 0.2209163f;
    set(kColorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
    set(kColorSpaceDouble, Vector4f(twice, twice, twice, 2.0f));
    set(kColorSpaceDielectricSpec, Vector4f(spec, spec, spec, 1.0f - spec));
    set(kColorSpaceLuminance,
        linear ? Vector4f(0.03968192f, 0.45802179f, 0.0060965395f, 1.0f) : Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
}

bool CheckPlayerGraphicsAPIVersion()
{
    const EngineString problem =
        CheckGraphicsAPIVersion(GetGraphicsCapabilities(), static_cast<int>(GetGfxDevice().GetRenderer()));
    if (problem.empty())
        return true;
    PrintfConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", problem.c_str());
    return false;
}
