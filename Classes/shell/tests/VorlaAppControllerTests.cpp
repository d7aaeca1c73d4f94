// The delegate on the engine started by the test program: the rendering-API choice, the
// display link's frame intervals and ticks, the frame rules and the quit path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/PlayerShell.h"
#include "Classes/ShellFlags.h"
#include "Classes/VorlaAppController.h"
#include "Platform/eagl/EAGLContext.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/tests/FakeRunLoopClock.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/PlayerPause.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/FrameRate.h"

namespace {

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterVorlaAppController();
        UIDevice::Current().systemVersion = "9.3";
        DetectIOSVersionFlags();
        gDidResignActive = false;
        gSkipPresent = false;
        gEngineReady = false;
        ResetRenderingAPISelection();
        m_Controller = static_cast<VorlaAppController*>(ObjCCreateInstance(ObjCGetClass("VorlaAppController")));
        ObjCSend(m_Controller, "init");
    }
    void TearDown() override
    {
        NSRunLoop::Main().Reset();
        delete m_Controller;
        SetPlayerPause(kPlayerRunning, false);
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        if (m_Build != nullptr)
            DestroySingleObject(m_Build);
        ShellSetEAGLContext(nullptr);
        ResetRenderingAPISelection();
        UIDevice::Current().systemVersion = "9.3";
        DetectIOSVersionFlags();
    }
    void UseGraphicsAPIs(const std::vector<int>& codes)
    {
        if (m_Build == nullptr) {
            m_Build = static_cast<BuildSettings*>(
                CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            m_Build->Reset();
            SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
        }
        m_Build->m_GraphicsAPIs.clear();
        for (int code : codes)
            m_Build->m_GraphicsAPIs.push_back(code);
    }
    void Tick(double seconds) { NSRunLoop::Main().Run(m_Clock.now + seconds); }

    FakeRunLoopClock m_Clock;
    VorlaAppController* m_Controller = nullptr;
    BuildSettings* m_Build = nullptr;
};

std::string AssertionText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const NSAssertionException& failure) {
        return failure.what();
    }
    return std::string();
}

TEST(RenderingAPIList, FirstThreeKnownCodesInOrder)
{
    const struct
    {
        std::vector<int> codes;
        std::vector<int> apis;
    } cases[] = {
        {{16, 99, 8, 11}, {4, 2}}, {{}, {2}},        {{99}, {2}}, {{16, 11, 8}, {4, 3, 2}},
        {{5, 6, 7, 11}, {2}},      {{8, 8}, {2, 2}},
    };
    for (const auto& c : cases) {
        int apis[3] = {-1, -1, -1};
        const int count = RenderingAPIListFromCodes(c.codes.data(), static_cast<int>(c.codes.size()), 3, apis);
        EXPECT_EQ(c.apis, std::vector<int>(apis, apis + count)) << c.codes.size();
    }
}

TEST_F(ShellTest, SelectsTheFirstAPIThatStarts)
{
    const struct
    {
        const char* version;
        std::vector<int> codes;
        int selected;
    } cases[] = {
        // The kit's stand-in starts Metal (code 16) from 8.0 on.
        {"9.3", {16, 99, 8, 11}, 4},
        // Metal needs 8.0: on 7.1 it is skipped and ES 3 starts.
        {"7.1", {16, 11, 8}, 3},
        {"9.3", {11, 16, 8}, 3},
        // ES 3 is past the three places: ES 2.
        {"9.3", {99, 8, 11}, 2},
        {"10.0", {}, 2},
        // ES 3 needs 7.0, and 6.1.2 orders before it (numbers, not text).
        {"6.1.2", {11, 8}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ResetRenderingAPISelection();
        UIDevice::Current().systemVersion = c.version;
        DetectIOSVersionFlags();
        UseGraphicsAPIs(c.codes);
        ObjCSend(m_Controller, "selectRenderingAPI");
        EXPECT_EQ(c.selected, VorlaSelectedRenderingAPI());
        EXPECT_EQ(c.selected, ObjCSend(m_Controller, "renderingAPI"));
        if (c.selected == 4) {
            EXPECT_NE(nullptr, ShellGetSelectionDeviceMetal()) << "the kit's device is opened";
            continue;
        }
        ASSERT_NE(nullptr, ShellGetEAGLContext());
        // The context keeps the level that was asked for.
        EXPECT_EQ(c.selected, static_cast<int>(ShellGetEAGLContext()->GetAPI()));
    }
    EXPECT_EQ("[VorlaAppController selectRenderingApi] called twice",
              AssertionText([&] { ObjCSend(m_Controller, "selectRenderingAPI"); }));
}

TEST_F(ShellTest, NoAPIMeansNoneSelected)
{
    UIDevice::Current().systemVersion = "6.0";
    DetectIOSVersionFlags();
    UseGraphicsAPIs({16, 11});
    ObjCSend(m_Controller, "selectRenderingAPI");
    EXPECT_EQ(0, VorlaSelectedRenderingAPI());
    EXPECT_EQ("[VorlaAppController renderingAPI] called before [VorlaAppController selectRenderingApi]",
              AssertionText([&] { ObjCSend(m_Controller, "renderingAPI"); }));
}

TEST(SystemVersion, ComparesNumbers)
{
    EXPECT_TRUE(SystemVersionAtLeast("8.10", "8.2"));
    EXPECT_FALSE(SystemVersionAtLeast("7.1", "8.0"));
    EXPECT_TRUE(SystemVersionAtLeast("9.0", "9.0"));
    EXPECT_TRUE(SystemVersionAtLeast("9", "9.0"));
    EXPECT_FALSE(SystemVersionAtLeast("9.0", "9.0.1"));
}

TEST(DefaultOrientation, RequestedOrientation)
{
    const int expected[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft, kAutoRotation};
    for (int setting = 0; setting < 5; ++setting)
        EXPECT_EQ(expected[setting], RequestedOrientationForSetting(setting)) << setting;
    EXPECT_EQ(4, RequestedOrientationForSetting(2));
    EXPECT_EQ(3, RequestedOrientationForSetting(3));
    EXPECT_EQ(kScreenOrientationUnknown, RequestedOrientationForSetting(5));
    EXPECT_EQ(kScreenOrientationUnknown, RequestedOrientationForSetting(-1));
}

TEST_F(ShellTest, SubclassesThatAnswerWithdrawnSelectorsStopInInit)
{
    const struct
    {
        const char* selector;
        const char* text;
    } cases[] = {
        {"createVorlaViewImpl", "createVorlaViewImpl is deprecated and will not be called. Override createVorlaView"},
        {"createViewHierarchyImpl",
         "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController"},
        {"createViewHierarchy", "createViewHierarchy is deprecated and will not be implemented. Use createUI"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("TestController_") + c.selector;
        ObjCClass* cls = ObjCRegisterClass(name.c_str(), "VorlaAppController");
        ObjCClassAddMethod(
            cls, c.selector, [](NSObject*, void*) -> intptr_t { return 0; }, "v16@0:8");
        std::unique_ptr<NSObject> object(ObjCCreateInstance(cls));
        EXPECT_EQ(c.text, AssertionText([&] { ObjCSend(object.get(), "init"); }));
    }
    // The class itself answers none of them.
    EXPECT_EQ("", AssertionText([&] { ObjCSend(m_Controller, "init"); }));
}

TEST_F(ShellTest, FrameIntervalFromTheTargetFrameRate)
{
    SetTargetFrameRate(0);
    ObjCSend(m_Controller, "createDisplayLink");
    // At creation the rate is clamped first: 0 -> 30 -> every second refresh.
    EXPECT_EQ(2, m_Controller->_displayLink->GetFrameInterval());

    const int cases[][2] = {{60, 1}, {30, 2}, {45, 1}, {20, 3}, {120, 1}, {0, 1}, {-1, 1}, {1, 60}};
    for (const auto& c : cases) {
        // A script's change reaches the delegate unclamped.
        SetTargetFrameRate(c[0]);
        EXPECT_EQ(c[1], m_Controller->_displayLink->GetFrameInterval()) << c[0];
    }
    SetTargetFrameRate(-1);
}

TEST_F(ShellTest, DisplayLinkRunsOnePlayerLoopPassPerTick)
{
    gEngineReady = true;
    SetTargetFrameRate(20);
    ObjCSend(m_Controller, "createDisplayLink");
    ASSERT_EQ(3, m_Controller->_displayLink->GetFrameInterval());
    const long before = ShellGetFrameCount();
    Tick(1.0);
    EXPECT_NEAR(20, ShellGetFrameCount() - before, 1);
    EXPECT_FALSE(m_Controller->_displayLink->IsPaused());

    // A long frame does not make up for the ticks it missed.
    m_Clock.now += 0.5;
    const long afterStall = ShellGetFrameCount();
    Tick(0.2);
    EXPECT_NEAR(4, ShellGetFrameCount() - afterStall, 1);
    SetTargetFrameRate(-1);
}

TEST_F(ShellTest, TouchesArePumpedOnlyAtIntervalOneWithSeveralProcessors)
{
    int polls = 0;
    NSRunLoop::Main().AddInputSource([&polls] { ++polls; });
    ObjCSend(m_Controller, "createDisplayLink");
    const struct
    {
        int processors;
        int fps;
        int pumped;
    } cases[] = {{1, 60, 0}, {4, 60, 1}, {4, 30, 0}, {2, 0, 1}};
    for (const auto& c : cases) {
        m_Controller->_processorCount = c.processors;
        ShellCallbackFramerateChange(c.fps);
        polls = 0;
        ObjCSend(m_Controller, "processTouchEvents");
        EXPECT_EQ(c.pumped, polls) << c.processors << " " << c.fps;
    }
}

TEST_F(ShellTest, PausedOrResignedFramesRunNoLoop)
{
    gEngineReady = true;
    ObjCSend(m_Controller, "createDisplayLink");
    long frames = ShellGetFrameCount();
    ObjCSend(m_Controller, "repaint");
    EXPECT_EQ(++frames, ShellGetFrameCount());

    SetPlayerPause(kPlayerPaused, false);
    ObjCSend(m_Controller, "repaint");
    ObjCSend(m_Controller, "repaintDisplayLink");
    EXPECT_EQ(frames, ShellGetFrameCount());
    SetPlayerPause(kPlayerRunning, false);

    gDidResignActive = true;
    Tick(0.5);
    ObjCSend(m_Controller, "repaintDisplayLink");
    EXPECT_EQ(frames, ShellGetFrameCount());
    EXPECT_FALSE(m_Controller->_displayLink->IsPaused());
}

TEST_F(ShellTest, TheForcedStartUpFrameIsNotPresented)
{
    UseGraphicsAPIs({11});
    ObjCSend(m_Controller, "selectRenderingAPI");
    ASSERT_EQ(3, VorlaSelectedRenderingAPI());
    // The OpenGL ES device on Mesa, presenting through the shell.
    ASSERT_TRUE(ShellCreateGfxDevice());
    EXPECT_TRUE(gRenderingInited);
    const long presented = ShellGetPresentedFrameCount();
    const long frames = ShellGetFrameCount();
    // The start-up frame, then the repaint that follows it.
    ObjCSend(m_Controller, "showGameUI");
    EXPECT_TRUE(gEngineReady);
    EXPECT_EQ(frames + 2, ShellGetFrameCount());
    EXPECT_EQ(presented + 1, ShellGetPresentedFrameCount());

    gSkipPresent = true;
    ObjCSend(m_Controller, "callbackPresent:");
    gSkipPresent = false;
    gDidResignActive = true;
    ObjCSend(m_Controller, "callbackPresent:");
    EXPECT_EQ(presented + 1, ShellGetPresentedFrameCount());
    ShellShutdownEngine();
    EXPECT_FALSE(IsGfxDevicePresent());
}

// Last: the quit path is taken once per process.
TEST_F(ShellTest, AScriptsQuitRunsTheQuitHandlerAndNoFramesFollow)
{
    gEngineReady = true;
    int quits = 0;
    m_Controller->_quitHandler = [&quits] { ++quits; };
    InputManager* input = static_cast<InputManager*>(
        CreateObjectByClassID(InputManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    input->Reset();
    SetManagerInContext(ManagerContext::kInputManager, input);
    ObjCSend(m_Controller, "createDisplayLink");
    Tick(0.5);
    EXPECT_EQ(0, quits);
    EXPECT_GT(ShellGetFrameCount(), 0);

    // The request a script makes: the frame that sees it ends the engine.
    input->SetQuitRequested(true);
    Tick(0.5);
    EXPECT_EQ(1, quits);
    EXPECT_TRUE(gDidResignActive);
    const long frames = ShellGetFrameCount();
    Tick(1.0);
    EXPECT_EQ(frames, ShellGetFrameCount());
    EXPECT_EQ(1, quits);
    SetManagerInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

} // namespace
