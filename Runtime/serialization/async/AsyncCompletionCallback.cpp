#include "Runtime/serialization/async/AsyncCompletionCallback.h"

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"

void AsyncCompletionCallback::Set(Callback callback, Cleanup cleanup, void* userData, Object* target)
{
    m_Callback = callback;
    m_Cleanup = cleanup;
    m_UserData = userData;
    m_TargetInstanceID = target != nullptr ? target->GetInstanceID() : 0;
}

void AsyncCompletionCallback::Invoke()
{
    if (m_Callback == nullptr)
        return;
    // Taken and cleared first, so that the callback runs once even if it invokes again.
    Callback callback = m_Callback;
    Cleanup cleanup = m_Cleanup;
    void* userData = m_UserData;
    m_Callback = nullptr;
    if (Object* target = PPtrToObject(m_TargetInstanceID))
        callback(target, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncCompletionCallback::InvokeCleanupOnly()
{
    if (m_Callback == nullptr)
        return;
    m_Callback = nullptr;
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
}
