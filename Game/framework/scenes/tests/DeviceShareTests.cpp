// The device information read at start-up and the screenshot share, from a script's
// Update in the player loop: the share's capture written by the OpenGL ES device under
// Mesa at the end of the frame, and the share requests as the platform keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Game/app/GameManager.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/device/ScreenshotTool.h"
#include "Game/framework/device/ShareSheet.h"
#include "Game/testing/GameTestDomain.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/player/capture/ScreenCapture.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace DeviceShareTests {

// Runs the hook once, in its next Update.
class Runner : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Runner, VorlaEngine::ScriptBehaviour)
    static inline std::function<void(Runner&)> s_OnUpdate;
    void Update()
    {
        if (!s_OnUpdate)
            return;
        std::function<void(Runner&)> hook = std::move(s_OnUpdate);
        s_OnUpdate = nullptr;
        hook(*this);
    }
};

} // namespace DeviceShareTests

TARNIC_DEFINE_CLASS(DeviceShareTests::Runner, "DeviceShareTests", "Runner",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, DeviceShareTests::Runner, Update); })

namespace DeviceShareTests {
namespace {

using Game::DeviceInfo;
using Game::ShareSheet;
using Items = std::vector<std::vector<std::string>>;

Ref<System::String> Text(const char* text)
{
    return text != nullptr ? Ref<System::String>(tarnic_string_new(text)) : Ref<System::String>();
}

std::string Utf8(Ref<System::String> text)
{
    return text ? tarnic_string_to_utf8(text.Get()) : std::string("<null>");
}

std::string ScreenshotFile()
{
    return GameTestPersistentFolder() + "/screenshot.png";
}

bool IsPNGFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char signature[4] = {};
    in.read(signature, 4);
    return in && std::string(signature, 4) == "\x89PNG";
}

// A fresh device information started on the runner, as the root manager starts it.
Ref<DeviceInfo> StartDeviceInfo(Runner& runner)
{
    Ref<DeviceInfo> info = TarnicNew<DeviceInfo>();
    runner.StartCoroutine(info->StartUp(&runner));
    return info;
}

template <class Base> class WithRunner : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ClearNativeShareRequests();
        std::filesystem::remove(ScreenshotFile());
        m_Runner = this->Add(Runner::StaticClass());
        ASSERT_NE(nullptr, m_Runner);
    }
    void TearDown() override
    {
        Runner::s_OnUpdate = nullptr;
        // A capture the frames never took would be written by a later program's frame.
        if (IsScreenCapturePending()) {
            LogCapture log;
            CaptureScreenFromBackBuffer();
        }
        ClearNativeShareRequests();
        Base::TearDown();
        // The coroutines' native records go with their managed handles' finalizers.
        tarnic_gc_collect();
        tarnic_gc_wait_for_pending_finalizers();
    }
    // The hook runs in the Update of the next frame.
    void InUpdate(std::function<void(Runner&)> hook, double seconds = 0.1)
    {
        bool ran = false;
        Runner::s_OnUpdate = [&](Runner& runner) {
            ran = true;
            hook(runner);
        };
        this->Frame(seconds);
        EXPECT_TRUE(ran);
    }

    ::ScriptBehaviour* m_Runner = nullptr;
};

typedef WithRunner<LoadedLevelTest> Device;
typedef WithRunner<MesaLoadedLevelTest> DeviceOnMesa;

TEST_F(Device, PlatformCodesFollowTheEnginesPlatformNumbers)
{
    const struct
    {
        int32_t engine;
        int32_t code;
    } cases[] = {{0, 4}, {1, 4}, {2, 3}, {7, 3}, {8, 1}, {11, 2}, {3, 0}, {-1, 0}, {9, 0}, {31, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.code, DeviceInfo::PlatformCodeFor(c.engine)) << c.engine;
    InUpdate([](Runner& runner) {
        StartDeviceInfo(runner);
        EXPECT_EQ(1, DeviceInfo::GetPlatformCode()) << "this player is platform 8";
    });
}

TEST_F(Device, StartUpReadsTheScreenOnceAndTheRenderingSizeFollowsSetScreenSize)
{
    ScreenManager& screen = GetScreenManager();
    const int width = screen.GetWidth();
    const int height = screen.GetHeight();
    screen.SetResolutionImmediate(1242, 2208, true, 0);
    InUpdate([](Runner& runner) {
        DeviceInfo::GetStatics().s_Instance = nullptr;
        bool raised = false;
        try {
            DeviceInfo::GetScreenSize();
        } catch (const TarnicExceptionWrapper& wrapper) {
            raised = wrapper.GetException()->GetClass() == System::NullReferenceException::StaticClass();
        }
        EXPECT_TRUE(raised) << "no instance before the start-up";

        Ref<DeviceInfo> info = TarnicNew<DeviceInfo>();
        EXPECT_EQ(640.0f, info->m_ScreenSize.x);
        EXPECT_EQ(1136.0f, info->m_ScreenSize.y);
        runner.StartCoroutine(info->StartUp(&runner));
        // The coroutine ended within its first step.
        EXPECT_EQ(1242.0f, DeviceInfo::GetStartSize().x);
        EXPECT_EQ(2208.0f, DeviceInfo::GetStartSize().y);
        EXPECT_EQ(2208.0f, DeviceInfo::GetStartSizeCopy().y);
        EXPECT_EQ(1242.0f, DeviceInfo::GetStartSizeWithoutBar().x);
        EXPECT_EQ(2168.0f, DeviceInfo::GetStartSizeWithoutBar().y);
        EXPECT_EQ(40.0f, DeviceInfo::GetBarHeight());
        EXPECT_NEAR(20.58f, DeviceInfo::GetBarHeightVirtual(), 0.005f);
        EXPECT_EQ(1242.0f, DeviceInfo::GetScreenSize().x);
        EXPECT_EQ(2208.0f, DeviceInfo::GetScreenSize().y);
        EXPECT_EQ(ScreenshotFile(), Utf8(DeviceInfo::GetScreenshotPath()));
        EXPECT_EQ(ScreenshotFile(), Utf8(Game::ScreenshotTool::GetScreenshotPath()));

        DeviceInfo::SetScreenSize(720, 1280);
        EXPECT_EQ(720.0f, DeviceInfo::GetScreenSize().x);
        EXPECT_EQ(1280.0f, DeviceInfo::GetScreenSize().y);
        EXPECT_EQ(2208.0f, DeviceInfo::GetStartSize().y) << "the start size stays";
    });
    screen.SetResolutionImmediate(width, height, true, 0);
}

TEST_F(Device, ShareTextsReachTheNativeShareAsGiven)
{
    // An image path counts only when it names a file.
    std::ofstream(GameTestPersistentFolder() + "/picture.png") << "png";
    const std::string picture = GameTestPersistentFolder() + "/picture.png";
    const struct
    {
        const char* text;
        const char* second;
        const char* image;
        std::vector<std::string> items;
    } cases[] = {
        {nullptr, nullptr, nullptr, {"", ""}},
        {"hi", nullptr, nullptr, {"hi", ""}},
        {"hi", "there", "", {"hi", "there"}},
        {"caf\xc3\xa9 \xe2\x98\x85", "b", picture.c_str(), {"caf\xc3\xa9 \xe2\x98\x85", "b", picture}},
        {"hi", "b", "/nowhere/none.png", {"hi", "b"}},
    };
    InUpdate([&](Runner&) {
        for (const auto& c : cases)
            ShareSheet::Share(Text(c.text), Text(c.second), Text(c.image));
        ShareSheet::Share(Text("one"));
        ShareSheet::Share(Text("one"), Text("two"));
    });
    Items expected;
    for (const auto& c : cases)
        expected.push_back(c.items);
    expected.push_back({"one", ""});
    expected.push_back({"one", "two"});
    EXPECT_EQ(expected, NativeShareRequests());
    std::filesystem::remove(picture);
}

TEST_F(Device, TheToolsShareWithImageBeforeAnyCaptureSharesNoImage)
{
    ::ScriptBehaviour* tool = Add(Game::ScreenshotTool::StaticClass());
    ASSERT_NE(nullptr, tool);
    Game::ScreenshotTool* instance =
        dynamic_cast<Game::ScreenshotTool*>(static_cast<TarnicObject*>(tool->GetInstance()));
    ASSERT_NE(nullptr, instance);
    InUpdate([&](Runner&) {
        instance->ShareTextsWithScreenshot();
        instance->ShareTexts();
        instance->Capture();
    });
    const Items expected = {{Game::ScreenshotTool::kShareText, ""}, {Game::ScreenshotTool::kShareText, ""}};
    EXPECT_EQ(expected, NativeShareRequests());
    EXPECT_EQ(ScreenshotFile(), GetPendingScreenCapturePath());
}

TEST_F(Device, AShareWhoseCaptureNeverComesEndsAfterFiveSecondsWithNothingShared)
{
    // Frames here draw on no device that can read its frame: the file never appears.
    LogCapture log;
    InUpdate([](Runner& runner) {
        StartDeviceInfo(runner);
        runner.StartCoroutine(Game::GameManager::ShareScreenshot(Text("hi")));
    });
    for (int i = 0; i < 4; ++i)
        Frame(1.0);
    EXPECT_FALSE(log.Contains("ShareScreenshot: the screenshot was not written within 5 seconds"));
    for (int i = 0; i < 3; ++i)
        Frame(1.0);
    EXPECT_TRUE(log.Contains("ShareScreenshot: the screenshot was not written within 5 seconds; nothing is shared"));
    EXPECT_TRUE(NativeShareRequests().empty());
    EXPECT_FALSE(std::filesystem::exists(ScreenshotFile()));
}

TEST_F(DeviceOnMesa, ShareScreenshotDeletesTheOldPictureCapturesThisFrameAndSharesIt)
{
    std::ofstream(ScreenshotFile()) << "the previous picture";
    InUpdate([](Runner& runner) {
        StartDeviceInfo(runner);
        runner.StartCoroutine(Game::GameManager::ShareScreenshot(Text("hi")));
        EXPECT_FALSE(std::filesystem::exists(ScreenshotFile())) << "the old one is deleted first";
    });
    // Written at the end of that frame; shared one frame after the frame that saw it.
    EXPECT_TRUE(IsPNGFile(ScreenshotFile()));
    EXPECT_TRUE(NativeShareRequests().empty());
    Frame();
    EXPECT_TRUE(NativeShareRequests().empty());
    Frame();
    const Items expected = {{"hi", "", ScreenshotFile()}};
    EXPECT_EQ(expected, NativeShareRequests());
    Frame();
    EXPECT_EQ(1u, NativeShareRequests().size());
}

} // namespace
} // namespace DeviceShareTests
