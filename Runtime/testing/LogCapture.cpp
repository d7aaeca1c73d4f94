#include "Runtime/testing/LogCapture.h"

#include <mutex>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/testing/ConsoleCapture.h"

namespace {
// The innermost living capture: reports go to it alone. One lock guards it and every
// capture's reports, so a report from another thread never reaches a capture being ended.
std::mutex s_Lock;
LogCapture* s_Active = nullptr;
} // namespace

LogCapture::LogCapture(Console console)
{
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        m_Outer = s_Active;
        s_Active = this;
    }
    if (console == kConsoleSilenced)
        m_Silence = std::make_unique<ConsoleCapture>(ConsoleCapture::kAllOutput);
    if (m_Outer == nullptr)
        GetEngineCallbacks().logMessage.Register(Collect);
}

LogCapture::~LogCapture()
{
    if (m_Outer == nullptr)
        GetEngineCallbacks().logMessage.Unregister(Collect);
    m_Silence.reset();
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Active = m_Outer;
}

bool LogCapture::Contains(const char* text, int logType) const
{
    std::lock_guard<std::mutex> lock(s_Lock);
    for (const Report& report : m_All) {
        if (report.message.find(text) != std::string::npos && (logType == kAnyType || report.logType == logType))
            return true;
    }
    return false;
}

int LogCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(s_Lock);
    int count = 0;
    for (const std::string& message : messages)
        count += message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

std::vector<std::string> LogCapture::MessagesOf(int logType) const
{
    std::lock_guard<std::mutex> lock(s_Lock);
    std::vector<std::string> result;
    for (const Report& report : m_All) {
        if (report.logType == logType)
            result.push_back(report.message);
    }
    return result;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    messages.clear();
    m_Reports.clear();
    m_All.clear();
}

std::vector<LogCapture::Report> LogCapture::Take()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    std::vector<Report> result;
    result.swap(m_Reports);
    return result;
}

std::vector<std::string> LogCapture::Problems() const
{
    std::lock_guard<std::mutex> lock(s_Lock);
    std::vector<std::string> problems;
    for (const Report& report : m_All) {
        if (report.logType != kLogTypeLog && report.logType != kLogTypeConsole)
            problems.push_back(report.message);
    }
    return problems;
}

void LogCapture::Collect(const EngineString& message, const EngineString&, int logType, bool)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    LogCapture* capture = s_Active;
    if (capture == nullptr)
        return;
    capture->messages.emplace_back(message.c_str());
    capture->m_Reports.push_back({message.c_str(), logType});
    capture->m_All.push_back({message.c_str(), logType});
}
