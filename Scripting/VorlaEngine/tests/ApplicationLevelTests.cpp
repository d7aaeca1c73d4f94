// The application services as a script in a loaded "level0" sees them, called from the
// script's Update in the player loop: Debug and the logger with their stack traces, the
// stack-trace utility, Application, Time, scenes, resources, displays and the attribute
// queries the engine makes when it adds a script.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/player/PlayerQuit.h"
#include "Runtime/player/capture/ScreenCapture.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/TextAsset.h"
#include "Runtime/scripting/bindings/AsyncOperationHandle.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/TextAsset.h"
#include "Scripting/VorlaEngine/VorlaException.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/application/AsyncRequests.h"
#include "Scripting/VorlaEngine/application/AttributeHelperEngine.h"
#include "Scripting/VorlaEngine/application/AudioSettings.h"
#include "Scripting/VorlaEngine/application/Display.h"
#include "Scripting/VorlaEngine/application/SceneManager.h"
#include "Scripting/VorlaEngine/application/WaitForSecondsRealtime.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/debug/StackTraceUtility.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

// Script classes whose attributes the engine asks about.
namespace EngineApiAttributes {

class Needy : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Needy, VorlaEngine::ScriptBehaviour)
};
class NeedyChild : public Needy
{
    TARNIC_CLASS(NeedyChild, Needy)
};
class NeedyGrandchild : public NeedyChild
{
    TARNIC_CLASS(NeedyGrandchild, NeedyChild)
};

} // namespace EngineApiAttributes

TARNIC_DEFINE_CLASS(EngineApiAttributes::Needy, "EngineApiAttributes", "Needy", [](TarnicClassBuilder& b) {
    b.Attribute(&VorlaEngine::RequiredComponentsAttribute::StaticClass,
                &VorlaEngine::MakeRequiredComponents<VorlaEngine::Transform>);
    b.Attribute(&VorlaEngine::DisallowMultipleInclusionAttribute::StaticClass);
})
TARNIC_DEFINE_CLASS(EngineApiAttributes::NeedyChild, "EngineApiAttributes", "NeedyChild", TarnicNoMembers)
TARNIC_DEFINE_CLASS(EngineApiAttributes::NeedyGrandchild, "EngineApiAttributes", "NeedyGrandchild",
                    [](TarnicClassBuilder& b) {
                        b.Attribute(&VorlaEngine::RequiredComponentsAttribute::StaticClass,
                                    &VorlaEngine::MakeRequiredComponents<VorlaEngine::GameObject>);
                        b.Attribute(&VorlaEngine::DisallowMultipleInclusionAttribute::StaticClass);
                        b.Attribute(&VorlaEngine::EditorScriptAttribute::StaticClass);
                    })

namespace VorlaEngine::application_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;

namespace {

// What reached the log entry: the mode word, the context id and the traces, through the
// stack-trace provider (every log type asks it while the recorder lives), and the log
// type the callbacks got.
struct Report
{
    std::string message;
    std::string trace;
    int32_t mode = 0;
    int32_t instanceID = 0;
    int logType = -1;
};

class LogRecorder
{
public:
    LogRecorder()
    {
        s_Active = this;
        for (int type = 0; type < kLogTypeCount; ++type) {
            m_Settings[type] = GetStackTraceLogType(type);
            SetStackTraceLogType(type, kStackTraceLogScriptOnly);
        }
        SetScriptingStacktraceProvider(&Provide);
        GetEngineCallbacks().logMessage.Register(Capture);
    }
    ~LogRecorder()
    {
        GetEngineCallbacks().logMessage.Unregister(Capture);
        SetScriptingStacktraceProvider(&AppendManagedStackTraceToLog);
        for (int type = 0; type < kLogTypeCount; ++type)
            SetStackTraceLogType(type, m_Settings[type]);
        s_Active = nullptr;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<Report> reports;

private:
    static bool Provide(const EngineString& message, EngineString& stripped, EngineString& trace, int32_t errorNum,
                        EngineString& file, int32_t& line, int32_t mode, int32_t instanceID)
    {
        const bool result =
            AppendManagedStackTraceToLog(message, stripped, trace, errorNum, file, line, mode, instanceID);
        if (s_Active != nullptr) {
            Report report;
            report.message = message.c_str();
            report.mode = mode;
            report.instanceID = instanceID;
            s_Active->m_Pending.push_back(report);
        }
        return result;
    }
    static void Capture(const EngineString& message, const EngineString& stripped, int logType, bool)
    {
        if (s_Active == nullptr)
            return;
        Report report;
        for (size_t i = 0; i < s_Active->m_Pending.size(); ++i) {
            if (s_Active->m_Pending[i].message == message.c_str()) {
                report = s_Active->m_Pending[i];
                s_Active->m_Pending.erase(s_Active->m_Pending.begin() + static_cast<long>(i));
                break;
            }
        }
        report.message = message.c_str();
        report.trace = stripped.c_str();
        report.logType = logType;
        s_Active->reports.push_back(report);
    }

    int32_t m_Settings[kLogTypeCount];
    std::vector<Report> m_Pending;
    static inline LogRecorder* s_Active = nullptr;
};

Ref<Logger> DefaultLogger()
{
    return Ref<Logger>(dynamic_cast<Logger*>(Debug::get_logger().Get()));
}

typedef ProbeLevelTest ScriptApplication;

// Kept in static storage, which the collector scans, across frames.
Ref<WaitForSecondsRealtime> gWait;

Ref<System::Exception> Chain(const char* innermost)
{
    Ref<System::Exception> inner = TarnicNew<System::ArgumentException>(Text(innermost));
    Ref<System::Exception> middle = TarnicNew<VorlaException>(Text("middle"), inner);
    return TarnicNew<VorlaException>(Text("outer"), middle);
}

} // namespace

TEST_F(ScriptApplication, TheLoggerFiltersByTypeAndExceptionsOnlyByTheEnabledFlag)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<Logger> logger = DefaultLogger();
        ASSERT_TRUE(logger);
        EXPECT_EQ(LogType::Log, logger->get_filterLogType());
        LogCapture log;
        logger->set_filterLogType(LogType::Warning);
        Debug::Log(Text("dropped log"));
        Debug::LogWarning(Text("passed warning"));
        Debug::LogError(Text("passed error"));
        Debug::LogException(TarnicNew<System::InvalidOperationException>(Text("passed exception")));
        logger->set_filterLogType(LogType::Log);
        logger->set_logEnabled(false);
        Debug::LogError(Text("disabled error"));
        Debug::LogException(TarnicNew<System::InvalidOperationException>(Text("disabled exception")));
        logger->set_logEnabled(true);
        EXPECT_FALSE(log.Contains("dropped log"));
        EXPECT_TRUE(log.Contains("passed warning"));
        EXPECT_TRUE(log.Contains("passed error"));
        EXPECT_TRUE(log.Contains("InvalidOperationException: passed exception"));
        EXPECT_FALSE(log.Contains("disabled"));
    });
}

TEST_F(ScriptApplication, ReportsReachTheLogEntryWithTheirModeWordsAndContext)
{
    std::vector<::ScriptBehaviour*> loaded = LoadProbes();
    const int32_t probeID = loaded[0]->GetInstanceID();
    InUpdate([&](Probe& probe) {
        LogRecorder recorder;
        Debug::LogWarning(nullptr, &probe);
        DebugLogHandler::Internal_Log(static_cast<LogType>(5), Text("type five"), nullptr);
        DebugLogHandler::Internal_Log(static_cast<LogType>(7), Text("type seven"), nullptr);
        DebugLogHandler::Internal_Log(static_cast<LogType>(-1), Text("type minus one"), nullptr);
        Debug::Log(Text("plain log"));
        // Off the main thread the context gives no instance id.
        std::thread worker([&] {
            void* token = ScriptingThreadAttach();
            DebugLogHandler::Internal_Log(LogType::Error, Text("from a worker"), &probe);
            ScriptingThreadDetach(token);
        });
        worker.join();
        ASSERT_EQ(6u, recorder.reports.size());
        EXPECT_EQ("Null", recorder.reports[0].message);
        EXPECT_EQ(0x4200, recorder.reports[0].mode);
        EXPECT_EQ(probeID, recorder.reports[0].instanceID);
        EXPECT_EQ(kLogTypeWarning, recorder.reports[0].logType);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(0x204000, recorder.reports[i].mode) << recorder.reports[i].message;
            EXPECT_EQ(kLogTypeAssert, recorder.reports[i].logType);
        }
        EXPECT_EQ(0x4400, recorder.reports[4].mode);
        // The script's own method names its frame of the trace, with its location.
#if VORLA_LINE_TABLES
        EXPECT_NE(std::string::npos, recorder.reports[4].trace.find("EngineApiObjects.Probe:Update() (at "))
            << recorder.reports[4].trace;
#else
        EXPECT_NE(std::string::npos, recorder.reports[4].trace.find("EngineApiObjects.Probe:Update()"))
            << recorder.reports[4].trace;
#endif
        EXPECT_EQ(std::string::npos, recorder.reports[4].trace.find("StackTraceUtility"));
        EXPECT_EQ("from a worker", recorder.reports[5].message);
        EXPECT_EQ(0x4100, recorder.reports[5].mode);
        EXPECT_EQ(0, recorder.reports[5].instanceID);
    });
}

TEST_F(ScriptApplication, StackTracesAndExceptionTexts)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        StackTraceUtility::SetProjectFolder(Text("/VorlaProject/"));
        // A method record without a declaring class, and a real one.
        static TarnicMethodInfo loose = {};
        loose.m_Name = "Loose";
        const TarnicMethodInfo* log = nullptr;
        TarnicClass* debugClass = Debug::StaticClass();
        for (uint16_t i = 0; i < debugClass->m_MethodCount; ++i) {
            if (std::string(debugClass->m_Methods[i]->m_Name) == "LogWarning" &&
                debugClass->m_Methods[i]->m_ParameterCount == 2)
                log = debugClass->m_Methods[i];
        }
        ASSERT_NE(nullptr, log);
        const TarnicMethodInfo* probeUpdate = nullptr;
        for (uint16_t i = 0; i < Probe::StaticClass()->m_MethodCount; ++i) {
            if (std::string(Probe::StaticClass()->m_Methods[i]->m_Name) == "Update")
                probeUpdate = Probe::StaticClass()->m_Methods[i];
        }
        ASSERT_NE(nullptr, probeUpdate);
        using System::Diagnostics::StackFrame;
        using System::Reflection::MethodBase;
        Ref<Array<Ref<StackFrame>>> frames = Array<Ref<StackFrame>>::New(5);
        frames[0] = TarnicNew<StackFrame>(Ref<MethodBase>(TarnicNew<MethodBase>(&loose)), Text("/x.cpp"), 3);
        frames[1] = TarnicNew<StackFrame>(Ref<MethodBase>(TarnicNew<MethodBase>(log)), Text("/y.cpp"), 4);
        frames[2] = TarnicNew<StackFrame>(Ref<MethodBase>(TarnicNew<MethodBase>(probeUpdate)), nullptr, 0);
        frames[3] = TarnicNew<StackFrame>(Ref<MethodBase>(TarnicNew<MethodBase>(probeUpdate)),
                                          Text("/VorlaProject/Assets/Ship.cpp"), 12);
        frames[4] = TarnicNew<StackFrame>(nullptr, Text("/z.cpp"), 5);
        EXPECT_EQ("VorlaEngine.Debug:LogWarning(Object, Object)\n"
                  "EngineApiObjects.Probe:Update()\n"
                  "EngineApiObjects.Probe:Update() (at Assets/Ship.cpp:12)\n",
                  Utf8(StackTraceUtility::FormatStackTrace(TarnicNew<System::Diagnostics::StackTrace>(frames))));

        Ref<System::String> message;
        Ref<System::String> trace;
        StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object>(Chain("innermost").Get()), message,
                                                              trace);
        EXPECT_EQ("ArgumentException: innermost", Utf8(message));
        const std::string text = Utf8(trace);
        // Exceptions never thrown have no frames of their own: only the two outer lines.
        const size_t middle = text.find("\nRethrow as VorlaException: middle\n");
        const size_t outer = text.find("\nRethrow as VorlaException: outer\n");
        EXPECT_NE(std::string::npos, middle) << text;
        EXPECT_NE(std::string::npos, outer) << text;
        EXPECT_LT(middle, outer) << text;
        EXPECT_NE(std::string::npos, text.find("EngineApiObjects.Probe:Update()")) << text;
        EXPECT_EQ("System.ArgumentException: ExtractStringFromExceptionInternal called with null exception",
                  Thrown([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, trace); }));

        EXPECT_EQ("", Utf8(StackTraceUtility::PostprocessStacktrace(nullptr, true)));
        Ref<System::String> raw = Text("  at Game.Ship:Fire () [0x0001a] in: C:\\Game\\Ship.cs:7 \n\n"
                                       "(wrapper managed-to-native) Game.Native:Call()\n"
                                       "VorlaEngine.StackTraceUtility:ExtractStackTrace()\n"
                                       "Game.Ship:Update()\n");
        EXPECT_EQ("Game.Ship:Fire () (at C:/Game/Ship.cs:7)\n",
                  Utf8(StackTraceUtility::PostprocessStacktrace(raw, true)));
        EXPECT_EQ("Game.Ship:Fire () (at C:/Game/Ship.cs:7)\nVorlaEngine.StackTraceUtility:ExtractStackTrace()\n"
                  "Game.Ship:Update()\n",
                  Utf8(StackTraceUtility::PostprocessStacktrace(raw, false)));
        EXPECT_EQ("System.InvalidCastException: Unable to cast object of type 'System.Int32' to type 'System.String'.",
                  Thrown([] { StackTraceUtility::IsSystemStackLine(Ref<System::Object>(TarnicBox<int32_t>(1))); }));
        EXPECT_EQ(-2147467261, TarnicNew<VorlaException>()->get_HResult());
    });
    // The engine's exception logger with a null exception: the utility refuses it.
    InUpdate([&](Probe&) {
        LogCapture log;
        Debug::LogException(nullptr);
        EXPECT_TRUE(log.Contains("Couldn't extract exception string from exception (another exception of class "
                                 "'ArgumentException' was thrown while processing the stack trace)"));
    });
}

TEST_F(ScriptApplication, ApplicationTimeAndScreenshots)
{
    LoadProbes();
    InputManager* input =
        static_cast<InputManager*>(CreateObjectByClassID(13, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_NE(nullptr, input);
    ::Object* previousInput = GetManagerFromContext(ManagerContext::kInputManager);
    SetManagerInContext(ManagerContext::kInputManager, input);
    InUpdate([&](Probe&) {
        EXPECT_EQ(8, Application::get_platform());
        EXPECT_FALSE(Application::get_isEditor());
        EXPECT_EQ(0, Cursor::get_lockState());
        LogCapture log;
        Time::set_timeScale(150.0f);
        EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
        EXPECT_EQ(1.0f, Time::get_timeScale());
        Time::set_timeScale(0.5f);
        EXPECT_EQ(0.5f, Time::get_timeScale());
        Time::set_timeScale(1.0f);

        for (const char* name : {"../x.png", "", ".", "..", "a/b.png", "a\\b.png"}) {
            log.messages.clear();
            Application::CaptureScreenshot(Text(name));
            EXPECT_FALSE(IsScreenCapturePending()) << name;
            EXPECT_EQ(1u, log.messages.size()) << name;
        }
        Application::CaptureScreenshot(Text("a.png"), 40);
        EXPECT_TRUE(IsScreenCapturePending());
        EXPECT_EQ(std::string(ShellGetDocumentsPathString()) + "/a.png", GetPendingScreenCapturePath());
        Application::Quit();
        EXPECT_TRUE(IsPlayerQuitRequested()) << "the shell ends the player after this frame";
    });
    // This program's frames draw on no real device: the request is ended here (the write
    // itself is tested on Mesa).
    if (IsScreenCapturePending())
        CaptureScreenFromBackBuffer();
    EXPECT_FALSE(IsScreenCapturePending());
    input->SetQuitRequested(false);
    SetManagerInContext(ManagerContext::kInputManager, previousInput);
    DestroySingleObject(input);
}

double gSplashNow = 0.0;
double SplashTestClock()
{
    return gSplashNow;
}

TEST_F(ScriptApplication, LanguageReachabilityAndTheSplashScreen)
{
    LoadProbes();
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    settings->m_ShowVorlaSplashScreen = true;
    ::Object* previousSettings = GetManagerFromContext(ManagerContext::kPlayerSettings);
    SetManagerInContext(ManagerContext::kPlayerSettings, settings);
    SetSplashClock(&SplashTestClock);
    gSplashNow = 50.0;
    StartSplashScreen();
    InUpdate([&](Probe&) {
        EXPECT_EQ(GetSystemLanguage(), Application::get_systemLanguage());
        EXPECT_GE(Application::get_systemLanguage(), 0);
        EXPECT_LE(Application::get_systemLanguage(), 42);
        const int32_t reachability = Application::get_internetReachability();
        EXPECT_EQ(GetInternetReachability(), reachability);
        EXPECT_TRUE(reachability >= 0 && reachability <= 2) << reachability;
        EXPECT_TRUE(Application::get_isShowingSplashScreen());
    });
    // Past the splash's time it shows no more.
    gSplashNow = 60.0;
    InUpdate([&](Probe&) { EXPECT_FALSE(Application::get_isShowingSplashScreen()); });
    // Switched off, there is none from the start.
    gSplashNow = 50.0;
    StartSplashScreen();
    settings->m_ShowVorlaSplashScreen = false;
    InUpdate([&](Probe&) { EXPECT_FALSE(Application::get_isShowingSplashScreen()); });
    SetSplashClock(nullptr);
    SetManagerInContext(ManagerContext::kPlayerSettings, previousSettings);
    DestroySingleObject(settings);
}

// LoadScene's arguments as the native receives them.
struct LoadArguments
{
    bool called = false;
    bool nameWasNull = false;
    int32_t buildIndex = 0;
    int32_t additive = 0;
    int32_t mustCompleteNextFrame = 0;
};
LoadArguments gLoadArguments;

ScriptingObjectPtr RecordLoad(ScriptingStringPtr name, int32_t buildIndex, int32_t additive, int32_t nextFrame)
{
    gLoadArguments = {true, name == nullptr, buildIndex, additive, nextFrame};
    return nullptr;
}

TEST_F(ScriptApplication, LoadSceneByIndexCompletesNextFrameAndPassesNoName)
{
    LoadProbes();
    // This program calls the load's native nowhere else, so the recorder is what it resolves.
    RegisterInternalCall("VorlaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
                         reinterpret_cast<const void*>(&RecordLoad));
    InUpdate([&](Probe&) { SceneManagement::SceneManager::LoadScene(2, SceneManagement::LoadSceneMode::Additive); });
    EXPECT_TRUE(gLoadArguments.called);
    EXPECT_TRUE(gLoadArguments.nameWasNull);
    EXPECT_EQ(2, gLoadArguments.buildIndex);
    EXPECT_EQ(1, gLoadArguments.additive);
    EXPECT_EQ(1, gLoadArguments.mustCompleteNextFrame);
}

TEST_F(ScriptApplication, ScenesAndAsynchronousOperations)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        SceneManagement::Scene unknown = {};
        unknown.m_Handle = 123456;
        EXPECT_EQ(-1, unknown.get_buildIndex());
        SceneManagement::Scene active = SceneManagement::SceneManager::GetActiveScene();
        EXPECT_NE(0, active.m_Handle);
        EXPECT_TRUE(active.Equals(Ref<System::Object>(TarnicBox(active))));
        EXPECT_FALSE(active.Equals(Ref<System::Object>(TarnicBox(unknown))));
        EXPECT_FALSE(active.Equals(nullptr));
        // Index 2 is past the build settings: nothing starts, no operation.
        EXPECT_FALSE(SceneManagement::SceneManager::LoadSceneAsync(2, SceneManagement::LoadSceneMode::Additive));
        EXPECT_FALSE(SceneManagement::SceneManager::UnloadScene(2));

        Ref<AsyncOperation> operation = Resources::UnloadUnusedAssets();
        ASSERT_TRUE(operation);
        LogCapture log;
        operation->set_priority(-5);
        EXPECT_TRUE(log.Contains("Priority can't be set to negative value"));
        EXPECT_EQ(0, operation->get_priority());
        operation->set_priority(3);
        EXPECT_EQ(3, operation->get_priority());
        Ref<AsyncOperation> empty = TarnicNew<AsyncOperation>();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { empty->get_isDone(); }));
        // The handle's reference goes with its finalizer; the program may end before the
        // collector runs it.
        operation->Finalize();
        EXPECT_EQ(nullptr, operation->m_Ptr);
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { operation->get_priority(); }));
    });
}

TEST_F(ScriptApplication, ResourcesByPathBuiltinsAndTypedForms)
{
    LoadProbes();
    // A stored file with a text, a prefab and the resource manager that lists both.
    const std::string path = m_Folder / std::string("resources.assets");
    {
        ::TextAsset* text =
            static_cast<::TextAsset*>(CreateObjectByClassID(49, 0, kMemLabelBaseObject, kCreateAndRegister));
        text->SetScriptText("intro");
        ::GameObject* prefab = CreateGameObjectWithTransform("Ship");
        ResourceManager* resources =
            static_cast<ResourceManager*>(CreateObjectByClassID(147, 0, kMemLabelBaseObject, kCreateAndRegister));
        resources->AddResource("Texts/Intro", text->GetInstanceID());
        resources->AddResource("Prefabs/Ship", prefab->GetInstanceID());
        ::Object* objects[] = {resources, text, prefab, prefab->GetTransform()};
        SerializedFileWriter writer(false, false);
        for (int i = 0; i < 4; ++i)
            writer.MapInstanceID(objects[i]->GetInstanceID(), 0, i + 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(writer.AddObject(i + 1, *objects[i], LocalSerializedObjectIdentifier{-1, 0}));
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        DestroyObjectImmediate(prefab);
        DestroySingleObject(text);
        DestroySingleObject(resources);
    }
    m_Paths.push_back(path);
    ResourceManager* resources =
        static_cast<ResourceManager*>(PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1)));
    ASSERT_NE(nullptr, resources);
    SetManagerInContext(ManagerContext::kResourceManager, resources);
    const int32_t textID = GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2);
    const int32_t transformID = GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 4);
    InUpdate([&](Probe&) {
        Ref<Object> found = Resources::Load(Text("texts\\INTRO"), TarnicTypeObject<TextAsset>());
        ASSERT_TRUE(Object::op_Implicit(found));
        EXPECT_EQ(textID, found->GetInstanceID());
        EXPECT_EQ("intro", Utf8(static_cast<TextAsset*>(found.Get())->get_text()));
        EXPECT_EQ("intro", Utf8(found->ToString()));
        EXPECT_EQ(textID, Resources::Load(Text("Texts/Intro"))->GetInstanceID());
        EXPECT_FALSE(Resources::Load<GameObject>(Text("Texts/Intro")));
        Ref<Transform> transform = Resources::Load<Transform>(Text("prefabs/ship"));
        EXPECT_EQ(transformID, transform ? transform->GetInstanceID() : 0) << "the prefab root's component";
        EXPECT_FALSE(Resources::Load(Text("Texts/Missing")));
        EXPECT_EQ("System.NullReferenceException: (null)",
                  Thrown([] { Resources::Load(Text("Texts/Intro"), nullptr); }));
        EXPECT_EQ("System.ArgumentException: Invalid path",
                  Thrown([] { Resources::GetBuiltinResource(TarnicTypeObject<TextAsset>(), Text("")); }));
        // The typed forms cast: an object of another class throws.
        Ref<Array<Ref<Object>>> mixed = Array<Ref<Object>>::New(2);
        mixed[0] = Resources::Load(Text("Prefabs/Ship"));
        EXPECT_EQ(
            0u, Thrown([&] { Resources::ConvertObjects<Transform>(mixed); }).rfind("System.InvalidCastException: ", 0));
        // A resource request loads again on every read and keeps nothing.
        Ref<ResourceRequest> request = TarnicNew<ResourceRequest>();
        request->m_Path = Text("Texts/Intro");
        request->m_Type = TarnicTypeObject<TextAsset>();
        EXPECT_EQ(textID, request->get_asset()->GetInstanceID());
        EXPECT_EQ(textID, request->get_asset()->GetInstanceID());
        request->m_Path = Text("Texts/Missing");
        EXPECT_FALSE(request->get_asset());
        Ref<Array<Ref<TextAsset>>> texts = Resources::FindObjectsOfTypeAll<TextAsset>();
        bool listed = false;
        for (int32_t i = 0; i < texts->GetLength(); ++i)
            listed = listed || texts[i]->GetInstanceID() == textID;
        EXPECT_TRUE(listed);
    });
    SetManagerInContext(ManagerContext::kResourceManager, nullptr);
}

TEST_F(ScriptApplication, AssetBundleRequestsAnswerFromTheirOperations)
{
    LoadProbes();
    // A bundle load that failed: the handle answers null, its checks are the operation's.
    auto* load = new AssetBundleLoadFromAsyncOperation("missing.bundle");
    load->SetError(kAssetBundleLoadCancelled);
    // Two references at creation: the handle takes one.
    ScriptingObjectPtr createHandle = NewManagedAsyncOperationOfClass(load, AssetBundleCreateRequest::StaticClass());
    load->Release();
    // Assets of a request: two texts and a game object, of which the script asks for texts.
    ::TextAsset* texts[2];
    for (::TextAsset*& text : texts) {
        text = static_cast<::TextAsset*>(CreateObjectByClassID(49, 0, kMemLabelBaseObject, kCreateAndRegister));
        text->SetScriptText("level");
    }
    ::GameObject* ship = CreateGameObjectWithTransform("Ship");
    auto* assets = new AssetBundleAssetRequest(nullptr, 0);
    for (::Object* asset : std::initializer_list<::Object*>{ship, texts[0], texts[1]}) {
        AssetInfo info;
        info.asset = PPtr<::Object>(asset->GetInstanceID());
        assets->m_Entries.emplace(EngineString(asset == ship ? "a/ship" : "b/text"), info);
    }
    assets->m_RequestedType = TextAsset::StaticClass();
    ScriptingObjectPtr assetsHandle = NewManagedAsyncOperationOfClass(assets, AssetBundleRequest::StaticClass());
    InUpdate([&](Probe&) {
        Ref<AssetBundleCreateRequest> create(static_cast<AssetBundleCreateRequest*>(createHandle));
        EXPECT_TRUE(create->get_isDone());
        EXPECT_FALSE(create->get_assetBundle());
        create->set_compatibilityChecks(3);
        EXPECT_EQ(3u, create->get_compatibilityChecks());
        EXPECT_EQ(3u, load->GetCompatibilityChecks());
        Ref<AssetBundleCreateRequest> empty = TarnicNew<AssetBundleCreateRequest>();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { empty->get_assetBundle(); }));

        Ref<AssetBundleRequest> request(static_cast<AssetBundleRequest*>(assetsHandle));
        Ref<Object> first = request->get_asset();
        ASSERT_TRUE(Object::op_Implicit(first));
        EXPECT_EQ(texts[0]->GetInstanceID(), first->GetInstanceID());
        Ref<Array<Ref<Object>>> all = request->get_allAssets();
        ASSERT_TRUE(all);
        EXPECT_EQ(Object::StaticClass(), all->m_Class->m_ElementClass);
        ASSERT_EQ(2, all->GetLength());
        EXPECT_EQ(texts[0]->GetInstanceID(), all[0]->GetInstanceID());
        EXPECT_EQ(texts[1]->GetInstanceID(), all[1]->GetInstanceID());
        create->Finalize();
        request->Finalize();
    });
    DestroyObjectImmediate(ship);
    for (::TextAsset* text : texts)
        DestroySingleObject(text);
}

namespace {
int gAudioChanges = 0;
bool gAudioDeviceChanged = false;
void RecordAudioChange(bool deviceWasChanged)
{
    ++gAudioChanges;
    gAudioDeviceChanged = deviceWasChanged;
}
} // namespace

TEST_F(ScriptApplication, AudioConfigurationChangesReachTheEvent)
{
    LoadProbes();
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr invoke = engine.Method(engine.audioSettings_InvokeOnAudioConfigurationChanged);
    ASSERT_NE(nullptr, invoke);
    InUpdate([&](Probe&) {
        // Without a handler the engine's call does nothing.
        AudioSettings::InvokeOnAudioConfigurationChanged(true);
        Ref<AudioSettings::AudioConfigurationChangedHandler> handler =
            TarnicNewStaticDelegate<AudioSettings::AudioConfigurationChangedHandler, &RecordAudioChange>();
        AudioSettings::add_OnAudioConfigurationChanged(handler);
        // The engine's call by name.
        ScriptingInvocation call(nullptr, invoke);
        call.m_Arguments.PushBoolean(true);
        ScriptingObjectPtr exception = nullptr;
        call.Call(&exception);
        EXPECT_EQ(nullptr, exception);
        EXPECT_EQ(1, gAudioChanges);
        EXPECT_TRUE(gAudioDeviceChanged);
        AudioSettings::remove_OnAudioConfigurationChanged(handler);
        AudioSettings::InvokeOnAudioConfigurationChanged(false);
        EXPECT_EQ(1, gAudioChanges);
    });
}

TEST_F(ScriptApplication, AttributesKeepTheirArguments)
{
    EXPECT_EQ(8.0f, TarnicNew<StoredFloatAttribute>()->m_Value);
    EXPECT_EQ(6.0f, TarnicNew<StoredFloatAttribute>(6.0f)->m_Value);
    Ref<IntPairAttribute> pair = TarnicNew<IntPairAttribute>(3, -4);
    EXPECT_EQ(3, pair->m_First);
    EXPECT_EQ(-4, pair->m_Second);
    EXPECT_EQ("Speed in units", Utf8(TarnicNew<HelpTextAttribute>(Text("Speed in units"))->m_Text));
    EXPECT_TRUE(TarnicIsInst<InspectorFieldAttribute>(TarnicNew<HelpTextAttribute>(Text("x"))));
    EXPECT_EQ("m_Listeners",
              Utf8(TarnicNew<Serialization::FormerlySerializedAsAttribute>(Text("m_Listeners"))->get_oldName()));
    EXPECT_TRUE(TarnicIsInst<System::Attribute>(TarnicNew<SerializeField>()));
}

TEST_F(ScriptApplication, RealtimeWaitsAndPrint)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<WaitForSecondsRealtime> none = TarnicNew<WaitForSecondsRealtime>(0.0f);
        EXPECT_FALSE(none->MoveNext()) << "a wait of 0 ends at once";
        EXPECT_FALSE(none->get_Current());
        gWait = TarnicNew<WaitForSecondsRealtime>(0.25f);
        EXPECT_TRUE(gWait->MoveNext());
        // Game time stands still; the wait follows the real clock.
        Time::set_timeScale(0.0f);
        LogCapture log;
        ScriptBehaviour::print(Text("printed"));
        EXPECT_TRUE(log.Contains("printed"));
    });
    Frame(0.1);
    EXPECT_TRUE(gWait->MoveNext());
    Frame(0.2);
    EXPECT_FALSE(gWait->MoveNext());
    InUpdate([&](Probe&) { Time::set_timeScale(1.0f); });
    gWait = nullptr;
}

TEST_F(ScriptApplication, AttributeQueriesAndDisplays)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        using namespace EngineApiAttributes;
        Ref<Array<Ref<System::Type>>> direct = AttributeHelperEngine::GetRequiredComponents(TarnicTypeObject<Needy>());
        ASSERT_TRUE(direct);
        ASSERT_EQ(3, direct->GetLength());
        EXPECT_EQ(TarnicTypeObject<Transform>(), direct[0].Get());
        EXPECT_FALSE(direct[1]);
        EXPECT_FALSE(direct[2]);
        Ref<Array<Ref<System::Type>>> below =
            AttributeHelperEngine::GetRequiredComponents(TarnicTypeObject<NeedyGrandchild>());
        ASSERT_TRUE(below);
        ASSERT_EQ(2, below->GetLength());
        EXPECT_EQ(TarnicTypeObject<GameObject>(), below[0].Get());
        EXPECT_EQ(TarnicTypeObject<Transform>(), below[1].Get());
        EXPECT_FALSE(AttributeHelperEngine::GetRequiredComponents(TarnicTypeObject<Probe>()));
        EXPECT_EQ(TarnicTypeObject<Needy>(),
                  AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TarnicTypeObject<NeedyGrandchild>())
                      .Get());
        EXPECT_FALSE(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TarnicTypeObject<Probe>()));
        EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TarnicTypeObject<NeedyGrandchild>()));
        EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TarnicTypeObject<NeedyChild>()));
        EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));

        Ref<Display> main = Display::GetStatics()._mainDisplay;
        ASSERT_TRUE(main);
        Display::RecreateDisplayList(Array<void*>::New(0));
        EXPECT_EQ(1, Display::GetStatics().displays->GetLength());
        EXPECT_EQ(main.Get(), Display::GetStatics()._mainDisplay.Get());
        const Vector3 relative = Display::RelativeMouseAt(Vector3(10.7f, -3.9f, 0.0f));
        EXPECT_EQ(0.0f, relative.x);
        EXPECT_EQ(0.0f, relative.z);
    });
}

} // namespace VorlaEngine::application_level_tests
