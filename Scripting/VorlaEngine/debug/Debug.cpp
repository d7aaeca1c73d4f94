#include "Scripting/VorlaEngine/debug/Debug.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/DebugTexts.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {

namespace {

Ref<System::String> Text(const char16_t* text)
{
    int32_t length = 0;
    while (text[length] != 0)
        ++length;
    return tarnic_string_new_utf16(text, length);
}

} // namespace

Logger::Logger(Ref<ILogHandler> logHandler)
{
    m_LogHandler = logHandler;
    m_LogEnabled = true;
    m_FilterLogType = LogType::Log;
}

bool Logger::IsLogTypeAllowed(LogType logType)
{
    if (!m_LogEnabled)
        return false;
    return logType == LogType::Exception || static_cast<int32_t>(m_FilterLogType) >= static_cast<int32_t>(logType);
}

Ref<System::String> Logger::MessageToString(Ref<System::Object> message)
{
    return message ? message->ToString() : Text(DebugTexts::kNullMessage);
}

void Logger::Log(LogType logType, Ref<System::Object> message)
{
    Log(logType, message, nullptr);
}

void Logger::Log(LogType logType, Ref<System::Object> message, Ref<Object> context)
{
    if (!IsLogTypeAllowed(logType))
        return;
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
    args[0] = Ref<System::Object>(MessageToString(message).Get());
    m_LogHandler->LogFormat(logType, context, Text(DebugTexts::kSingleArgumentFormat), args);
}

void Logger::LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format,
                       Ref<Array<Ref<System::Object>>> args)
{
    if (IsLogTypeAllowed(logType))
        m_LogHandler->LogFormat(logType, context, format, args);
}

void Logger::LogException(Ref<System::Exception> exception, Ref<Object> context)
{
    if (m_LogEnabled)
        m_LogHandler->LogException(exception, context);
}

void DebugLogHandler::LogFormat(LogType logType, Ref<Object> context, Ref<System::String> format,
                                Ref<Array<Ref<System::Object>>> args)
{
    Internal_Log(logType, System::String::Format(format, args), context);
}

void DebugLogHandler::LogException(Ref<System::Exception> exception, Ref<Object> context)
{
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(LogType level, Ref<System::String> message, Ref<Object> context)
{
    typedef void (*Native)(int32_t, System::String*, Object*);
    TARNIC_ICALL(Native, "VorlaEngine.DebugLogHandler::Internal_Log(VorlaEngine.LogType,System.String,VorlaEngine."
                         "Object)")
    (static_cast<int32_t>(level), message.Get(), context.Get());
}

void DebugLogHandler::Internal_LogException(Ref<System::Exception> exception, Ref<Object> context)
{
    typedef void (*Native)(System::Exception*, Object*);
    TARNIC_ICALL(Native, "VorlaEngine.DebugLogHandler::Internal_LogException(System.Exception,VorlaEngine.Object)")
    (exception.Get(), context.Get());
}

void Debug::StaticConstructor()
{
    Ref<ILogger> logger = static_cast<ILogger*>(TarnicNew<Logger>(Ref<ILogHandler>(TarnicNew<DebugLogHandler>())));
    static_cast<Statics*>(StaticClass()->m_StaticFields)->s_Logger = logger;
}

Ref<ILogger> Debug::get_logger()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return static_cast<Statics*>(klass->m_StaticFields)->s_Logger;
}

void Debug::Log(Ref<System::Object> message)
{
    get_logger()->Log(LogType::Log, message);
}

void Debug::Log(Ref<System::Object> message, Ref<Object> context)
{
    get_logger()->Log(LogType::Log, message, context);
}

void Debug::LogError(Ref<System::Object> message)
{
    get_logger()->Log(LogType::Error, message);
}

void Debug::LogError(Ref<System::Object> message, Ref<Object> context)
{
    get_logger()->Log(LogType::Error, message, context);
}

void Debug::LogWarning(Ref<System::Object> message)
{
    get_logger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(Ref<System::Object> message, Ref<Object> context)
{
    get_logger()->Log(LogType::Warning, message, context);
}

void Debug::LogWarningFormat(Ref<Object> context, Ref<System::String> format, Ref<Array<Ref<System::Object>>> args)
{
    get_logger()->LogFormat(LogType::Warning, context, format, args);
}

void Debug::LogException(Ref<System::Exception> exception)
{
    get_logger()->LogException(exception, nullptr);
}

void Debug::LogException(Ref<System::Exception> exception, Ref<Object> context)
{
    get_logger()->LogException(exception, context);
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color)
{
    typedef void (*Native)(Vector3*, Vector3*, Color*, float, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Debug::INTERNAL_CALL_DrawLine(VorlaEngine.Vector3&,VorlaEngine.Vector3&,"
                         "VorlaEngine.Color&,System.Single,System.Boolean)")
    (&start, &end, &color, 0.0f, 1);
}

void Debug::Break()
{
    typedef void (*Native)();
    TARNIC_ICALL(Native, "VorlaEngine.Debug::Break()")();
}

bool Debug::get_isDebugBuild()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Debug::get_isDebugBuild()")() != 0;
}

void ScriptBehaviour::print(Ref<System::Object> message)
{
    Debug::Log(message);
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_ENUM(VorlaEngine::LogType, "VorlaEngine", "LogType", TARNIC_ENUM_VALUE(VorlaEngine::LogType, Error),
                   TARNIC_ENUM_VALUE(VorlaEngine::LogType, Assert), TARNIC_ENUM_VALUE(VorlaEngine::LogType, Warning),
                   TARNIC_ENUM_VALUE(VorlaEngine::LogType, Log), TARNIC_ENUM_VALUE(VorlaEngine::LogType, Exception))

TARNIC_DEFINE_INTERFACE(VorlaEngine::ILogHandler, "VorlaEngine", "ILogHandler", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, ILogHandler, LogFormat);
    TARNIC_VIRTUAL_METHOD(b, ILogHandler, LogException);
})
TARNIC_DEFINE_INTERFACE(VorlaEngine::ILogger, "VorlaEngine", "ILogger", [](TarnicClassBuilder& b) {
    b.Interface(&ILogHandler::StaticClass);
    b.VirtualMethod<static_cast<void (ILogger::*)(LogType, Ref<System::Object>)>(&ILogger::Log)>("Log");
    b.VirtualMethod<static_cast<void (ILogger::*)(LogType, Ref<System::Object>, Ref<Object>)>(&ILogger::Log)>("Log");
})
TARNIC_DEFINE_CLASS(VorlaEngine::Logger, "VorlaEngine", "Logger", [](TarnicClassBuilder& b) {
    b.Field("<logHandler>k__BackingField", &Logger::m_LogHandler, kTarnicFieldPrivate);
    b.Field("<logEnabled>k__BackingField", &Logger::m_LogEnabled, kTarnicFieldPrivate);
    b.Field("<filterLogType>k__BackingField", &Logger::m_FilterLogType, kTarnicFieldPrivate);
    TARNIC_IMPLEMENTS(b, Logger, ILogger);
    TARNIC_IMPLEMENTS(b, Logger, ILogHandler);
    TARNIC_METHOD(b, Logger, get_logHandler);
    TARNIC_METHOD(b, Logger, set_logHandler);
    TARNIC_METHOD(b, Logger, get_logEnabled);
    TARNIC_METHOD(b, Logger, set_logEnabled);
    TARNIC_METHOD(b, Logger, get_filterLogType);
    TARNIC_METHOD(b, Logger, set_filterLogType);
    TARNIC_METHOD(b, Logger, IsLogTypeAllowed);
    TARNIC_METHOD(b, Logger, MessageToString);
    b.VirtualMethod<static_cast<void (Logger::*)(LogType, Ref<System::Object>)>(&Logger::Log)>("Log");
    b.VirtualMethod<static_cast<void (Logger::*)(LogType, Ref<System::Object>, Ref<Object>)>(&Logger::Log)>("Log");
    TARNIC_VIRTUAL_METHOD(b, Logger, LogFormat);
    TARNIC_VIRTUAL_METHOD(b, Logger, LogException);
})
TARNIC_DEFINE_CLASS(VorlaEngine::DebugLogHandler, "VorlaEngine", "DebugLogHandler", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, DebugLogHandler, ILogHandler);
    TARNIC_VIRTUAL_METHOD(b, DebugLogHandler, LogFormat);
    TARNIC_VIRTUAL_METHOD(b, DebugLogHandler, LogException);
    TARNIC_METHOD(b, DebugLogHandler, Internal_Log);
    TARNIC_METHOD(b, DebugLogHandler, Internal_LogException);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Debug, "VorlaEngine", "Debug", [](TarnicClassBuilder& b) {
    b.Statics<Debug::Statics>();
    b.StaticField("s_Logger", &Debug::Statics::s_Logger, kTarnicFieldPrivate);
    b.StaticConstructor(&Debug::StaticConstructor);
    TARNIC_METHOD(b, Debug, get_logger);
    b.Method<static_cast<void (*)(Ref<System::Object>)>(&Debug::Log)>("Log");
    b.Method<static_cast<void (*)(Ref<System::Object>, Ref<Object>)>(&Debug::Log)>("Log");
    b.Method<static_cast<void (*)(Ref<System::Object>)>(&Debug::LogError)>("LogError");
    b.Method<static_cast<void (*)(Ref<System::Object>, Ref<Object>)>(&Debug::LogError)>("LogError");
    b.Method<static_cast<void (*)(Ref<System::Object>)>(&Debug::LogWarning)>("LogWarning");
    b.Method<static_cast<void (*)(Ref<System::Object>, Ref<Object>)>(&Debug::LogWarning)>("LogWarning");
    TARNIC_METHOD(b, Debug, LogWarningFormat);
    b.Method<static_cast<void (*)(Ref<System::Exception>)>(&Debug::LogException)>("LogException");
    b.Method<static_cast<void (*)(Ref<System::Exception>, Ref<Object>)>(&Debug::LogException)>("LogException");
    TARNIC_METHOD(b, Debug, DrawLine);
    TARNIC_METHOD(b, Debug, Break);
    TARNIC_METHOD(b, Debug, get_isDebugBuild);
})
