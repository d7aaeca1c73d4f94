#include "Runtime/scripting/ScriptingThreadGuard.h"

#include <atomic>

#include "Runtime/foundation/threads/CurrentThread.h"

namespace {
std::atomic<ScriptingThreadAttachFunction> s_Attach{nullptr};
std::atomic<ScriptingThreadDetachFunction> s_Detach{nullptr};
} // namespace

void SetScriptingThreadAttachFunctions(ScriptingThreadAttachFunction attach, ScriptingThreadDetachFunction detach)
{
    s_Detach.store(detach);
    s_Attach.store(attach);
}

ScriptingThreadGuard::ScriptingThreadGuard() : m_AttachedThread(nullptr), m_Detach(nullptr)
{
    if (CurrentThreadIsMainThread())
        return;
    ScriptingThreadAttachFunction attach = s_Attach.load();
    ScriptingThreadDetachFunction detach = s_Detach.load();
    if (attach == nullptr || detach == nullptr)
        return;
    m_AttachedThread = attach();
    m_Detach = detach;
}

ScriptingThreadGuard::~ScriptingThreadGuard()
{
    if (m_Detach != nullptr)
        m_Detach(m_AttachedThread);
}
