// The script side of logging: VorlaEngine.Debug forwards every report to one static
// Logger, which filters by log type and hands the text to the DebugLogHandler; the handler
// crosses into the engine through two internal calls.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"

// The engine's log header defines a LogFormat macro; the managed name wins here.
#pragma push_macro("LogFormat")
#undef LogFormat

namespace VorlaEngine {

class Object;
struct Vector3;
struct Color;

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

class ILogHandler
{
    TARNIC_INTERFACE(ILogHandler)
    virtual void LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format,
                           Ref<Array<Ref<System::Object>>> args) = 0;
    virtual void LogException(Ref<System::Exception> exception, Ref<Object> context) = 0;
};

class ILogger : public virtual ILogHandler
{
    TARNIC_INTERFACE(ILogger)
    virtual void Log(LogType logType, Ref<System::Object> message) = 0;
    virtual void Log(LogType logType, Ref<System::Object> message, Ref<Object> context) = 0;
};

class Logger final : public System::Object, public virtual ILogger
{
    TARNIC_CLASS_WITH_CTORS(Logger, System::Object)
    explicit Logger(Ref<ILogHandler> logHandler);

    Ref<ILogHandler> get_logHandler() { return m_LogHandler; }
    void set_logHandler(Ref<ILogHandler> value) { m_LogHandler = value; }
    bool get_logEnabled() { return m_LogEnabled; }
    void set_logEnabled(bool value) { m_LogEnabled = value; }
    LogType get_filterLogType() { return m_FilterLogType; }
    void set_filterLogType(LogType value) { m_FilterLogType = value; }

    bool IsLogTypeAllowed(LogType logType);
    void Log(LogType logType, Ref<System::Object> message) override;
    void Log(LogType logType, Ref<System::Object> message, Ref<Object> context) override;
    void LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format,
                   Ref<Array<Ref<System::Object>>> args) override;
    void LogException(Ref<System::Exception> exception, Ref<Object> context) override;

    static Ref<System::String> MessageToString(Ref<System::Object> message);

    Ref<ILogHandler> m_LogHandler;
    bool m_LogEnabled;
    LogType m_FilterLogType;
};

class DebugLogHandler final : public System::Object, public virtual ILogHandler
{
    TARNIC_CLASS(DebugLogHandler, System::Object)
    void LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format,
                   Ref<Array<Ref<System::Object>>> args) override;
    void LogException(Ref<System::Exception> exception, Ref<Object> context) override;
    static void Internal_Log(LogType level, Ref<System::String> message, Ref<Object> context);
    static void Internal_LogException(Ref<System::Exception> exception, Ref<Object> context);
};

class Debug final : public System::Object
{
    TARNIC_CLASS(Debug, System::Object)
    struct Statics
    {
        Ref<ILogger> s_Logger;
    };
    static void StaticConstructor();

    static Ref<ILogger> get_logger();
    static void Log(Ref<System::Object> message);
    static void Log(Ref<System::Object> message, Ref<Object> context);
    static void LogError(Ref<System::Object> message);
    static void LogError(Ref<System::Object> message, Ref<Object> context);
    static void LogWarning(Ref<System::Object> message);
    static void LogWarning(Ref<System::Object> message, Ref<Object> context);
    static void LogWarningFormat(Ref<Object> context, Ref<System::String> format, Ref<Array<Ref<System::Object>>> args);
    static void LogException(Ref<System::Exception> exception);
    static void LogException(Ref<System::Exception> exception, Ref<Object> context);
    static void DrawLine(Vector3 start, Vector3 end, Color color);
    static void Break();
    static bool get_isDebugBuild();
};

} // namespace VorlaEngine

#pragma pop_macro("LogFormat")

TARNIC_ENUM(VorlaEngine::LogType)
