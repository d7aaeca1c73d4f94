#include "Game/framework/debug/LogUtil.h"

#include <cstring>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/diagnostics/TarnicStackTrace.h"

namespace Game {

using System::String;

LogUtil::Statics& LogUtil::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void LogUtil::Log(Ref<System::Object> message)
{
    VorlaEngine::Debug::Log(message);
}

void LogUtil::LogWarning(Ref<System::Object> message)
{
    VorlaEngine::Debug::LogWarning(message);
}

void LogUtil::LogError(Ref<System::Object> message)
{
    VorlaEngine::Debug::LogError(message);
}

// The method frames of the calling stack, without this method's own (some builds do not map
// its frame): the first is the asking method, the second its caller.
__attribute__((noinline)) Ref<String> LogUtil::GetCallerName()
{
    Ref<System::Diagnostics::StackTrace> trace = TarnicNew<System::Diagnostics::StackTrace>(0, false);
    int32_t methods = 0;
    for (int32_t i = 0; i < trace->get_FrameCount(); ++i) {
        Ref<System::Reflection::MethodBase> method = trace->GetFrame(i)->GetMethod();
        if (!method || method->GetRecord() == nullptr)
            continue;
        const TarnicMethodInfo* record = method->GetRecord();
        if (record->m_DeclaringClass == StaticClass() && std::strcmp(record->m_Name, "GetCallerName") == 0)
            continue;
        if (methods++ == 1)
            return method->get_Name();
    }
    return nullptr;
}

namespace {
// The trace up to and including the first separator; nothing when there is none.
Ref<String> FirstLine(Ref<String> stackTrace)
{
    if (!stackTrace)
        return String::get_Empty();
    const int32_t at = stackTrace->IndexOf(tarnic_string_new(LogUtil::kSeparator));
    if (at < 0)
        return String::get_Empty();
    return stackTrace->Substring(0, at + static_cast<int32_t>(std::strlen(LogUtil::kSeparator)));
}
} // namespace

void LogUtil::OnLogMessage(Ref<String> condition, Ref<String> stackTrace, VorlaEngine::LogType type)
{
    Ref<String> prefix;
    switch (type) {
    case VorlaEngine::LogType::Error:
    case VorlaEngine::LogType::Assert:
        stackTrace = FirstLine(stackTrace);
        prefix = tarnic_string_new(kErrorPrefix);
        break;
    case VorlaEngine::LogType::Warning:
        stackTrace = FirstLine(stackTrace);
        prefix = tarnic_string_new(kWarningPrefix);
        break;
    case VorlaEngine::LogType::Log:
        return;
    case VorlaEngine::LogType::Exception:
        prefix = tarnic_string_new(kErrorPrefix);
        break;
    default:
        stackTrace = nullptr;
        break;
    }
    Statics& s = GetStatics();
    if (!s.s_History)
        s.s_History = TarnicNew<History>();
    if (s.s_History->get_Count() >= kHistoryCapacity)
        s.s_History->Dequeue();
    s.s_History->Enqueue(String::Format(tarnic_string_new(kLineFormat), Ref<System::Object>(prefix),
                                        Ref<System::Object>(condition), Ref<System::Object>(stackTrace)));
}

} // namespace Game

using Game::LogUtil;

TARNIC_DEFINE_CLASS(Game::LogUtil, "Game", "LogUtil", [](TarnicClassBuilder& b) {
    typedef LogUtil::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, s_History, kTarnicFieldPrivate);
    TARNIC_METHOD(b, LogUtil, Log);
    TARNIC_METHOD(b, LogUtil, LogWarning);
    TARNIC_METHOD(b, LogUtil, LogError);
    TARNIC_METHOD(b, LogUtil, GetCallerName);
    TARNIC_METHOD(b, LogUtil, OnLogMessage);
})
