// The start-up and shut-down callback table. Static initialisers only record entries;
// the runtime runs every init function at start-up sorted by order, and every cleanup
// function at shut-down from the last entry to the first.
#pragma once

#include <cstdint>

typedef void (*InitCleanupFunction)(void* userData);

class InitCleanupCallbackTable
{
public:
    enum
    {
        kMaxEntries = 400
    };

    struct Entry
    {
        int32_t order;
        void* userData;
        InitCleanupFunction init;
        InitCleanupFunction cleanup;
        bool done;
    };

    // Appends an entry; a full table ends the process with exit status -1.
    void Register(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order, void* userData);
    // Sorts by order and runs the init functions not yet run, including entries that
    // an init function registers during the pass.
    void ExecuteInit();
    // Runs every cleanup function, last entry first, whether or not its init ran.
    void ExecuteCleanup();

    int32_t GetCount() const { return m_Count; }
    const Entry& GetEntry(int32_t index) const { return m_Entries[index]; }

    Entry m_Entries[kMaxEntries];
    int32_t m_Count;
};

// The process-wide table, usable by static initialisers.
InitCleanupCallbackTable& GetInitCleanupCallbackTable();

void RegisterInitCleanupCallback(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order, void* userData);
// Registers and returns value unchanged, so a static variable can be initialised by it.
int RegisterStartupCallbacks(int value, InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order,
                             void* userData);
void ExecuteInitCallbacks();
void ExecuteCleanupCallbacks();
