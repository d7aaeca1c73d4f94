// The viewport fitter started in the player loop on screens and render targets of several
// shapes; the log history fed by the engine's log callback; the caller's name and the
// debug forwarders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/debug/CameraViewportFitter.h"
#include "Game/framework/debug/DebugTools.h"
#include "Game/framework/debug/LogUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace DebugTests {

// Outer calls Inner, which asks for its caller's name.
class CallerProbe final : public System::Object
{
    TARNIC_CLASS(CallerProbe, System::Object)
    void Outer();
    void Inner();

    Ref<System::String> m_Name;
    int32_t m_Calls;
};

// Out of line, as the stack trace maps frames to the methods' own symbols.
__attribute__((noinline)) void CallerProbe::Outer()
{
    Inner();
    ++m_Calls;
}

__attribute__((noinline)) void CallerProbe::Inner()
{
    m_Name = Game::LogUtil::GetCallerName();
    ++m_Calls;
}

} // namespace DebugTests

TARNIC_DEFINE_CLASS(DebugTests::CallerProbe, "DebugTests", "CallerProbe", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, DebugTests::CallerProbe, Outer);
    TARNIC_METHOD(b, DebugTests::CallerProbe, Inner);
})

namespace {

using Game::CameraViewportFitter;
using Game::LogUtil;
using VorlaEngine::LogType;

// Cameras build their device states on the recording device.
class DebugLevel : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        LoadedLevelTest::SetUp();
    }
    void TearDown() override
    {
        LoadedLevelTest::TearDown();
        SetGfxDevice(m_Previous);
    }

    // A live GameObject with the fitter (and a camera, unless told not to).
    CameraViewportFitter* AddFitter(bool withCamera = true)
    {
        ::ScriptBehaviour* behaviour = Add(CameraViewportFitter::StaticClass());
        EXPECT_NE(nullptr, behaviour);
        if (withCamera) {
            EngineString error;
            m_Camera = static_cast<::Camera*>(
                AddComponent(*behaviour->GetGameObjectPtr(), ::Camera::kClassID, nullptr, &error));
            EXPECT_NE(nullptr, m_Camera) << error.c_str();
        }
        return dynamic_cast<CameraViewportFitter*>(static_cast<TarnicObject*>(behaviour->GetInstance()));
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    ::Camera* m_Camera = nullptr;
};

TEST_F(DebugLevel, TheFitterFitsItsCameraAtStartUp)
{
    const struct
    {
        int screenWidth, screenHeight;
        int marginX;
        int targetWidth, targetHeight; // 0: the screen
        float x, y, width, height;
    } cases[] = {
        // Portrait: letterbox bars above and below.
        {640, 1136, 0, 0, 0, 0, 0.341549f, 1, 0.316901f},
        // Slightly narrower than the design area.
        {1136, 640, 0, 0, 0, 0, 0.00078125f, 1, 0.9984375f},
        // The same shape: the whole screen.
        {1920, 1080, 0, 0, 0, 0, 0, 1, 1},
        // A margin is counted into the fitted area.
        {640, 1136, 40, 0, 0, 40.0f / 1320, (1 - 640.0f * 720 / (1136.0f * 1320)) * 0.5f, 1280.0f / 1320,
         640.0f * 720 / (1136.0f * 1320)},
        // Wider than the design area: pillarbox bars, the margin in the fitted area's units.
        {2560, 1080, 40, 0, 0, 0.13671875f, 0, 0.75f, 1},
        // A render target decides the shape, not the screen.
        {640, 1136, 0, 200, 100, 0.0555556f, 0, 0.8888889f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + " margin " +
                     std::to_string(c.marginX) + " target " + std::to_string(c.targetWidth));
        GetScreenManager().SetResolutionImmediate(c.screenWidth, c.screenHeight, true, 0);
        CameraViewportFitter* fitter = AddFitter();
        ASSERT_NE(nullptr, fitter);
        EXPECT_EQ(1280, fitter->m_DesignWidth);
        EXPECT_EQ(720, fitter->m_DesignHeight);
        fitter->m_MarginX = c.marginX;
        Ref<VorlaEngine::RenderTexture> target;
        if (c.targetWidth != 0) {
            target = TarnicNew<VorlaEngine::RenderTexture>(c.targetWidth, c.targetHeight, 0, 0);
            static_cast<VorlaEngine::Camera*>(GetManagedWrapper(m_Camera))->set_targetTexture(target);
        }
        Frame();
        const Rectf& rect = m_Camera->GetNormalizedViewportRect();
        EXPECT_NEAR(c.x, rect.x, 1e-6f);
        EXPECT_NEAR(c.y, rect.y, 1e-6f);
        EXPECT_NEAR(c.width, rect.width, 1e-6f);
        EXPECT_NEAR(c.height, rect.height, 1e-6f);
        EXPECT_FLOAT_EQ(360.0f, m_Camera->GetOrthographicSize());
        EXPECT_FALSE(fitter->get_useGUILayout());
        if (target) {
            static_cast<VorlaEngine::Camera*>(GetManagedWrapper(m_Camera))->set_targetTexture(nullptr);
            VorlaEngine::Object::DestroyImmediate(target);
        }
    }

    // Without a camera the start-up fails with the null-reference error, logged by the
    // engine; the next frames go on.
    LogCapture log;
    CameraViewportFitter* lone = AddFitter(false);
    ASSERT_NE(nullptr, lone);
    Frame();
    EXPECT_TRUE(log.Contains("NullReferenceException"));
    Frame();
}

// The engine's log callback, called by name as the engine calls it.
void CallLogCallback(const char* condition, const char* stackTrace, int type)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.application_CallLogCallback);
    ASSERT_NE(nullptr, method);
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushObject(tarnic_string_new(condition));
    invocation.m_Arguments.PushObject(stackTrace != nullptr ? tarnic_string_new(stackTrace) : nullptr);
    invocation.m_Arguments.PushEnum(type);
    invocation.m_Arguments.PushBoolean(true);
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
    EXPECT_EQ(nullptr, exception);
}

std::vector<std::string> History()
{
    std::vector<std::string> lines;
    Ref<LogUtil::History> history = LogUtil::GetStatics().s_History;
    if (!history)
        return lines;
    Ref<Array<Ref<System::String>>> all = history->ToArray();
    for (int32_t i = 0; i < all->GetLength(); ++i)
        lines.push_back(tarnic_string_to_utf8(all[i].Get()));
    return lines;
}

class LogHistory : public DebugLevel
{
protected:
    void SetUp() override
    {
        DebugLevel::SetUp();
        LogUtil::GetStatics().s_History = nullptr;
        TarnicClass* application = VorlaEngine::Application::StaticClass();
        TarnicEnsureStatics(application);
        m_Statics = static_cast<VorlaEngine::Application::Statics*>(application->m_StaticFields);
        m_Statics->s_LogCallbackHandler =
            TarnicNewStaticDelegate<VorlaEngine::Application::LogMessageCallback, &LogUtil::OnLogMessage>(
                LogUtil::StaticClass());
    }
    void TearDown() override
    {
        m_Statics->s_LogCallbackHandler = nullptr;
        LogUtil::GetStatics().s_History = nullptr;
        DebugLevel::TearDown();
    }

    VorlaEngine::Application::Statics* m_Statics = nullptr;
};

TEST_F(LogHistory, KeepsTheLast30LinesOfWarningsErrorsAndExceptions)
{
    const struct
    {
        const char* condition;
        const char* stackTrace;
        int type;
        const char* line; // null: nothing recorded
    } cases[] = {
        {"shown", "at A\nat B\n", 2, "[Warning] shown\nat A\n"},
        {"failed", "at A\nat B", 0, "[Error] failed\nat A\n"},
        {"asserted", "at A\n", 1, "[Error] asserted\nat A\n"},
        {"one line", "at A", 0, "[Error] one line\n"},
        {"thrown", "at A\nat B", 4, "[Error] thrown\nat A\nat B"},
        {"chatter", "at A\n", 3, nullptr},
        {"no trace", nullptr, 0, "[Error] no trace\n"},
        {"no trace", nullptr, 2, "[Warning] no trace\n"},
        {"unknown", "at A\n", 9, "unknown\n"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        CallLogCallback(c.condition, c.stackTrace, c.type);
        if (c.line != nullptr)
            expected.push_back(c.line);
        EXPECT_EQ(expected, History()) << c.condition;
    }

    // The 31st line drops the oldest.
    LogUtil::GetStatics().s_History = nullptr;
    for (int i = 1; i <= 31; ++i)
        CallLogCallback(("w" + std::to_string(i)).c_str(), "t\n", 2);
    const std::vector<std::string> lines = History();
    ASSERT_EQ(30u, lines.size());
    EXPECT_EQ("[Warning] w2\nt\n", lines.front());
    EXPECT_EQ("[Warning] w31\nt\n", lines.back());
    CallLogCallback("more chatter", "t\n", 3);
    EXPECT_EQ(lines, History());
}

TEST_F(DebugLevel, CallerNamesAndTheDebugForwarders)
{
    Ref<DebugTests::CallerProbe> probe = TarnicNew<DebugTests::CallerProbe>();
    probe->Outer();
    EXPECT_EQ(2, probe->m_Calls);
    ASSERT_TRUE(probe->m_Name);
    EXPECT_EQ("Outer", tarnic_string_to_utf8(probe->m_Name.Get()));

    EXPECT_EQ(VorlaEngine::Debug::get_isDebugBuild(), Game::DebugTools::IsDebugBuild());
    LogCapture log;
    Game::DebugTools::LogWarning(tarnic_string_new("tools warning"));
    Game::DebugTools::LogError(tarnic_string_new("tools error"), nullptr);
    Game::LogUtil::Log(tarnic_string_new("util log"));
    EXPECT_TRUE(log.Contains("tools warning"));
    EXPECT_TRUE(log.Contains("tools error"));
    EXPECT_TRUE(log.Contains("util log"));
}

} // namespace
