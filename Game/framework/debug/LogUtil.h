// Game.LogUtil: three log forwarders, the name of the calling method, and a handler for the
// engine's log messages that keeps the last 30 warnings, errors and exceptions as lines.
// The game does not register the handler (nothing reads the history back).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicQueue.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game {

class LogUtil final : public System::Object
{
    TARNIC_CLASS(LogUtil, System::Object)

    static constexpr int32_t kHistoryCapacity = 30;
    static constexpr const char* kSeparator = "\n";
    static constexpr const char* kErrorPrefix = "[Error] ";
    static constexpr const char* kWarningPrefix = "[Warning] ";
    static constexpr const char* kLineFormat = "{0}{1}\n{2}";

    typedef System::Collections::Generic::Queue<Ref<System::String>> History;
    struct Statics
    {
        Ref<History> s_History; // oldest first; made on first use
    };
    static Statics& GetStatics();

    static void Log(Ref<System::Object> message);
    static void LogWarning(Ref<System::Object> message);
    static void LogError(Ref<System::Object> message);
    // The method two frames up: the caller of the method that asks. Null when that frame
    // is no registered method.
    static Ref<System::String> GetCallerName();
    // The engine's log-message callback: records warnings, errors, asserts and exceptions
    // (errors, asserts and warnings with the stack trace's first line), never plain logs.
    // A null stack trace counts as empty.
    static void OnLogMessage(Ref<System::String> condition, Ref<System::String> stackTrace, VorlaEngine::LogType type);
};

} // namespace Game
