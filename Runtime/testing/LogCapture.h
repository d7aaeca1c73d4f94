// Test helper: collects the log reports made while it lives, in report order, from any
// thread. The one capture of the test programs: include it rather than registering a log
// callback by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"

class ConsoleCapture;

class LogCapture
{
public:
    // Whether the reports still reach the console (and so a ConsoleCapture) while captured.
    enum Console
    {
        kConsoleShown,
        kConsoleSilenced,
    };

    struct Report
    {
        std::string message;
        int logType;
    };

    explicit LogCapture(Console console = kConsoleShown);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether any captured message (of logType, unless it is kAnyType) contains text.
    static const int kAnyType = -1;
    bool Contains(const char* text, int logType = kAnyType) const;
    bool Contains(const std::string& text, int logType = kAnyType) const { return Contains(text.c_str(), logType); }
    // How many captured messages contain text.
    int Count(const std::string& text) const;

    // The reports made since the capture began or the last Take, which it clears.
    std::vector<Report> Take();
    // The messages of the captured warnings, errors, asserts and exceptions (plain logs
    // and console reports left out).
    std::vector<std::string> Problems() const;
    // The messages of the captured reports of logType.
    std::vector<std::string> MessagesOf(int logType) const;
    // Forgets everything captured so far.
    void Clear();

    // Every captured message, in report order; read once the reporting threads are done.
    std::vector<std::string> messages;

private:
    static void Collect(const EngineString& message, const EngineString& stackTrace, int logType, bool mainThread);

    std::vector<Report> m_Reports;
    std::vector<Report> m_All;
    LogCapture* m_Outer = nullptr;
    // Swallows the console while silenced.
    std::unique_ptr<ConsoleCapture> m_Silence;
};
