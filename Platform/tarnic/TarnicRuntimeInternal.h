// Shared inside the runtime only.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicClass.h"

namespace System {
class Exception;
}

// The runtime's lock: class records and type initialisation. Recursive, so a static
// constructor may use other classes (and its own) while it runs.
std::recursive_mutex& TarnicRuntimeLock();

// Per-class state behind TarnicClass::m_InitState.
struct TarnicInitState
{
    enum CctorState
    {
        kNotRun,
        kRunning,
        kDone,
        kFailed,
    };
    bool building = false;
    CctorState cctor = kNotRun;
    System::Exception** failure = nullptr; // uncollectable cell: the exception the constructor threw
};
TarnicInitState& TarnicGetInitState(TarnicClass* klass);

// Registered classes, in link order.
std::vector<TarnicClass*> TarnicRegisteredClasses();
