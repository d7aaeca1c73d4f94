#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/CommandLine.h"

namespace {

int ParsedOption(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "player");
    ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    SetGfxThreadingOption(3);
    ParseGfxThreadingOptions();
    const int option = GetGfxThreadingOption();
    ParseCommandLine(0, nullptr);
    SetGfxThreadingOption(3);
    return option;
}

TEST(GfxDeviceCreation, ThreadingSwitches)
{
    EXPECT_EQ(0, ParsedOption({"-force-gfx-mt", "-force-gfx-direct"})) << "direct is tested first";
    EXPECT_EQ(2, ParsedOption({"-force-gfx-mt", "-force-gfx-st"}));
    EXPECT_EQ(1, ParsedOption({"-force-gfx-mt"}));
    EXPECT_EQ(3, ParsedOption({"--force-gfx-mt", "force-gfx-st"})) << "one leading dash only";
}

TEST(GfxDeviceCreation, DecisionTable)
{
    struct Case
    {
        int option, api, processors;
        bool batch;
        uint32_t callerFlags;
        int renderer;
        uint32_t flags;
        int clientMode;
    } cases[] = {
        // option 0 ("force-gfx-direct"): direct for every API.
        {0, 4, 4, false, 0, 16, kGfxCreateDirect | kGfxCreateThreaded, 0},
        {0, 3, 4, false, 0, 11, kGfxCreateDirect | kGfxCreateThreaded, 0},
        // OpenGL ES is always direct, even with "force-gfx-mt".
        {1, 3, 4, false, 0, 11, kGfxCreateDirect | kGfxCreateThreaded, 0},
        {1, 2, 1, false, 0, 8, kGfxCreateDirect | kGfxCreateThreaded, 0},
        {2, 2, 4, false, 0, 8, kGfxCreateDirect, 0},
        // Metal goes behind a client: threaded, or on the calling thread.
        {1, 4, 1, false, 0, 16, kGfxCreateThreaded, 1},
        {2, 4, 4, false, 0, 16, 0, 2},
        {3, 4, 4, false, 0, 16, kGfxCreateThreaded, 1},
        {3, 4, 1, false, 0, 16, 0, 2},
        {3, 4, 4, true, 0, 16, 0, 2},
        // Unknown selections map to code 4.
        {3, 5, 4, false, 0, 4, kGfxCreateDirect | kGfxCreateThreaded, 0},
        {3, 0, 1, false, 0, 4, kGfxCreateDirect, 0},
        // Caller flags are combined in.
        {3, 3, 1, false, kGfxCreateDontInstall, 11, kGfxCreateDirect | kGfxCreateDontInstall, 0},
    };
    for (const Case& c : cases) {
        const GfxCreationDecision d = DecideGfxDeviceCreation(c.option, c.api, c.processors, c.batch, c.callerFlags);
        EXPECT_EQ(c.renderer, d.rendererCode) << c.option << " " << c.api << " " << c.processors;
        EXPECT_EQ(c.flags, d.flags) << c.option << " " << c.api << " " << c.processors;
        EXPECT_EQ(c.clientMode, d.clientThreadingMode) << c.option << " " << c.api << " " << c.processors;
    }
}

// The context the rendering-API selection makes, for the OpenGL ES device to start on.
struct SelectedContext
{
    SelectedContext() : context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3))
    {
        ShellSetSelectionContextGLES(context.get());
    }
    ~SelectedContext()
    {
        ShellReleaseContextsGLES();
        ShellSetSelectionContextGLES(nullptr);
        EAGLContext::SetCurrentContext(nullptr);
    }
    std::unique_ptr<EAGLContext> context;
};

TEST(GfxDeviceCreation, DirectDevicesByRendererCode)
{
    for (int code : {8, 11, 17})
        EXPECT_EQ(nullptr, CreateDirectGfxDevice(code, false)) << "no master context: " << code;
    SelectedContext selected;
    ASSERT_NE(nullptr, selected.context);
    ShellSetRenderingAPI(3);
    for (int code : {8, 11, 17}) {
        GfxDevice* device = CreateDirectGfxDevice(code, false);
        ASSERT_NE(nullptr, device) << code;
        EXPECT_EQ(code, device->GetRenderer());
        VorlaDelete(device, kMemLabelGfxDevice);
    }
    ShellSetRenderingAPI(0);
    for (int code : {4, 9, 10, 12, 15, 16, 18, -1})
        EXPECT_EQ(nullptr, CreateDirectGfxDevice(code, false)) << code;
    EXPECT_EQ(nullptr, CreateClientGfxDevice(16, kGfxCreateThreaded)) << "no device client exists yet";
}

int s_BeforeCreateCalls = 0;
int s_CapsReadyCalls = 0;
void CountBeforeCreate()
{
    ++s_BeforeCreateCalls;
}
void CountCapsReady()
{
    ++s_CapsReadyCalls;
}

TEST(GfxDeviceCreation, CreateInstallsTheDeviceAndItsTables)
{
    SelectedContext selected;
    ASSERT_NE(nullptr, selected.context);
    GetEngineCallbacks().onBeforeGfxDeviceCreate.Register(CountBeforeCreate);
    GetEngineCallbacks().onGraphicsCapsReady.Register(CountCapsReady);

    ShellSetRenderingAPI(5);
    EXPECT_EQ(nullptr, CreateGfxDevice(0)) << "selection 5 has no device";
    EXPECT_FALSE(IsGfxDevicePresent());

    ShellSetRenderingAPI(3);
    GfxDevice* loose = CreateGfxDevice(kGfxCreateDontInstall);
    ASSERT_NE(nullptr, loose);
    EXPECT_FALSE(IsGfxDevicePresent()) << "flag bit 5 installs nothing";
    EXPECT_FALSE(IsTextureHandleMapCreated());
    VorlaDelete(loose, kMemLabelGfxDevice);

    const int callsBefore = s_BeforeCreateCalls;
    GfxDevice* device = CreateGfxDevice(0);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(callsBefore + 1, s_BeforeCreateCalls);
    EXPECT_EQ(device, &GetGfxDevice());
    EXPECT_EQ(device, &GetUnderlyingGfxDevice());
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    EXPECT_TRUE(IsTextureHandleMapCreated());
    EXPECT_EQ(device->GetBackBufferColorSurface(), device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(2, s_CapsReadyCalls);

    GetGraphicsCapabilities().rendererString = "Test renderer";
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_FALSE(IsTextureHandleMapCreated());
    EXPECT_TRUE(GetGraphicsCapabilities().rendererString.empty());
    ShellSetRenderingAPI(0);
    GetEngineCallbacks().onBeforeGfxDeviceCreate.Unregister(CountBeforeCreate);
    GetEngineCallbacks().onGraphicsCapsReady.Unregister(CountCapsReady);
}

} // namespace
