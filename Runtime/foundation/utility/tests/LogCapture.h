// Collects the log reports made while it lives (and keeps them off the console).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"

class LogCapture
{
public:
    struct Report
    {
        std::string message;
        int logType;
    };

    LogCapture()
    {
        {
            std::lock_guard<std::mutex> lock(Lock());
            Reports().clear();
        }
        SetConsolePrintHook(Silence);
        GetEngineCallbacks().logMessage.Register(Collect);
    }
    ~LogCapture()
    {
        GetEngineCallbacks().logMessage.Unregister(Collect);
        SetConsolePrintHook(nullptr);
    }

    std::vector<Report> Take()
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::vector<Report> result;
        result.swap(Reports());
        return result;
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Report>& Reports()
    {
        static std::vector<Report> reports;
        return reports;
    }
    static void Collect(const EngineString& message, const EngineString&, int logType, bool)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Reports().push_back({message.c_str(), logType});
    }
    static bool Silence(int, const char*, va_list) { return false; }
};
