// Shared inside the runtime only.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicClass.h"

namespace System {
class Exception;
}

// Guards the building of class records (and of the array and nullable classes made from
// them). Recursive: building a class builds the classes its members name. It is never held
// while managed code runs (static constructors run outside it), and the other runtime locks
// (generic instances, name lookup, static constructors) are leaves taken without it.
std::recursive_mutex& TarnicClassLock();

// Per-class state behind TarnicClass::m_InitState (guarded by TarnicClassLock, except the
// static-constructor members, which the static-constructor lock guards).
struct TarnicInitState
{
    enum Phase
    {
        kNothing,
        kBuildingTables,  // parent chain, methods, virtual-call and interface tables
        kTablesReady,     // tables final; member types not resolved yet
        kBuildingMembers, // resolving field, return and parameter types
    };
    enum CctorState
    {
        kNotRun,
        kRunning,
        kDone,
        kFailed,
    };
    Phase phase = kNothing;
    void* pending = nullptr; // members collected by the registration, between the phases
    CctorState cctor = kNotRun;
    unsigned long cctorThread = 0;         // thread running the static constructor
    System::Exception** failure = nullptr; // uncollectable cell: the exception the constructor threw
};
TarnicInitState& TarnicGetInitState(TarnicClass* klass);

// Registered classes: count and entry i, without copying the list.
size_t TarnicRegisteredClassCount();
TarnicClass* TarnicRegisteredClassAt(size_t index);

// The one preallocated System.OutOfMemoryException (made at start-up, never collected).
System::Exception* TarnicOutOfMemoryException();
