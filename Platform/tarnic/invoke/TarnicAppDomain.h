// System.AppDomain: the one domain, with its UnhandledException event, and the runtime's
// report of an exception that reached the top of a call into managed code.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRef.h"

namespace System {

class UnhandledExceptionEventArgs : public Object
{
    TARNIC_CLASS_WITH_CTORS(UnhandledExceptionEventArgs, Object)
    UnhandledExceptionEventArgs(Ref<Object> exception, bool isTerminating)
    {
        m_Exception = exception;
        m_IsTerminating = isTerminating;
    }

    Ref<Object> get_ExceptionObject() const { return m_Exception; }
    bool get_IsTerminating() const { return m_IsTerminating; }

    Ref<Object> m_Exception;
    bool m_IsTerminating;
};

class AppDomain : public Object
{
    TARNIC_CLASS(AppDomain, Object)

    static Ref<AppDomain> get_CurrentDomain();
    // Handlers are delegates of the shape (object sender, UnhandledExceptionEventArgs e),
    // called through their Invoke method in the order they were added.
    void add_UnhandledException(Ref<Object> handler);
    // Removes the last handler that is the same object or equal to it (its Equals).
    void remove_UnhandledException(Ref<Object> handler);

    // Replaced on every change, never modified in place, so a report can walk a snapshot.
    Ref<Array<Ref<Object>>> m_UnhandledExceptionHandlers;
};

} // namespace System

// Raises the domain's UnhandledException event for the exception (not terminating). An
// exception thrown by a handler is logged and the next handler still runs.
void tarnic_unhandled_exception(System::Exception* exception);
