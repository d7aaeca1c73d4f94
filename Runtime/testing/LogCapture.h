// Test helper: collects the messages of the log reports made while it lives, in
// report order.
#pragma once

#include <string>
#include <vector>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/strings/EngineString.h"

class LogCapture
{
public:
    LogCapture()
    {
        s_Active = this;
        GetEngineCallbacks().logMessage.Register(Capture);
    }
    ~LogCapture()
    {
        GetEngineCallbacks().logMessage.Unregister(Capture);
        s_Active = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether any captured message contains text.
    bool Contains(const char* text) const
    {
        for (const std::string& message : messages) {
            if (message.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    bool Contains(const std::string& text) const { return Contains(text.c_str()); }

    std::vector<std::string> messages;

private:
    static void Capture(const EngineString& message, const EngineString&, int, bool)
    {
        if (s_Active != nullptr)
            s_Active->messages.emplace_back(message.c_str());
    }

    static inline LogCapture* s_Active = nullptr;
};
