#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/strings/EngineString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {
struct ConsoleLine
{
    int consoleClass;
    std::string text;
};
struct CallbackCall
{
    std::string message;
    std::string strippedTrace;
    int logType;
    bool isMainThread;
};

std::vector<ConsoleLine> g_Console;
std::vector<CallbackCall> g_Callbacks;
bool g_HookPassesThrough = false;

bool CaptureConsole(int consoleClass, const char* format, va_list args)
{
    char buffer[16384];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back({consoleClass, buffer});
    return g_HookPassesThrough;
}

void CaptureCallback(const EngineString& message, const EngineString& strippedTrace, int logType, bool isMainThread)
{
    g_Callbacks.push_back({message.c_str(), strippedTrace.c_str(), logType, isMainThread});
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ExecuteInitCallbacks(); // creates the reported-once set
        ClearReportedOnceMessages();
        for (int i = 0; i < kLogTypeCount; ++i)
            m_Settings[i] = GetStackTraceLogType(i);
        g_Console.clear();
        g_Callbacks.clear();
        g_HookPassesThrough = false;
        SetConsolePrintHook(CaptureConsole);
        GetEngineCallbacks().logMessage.Register(CaptureCallback);
    }
    void TearDown() override
    {
        GetEngineCallbacks().logMessage.Unregister(CaptureCallback);
        SetConsolePrintHook(nullptr);
        SetScriptingStacktraceProvider(nullptr);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(i, m_Settings[i]);
    }
    static void Report(const char* message, int mode, int errorNum = 0, int line = 42, const char* file = "")
    {
        ReportLogMessage(message, errorNum, file, line, mode, 0, 0, 0);
    }
    int m_Settings[kLogTypeCount];
};

TEST(LogModes, LogTypeAndConsoleClassFromMode)
{
    struct Case
    {
        int mode;
        LogType logType;
        int consoleClass;
    };
    const Case cases[] = {
        {0x20001, kLogTypeException, 0}, {0x200002, kLogTypeAssert, 1},
        {0x1000, kLogTypeWarning, 0},    {0, kLogTypeLog, 0},
        {0x804, kLogTypeError, 3},       {0x20104, kLogTypeException, 3},
        {0x4400, kLogTypeLog, 3},        {0x4100, kLogTypeError, 0},
        {0x80, kLogTypeWarning, 2},      {0x200, kLogTypeWarning, 2},
        {0x3, kLogTypeError, 1},         {0x11, kLogTypeError, 0},
        {0x24000, kLogTypeException, 0}, {0x204000, kLogTypeAssert, 1},
        {0x8011, kLogTypeError, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogTypeFromMode(c.mode), c.logType) << std::hex << c.mode;
        EXPECT_EQ(ConsoleClassFromMode(c.mode), c.consoleClass) << std::hex << c.mode;
    }
}

TEST_F(LogTest, ConsoleFormats)
{
    const std::string full = "Stacktrace is not supported on this platform.";
    struct Case
    {
        int mode;
        int errorNum;
        int errorSetting; // stack-trace setting of the Error type for this case
        const char* expected;
    };
    const Case cases[] = {
        {0x4, 0, 1, "msg\n"},
        {0x4400, 0, 1, "msg\n"},
        {0x1, 0, 1, "msg\n \n(Filename: f.cpp Line: 42)\n\n"},
        {0x1, 7, 1, "msg\n \n(Error: 7 Filename: f.cpp Line: 42)\n\n"},
        {0x4100, 0, 1, "msg\n \n(Filename: f.cpp Line: 42)\n\n"},
        {0x1, 0, 0, "msg\n"},
        {0x101, 0, 0, "msg\n \n(Filename: f.cpp Line: 42)\n\n"}, // 0x100 forces the detailed form
        {0x40001, 0, 2, "msg\n \n(Filename: f.cpp Line: 42)\n\n"},
        {0x1, 0, 2, "msg\nStacktrace is not supported on this platform. \n(Filename: f.cpp Line: 42)\n\n"},
    };
    for (const Case& c : cases) {
        SetStackTraceLogType(kLogTypeError, c.errorSetting);
        g_Console.clear();
        Report("msg", c.mode, c.errorNum, 42, "f.cpp");
        ASSERT_EQ(g_Console.size(), 1u) << std::hex << c.mode;
        EXPECT_EQ(g_Console[0].text, c.expected) << std::hex << c.mode;
        EXPECT_EQ(g_Console[0].consoleClass, ConsoleClassFromMode(c.mode));
    }

    // A warning with no trace setting still prints the detailed form (bit 0x200).
    SetStackTraceLogType(kLogTypeWarning, 0);
    g_Console.clear();
    Report("w", 0x200, 0, 3);
    EXPECT_EQ(g_Console[0].text, "w\n \n(Filename:  Line: 3)\n\n");
    EXPECT_EQ(g_Console[0].consoleClass, 2);
}

TEST_F(LogTest, CallbacksSeeTypeTraceAndThread)
{
    SetStackTraceLogTypeForAll(kStackTraceLogFull);
    Report("a", 0x804);
    Report("b", 0x40001);
    std::thread worker([] { Report("c", 0x4); });
    worker.join();
    ASSERT_EQ(g_Callbacks.size(), 3u);
    EXPECT_EQ(g_Callbacks[0].message, "a");
    EXPECT_EQ(g_Callbacks[0].logType, kLogTypeError);
    EXPECT_EQ(g_Callbacks[0].strippedTrace, "Stacktrace is not supported on this platform.");
    EXPECT_TRUE(g_Callbacks[0].isMainThread);
    EXPECT_EQ(g_Callbacks[1].strippedTrace, "");
    EXPECT_EQ(g_Callbacks[2].logType, kLogTypeLog);
    EXPECT_FALSE(g_Callbacks[2].isMainThread);
    EXPECT_EQ(g_Console[0].consoleClass, 3);
}

int g_NestedReports = 0;
void ReportsAgain(const EngineString&, const EngineString&, int, bool)
{
    ++g_NestedReports;
    ErrorString("nested");
}

TEST_F(LogTest, ReportsFromInsideAReportAreDropped)
{
    g_NestedReports = 0;
    GetEngineCallbacks().logMessage.Register(ReportsAgain);
    LogString("outer");
    LogString("second");
    GetEngineCallbacks().logMessage.Unregister(ReportsAgain);
    EXPECT_EQ(g_NestedReports, 2);
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[0].text, "outer\n");
    EXPECT_EQ(g_Console[1].text, "second\n");
}

int g_ProviderCalls = 0;
bool TestProvider(const EngineString& message, EngineString& stripped, EngineString& full, int32_t errorNum,
                  EngineString& file, int32_t& line, int32_t mode, int32_t instanceID)
{
    ++g_ProviderCalls;
    ErrorString("from the provider"); // must not recurse
    stripped = EngineString::Concat("stripped:", message);
    full = "at Script.Update()";
    file.Assign("Script.cs");
    line = errorNum + mode + instanceID;
    return true;
}

TEST_F(LogTest, ProviderFillsTracesFileAndLine)
{
    g_ProviderCalls = 0;
    SetScriptingStacktraceProvider(TestProvider);
    ReportLogMessage("boom", 1, "Engine.cpp", 10, 0x1, 5, 0, 0);
    EXPECT_EQ(g_ProviderCalls, 1);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].strippedTrace, "stripped:boom");
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "boom\nat Script.Update() \n(Error: 1 Filename: Script.cs Line: 7)\n\n");

    // A Log type has setting None: the provider is not asked.
    LogString("plain");
    EXPECT_EQ(g_ProviderCalls, 1);
}

TEST_F(LogTest, PrintLogEntryTakesACompleteEntry)
{
    LogEntry entry = {"exception text", "stripped", nullptr, 0, "Game.cs", 9, 0x20104, 0, 0, 0};
    PrintLogEntry(entry);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "exception text (Filename: Game.cs Line: 9)\n"); // no trace: single line
    EXPECT_EQ(g_Console[0].consoleClass, 3);
    EXPECT_EQ(g_Callbacks[0].logType, kLogTypeException);
}

TEST_F(LogTest, ReportOnceByMessageModeAndInstance)
{
    EngineString text("shown once");
    ReportLogMessageOnce(text, 0x200, 0);
    ReportLogMessageOnce(text, 0x200, 0);
    ReportLogMessageOnce(text, 0x200, 12);
    ReportLogMessageOnce(text, 0x100, 0);
    ReportLogMessageOnce(EngineString("shown once!"), 0x200, 0);
    EXPECT_EQ(g_Callbacks.size(), 4u);
    ClearReportedOnceMessages();
    ReportLogMessageOnce(text, 0x200, 0);
    EXPECT_EQ(g_Callbacks.size(), 5u);
}

std::atomic<int> g_ConcurrentReports{0};
void CountReports(const EngineString&, const EngineString&, int, bool)
{
    g_ConcurrentReports.fetch_add(1);
}

TEST_F(LogTest, ReportOnceFromManyThreads)
{
    GetEngineCallbacks().logMessage.Unregister(CaptureCallback); // not thread-safe
    SetConsolePrintHook([](int, const char*, va_list) { return false; });
    GetEngineCallbacks().logMessage.Register(CountReports);
    g_ConcurrentReports = 0;
    const int kKeys = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int k = 0; k < kKeys; ++k) {
                char text[32];
                std::snprintf(text, sizeof(text), "concurrent message %d", k);
                ReportLogMessageOnce(EngineString(text), 0x4, 0);
            }
        });
    for (std::thread& t : threads)
        t.join();
    GetEngineCallbacks().logMessage.Unregister(CountReports);
    GetEngineCallbacks().logMessage.Register(CaptureCallback);
    EXPECT_EQ(g_ConcurrentReports.load(), kKeys);
}

TEST_F(LogTest, FormattedReportsAreCut)
{
    std::string big(20000, 'x');
    ErrorFormat("%s", big.c_str());
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message.size(), 10239u);
    ErrorFormatObject(33, "value %d", 3);
    EXPECT_EQ(g_Callbacks[1].message, "value 3");
}
} // namespace
