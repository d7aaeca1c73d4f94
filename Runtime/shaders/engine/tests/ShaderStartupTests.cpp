#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/ShaderTimeParameters.h"
#include "Runtime/shaders/engine/tests/ShaderTestSupport.h"
#include "Runtime/testing/ConsoleCapture.h"

namespace {
TEST(ShaderPassState, GlobalInstanceAndDeepCopies)
{
    CreateGlobalShaderPassState();
    ShaderPassState& global = GetGlobalShaderPassState();
    EXPECT_TRUE(global.keywords.IsEmpty());
    EXPECT_EQ(global.properties.GetPropertyCount(), 0);
    EXPECT_TRUE(global.applyStencilState);
    EXPECT_FALSE(global.jobifiedRendering);

    ScopedColorSpace linear(1);
    const int32_t tint = PropertyID("_PassTint");
    global.properties.SetVector(tint, Vector4f(0.5f, 0.5f, 0.5f, 1.0f), kShaderPropFlagColor);
    global.keywords.Enable(3);
    global.jobifiedRendering = true;

    ShaderPassState copy;
    copy.CopyFrom(global);
    EXPECT_TRUE(copy.jobifiedRendering);
    copy.keywords.Enable(18);
    copy.properties.SetTextureID(PropertyID("_PassTex"), 9, 2);
    EXPECT_FALSE(global.keywords.IsEnabled(18));
    EXPECT_TRUE(copy.keywords.IsEnabled(3));
    EXPECT_EQ(global.properties.GetPropertyCount(), 1);
    EXPECT_EQ(global.properties.FindTexture(PropertyID("_PassTex")), -1);
    // The stored (linear) value is copied as is, and reads back as given.
    EXPECT_NEAR(copy.properties.GetValuesAt(copy.properties.FindVector(tint))[0], 0.214f, 1e-3f);
    EXPECT_NEAR(copy.properties.GetVectorValue(copy.properties.FindEntry(kShaderPropVector, tint)).x, 0.5f, 1e-5f);

    DestroyGlobalShaderPassState();
    EXPECT_EQ(GetGlobalShaderPassStatePtr(), nullptr);
}

TEST(ShaderDescModule, StartUpMadeTheRegistriesAndTheName)
{
    // Start-up ran the module: tags are fixed and the parser stack exists.
    EXPECT_STREQ(ShaderDesc::GetShaderTagName(ShaderDesc::kTagIgnoreProjector).c_str(), "IGNOREPROJECTOR");
    ShaderDesc::ParserStack* stack = ShaderDesc::GetParserStack();
    ASSERT_NE(stack, nullptr);
    int a = 0, b = 0;
    for (int i = 0; i < 40; ++i)
        stack->Push(i % 2 ? &a : &b);
    EXPECT_EQ(stack->Size(), 40u);
    EXPECT_EQ(stack->Top(), &a);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), &b);
    stack->Clear();
    EXPECT_EQ(stack->Pop(), nullptr);

    GetCurrentShaderName().Assign("Vorla/Test");
    InitGlobalMaximumShaderLODOnce();
    EXPECT_EQ(g_GlobalMaximumShaderLOD, 2147483647);
    g_GlobalMaximumShaderLOD = 300;
    InitGlobalMaximumShaderLODOnce();
    EXPECT_EQ(g_GlobalMaximumShaderLOD, 300);
    ResetShaderGlobals();
    EXPECT_TRUE(GetCurrentShaderName().empty());
    InitGlobalMaximumShaderLODOnce();
    EXPECT_EQ(g_GlobalMaximumShaderLOD, 2147483647);
}

const Vector4f& BuiltinVector(const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index));
}

void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

TEST(ShaderTimeParameters, TimeDeltaAndColourSpaceVectors)
{
    RecordingDevice().ClearEntries();
    SetShaderTimeParameters(10.0f);
    ExpectVector(BuiltinVector("_Time"), 0.5f, 10, 20, 30);
    EXPECT_NEAR(BuiltinVector("_PiTime").x, 0.5752218f, 1e-5f);
    ExpectVector(BuiltinVector("_SinTime"), std::sin(1.25f), std::sin(2.5f), std::sin(5.0f), std::sin(10.0f));
    EXPECT_TRUE(RecordingDevice().GetEntryTexts().empty()); // written straight into the storage

    // The time manager's clock, through its frame updates.
    gNow = 100.0;
    SetRealClockSource(&FakeClock);
    TimeManager* time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    SetManagerInContext(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    time->Update(); // skipped
    time->Update(); // nominal step
    struct Case
    {
        double frame;
        float dt, inverse;
    };
    const Case cases[] = {{0.001, 0.005f, 200.0f}, {0.5, 0.2f, 5.0f}};
    for (const Case& c : cases) {
        gNow += c.frame;
        time->Update();
        SetShaderTimeParameters(-1.0f);
        const Vector4f& delta = BuiltinVector("vorla_DeltaTime");
        EXPECT_NEAR(delta.x, c.dt, 1e-6f) << c.frame;
        EXPECT_NEAR(delta.y, c.inverse, 1e-3f) << c.frame;
        EXPECT_NEAR(BuiltinVector("_Time").y, static_cast<float>(time->GetCurTime()), 1e-6f);
    }
    DestroySingleObject(time);
    SetRealClockSource(nullptr);

    {
        ScopedColorSpace linear(1);
        SetShaderTimeParameters(0.0f);
        ExpectVector(BuiltinVector("vorla_ColorSpaceDouble"), 4.594794f, 4.594794f, 4.594794f, 2.0f);
        EXPECT_EQ(BuiltinVector("vorla_ColorSpaceLuminance").w, 1.0f);
        EXPECT_NEAR(BuiltinVector("vorla_ColorSpaceDielectricSpec").w, 1.0f - 0.039999984f, 1e-7f);
    }
    ScopedColorSpace gamma(0);
    SetShaderTimeParameters(0.0f);
    ExpectVector(BuiltinVector("vorla_ColorSpaceGrey"), 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(BuiltinVector("vorla_ColorSpaceLuminance").w, 0.0f);
}

int g_ModuleCalls[3] = {0, 0, 0};
int g_StartupCalls = 0;
int g_RegisterCalls = 0;
void ModuleUnused()
{
    ++g_ModuleCalls[1];
}
void ModuleStart()
{
    ++g_ModuleCalls[0];
}
void ModuleCleanup()
{
    ++g_ModuleCalls[2];
}
void RegisterModule(GlobalCallbacks& block)
{
    block.unused.Register(&ModuleUnused);
    block.onModulesInitialize.Register(&ModuleStart);
    block.onModulesCleanup.Register(&ModuleCleanup);
}

TEST(GlobalCallbacks, ModulesRegisterOnceAndTheEngineRunsListsZeroAndTwo)
{
    for (int module = 0; module < kEngineModuleCount; ++module)
        SetEngineModuleRegistration(static_cast<EngineModule>(module), &RegisterModule);
    RegisterInitCleanupCallback([](void*) { ++g_StartupCalls; }, nullptr, 5, nullptr);
    GlobalCallbacks& block = GetGlobalCallbacks();
    EXPECT_EQ(&block, &GetGlobalCallbacks());
    block.onModulesRegister.Register([](GlobalCallbacks& b) { g_RegisterCalls += &b == &GetGlobalCallbacks(); });

    // Start-up, then shut-down, as the engine does them.
    EnsureEngineInitCallbacksRun(block);
    block.onModulesInitialize.Invoke();
    EnsureEngineInitCallbacksRun(block);
    block.onModulesCleanup.Invoke();
    EXPECT_EQ(block.onModulesInitialize.count, 7);
    EXPECT_EQ(block.onModulesCleanup.count, 7);
    EXPECT_EQ(block.unused.count, 7);
    EXPECT_EQ(g_ModuleCalls[0], 7);
    EXPECT_EQ(g_ModuleCalls[1], 0);
    EXPECT_EQ(g_ModuleCalls[2], 7);
    EXPECT_EQ(g_StartupCalls, 1);
    EXPECT_EQ(g_RegisterCalls, 1);
    for (int module = 0; module < kEngineModuleCount; ++module)
        SetEngineModuleRegistration(static_cast<EngineModule>(module), nullptr);
}


TEST(PlayerGraphicsCheck, AnOldContextFailsWithTheGPULine)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const GraphicsCaps saved = caps;
    caps.gles.level = 1;
    caps.gles.majorVersion = 1;
    caps.gles.minorVersion = 1;
    caps.rendererString = "Vorla Test GPU";
    GfxDeviceRenderer savedRenderer = GetGfxDevice().GetRenderer();
    RecordingDevice().SetRendererCode(static_cast<GfxDeviceRenderer>(11));
    std::optional<ConsoleCapture> console(std::in_place, ConsoleCapture::kAllOutput);
    EXPECT_FALSE(CheckPlayerGraphicsAPIVersion());
    EXPECT_EQ(console->Text().rfind("PlayerInitEngineGraphics: GPU not supported; OpenGL ES 2.0 is required.", 0), 0u)
        << console->Text();
    EXPECT_EQ(console->Text().back(), '\n');

    caps.gles.majorVersion = 2;
    caps.gles.minorVersion = 0;
    console->Clear();
    EXPECT_TRUE(CheckPlayerGraphicsAPIVersion());
    EXPECT_TRUE(console->Text().empty());
    console.reset();
    RecordingDevice().SetRendererCode(savedRenderer);
    caps = saved;
}
} // namespace
