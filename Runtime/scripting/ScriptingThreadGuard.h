// Scoped guard for code that may run on a thread the scripting runtime does not know
// (platform callbacks): off the main thread it attaches the thread to the runtime and
// detaches it when the guard ends; on the main thread it does nothing. The scripting
// runtime installs the attach and detach functions; without them the guard is empty.
#pragma once

typedef void* (*ScriptingThreadAttachFunction)();
typedef void (*ScriptingThreadDetachFunction)(void* attachedThread);

void SetScriptingThreadAttachFunctions(ScriptingThreadAttachFunction attach, ScriptingThreadDetachFunction detach);

class ScriptingThreadGuard
{
public:
    ScriptingThreadGuard();
    ~ScriptingThreadGuard();
    ScriptingThreadGuard(const ScriptingThreadGuard&) = delete;
    ScriptingThreadGuard& operator=(const ScriptingThreadGuard&) = delete;

private:
    void* m_AttachedThread;
    ScriptingThreadDetachFunction m_Detach;
};
