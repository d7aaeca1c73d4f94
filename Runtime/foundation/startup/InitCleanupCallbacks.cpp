#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Constant-initialised: registrations from static initialisers of any unit are safe.
constinit InitCleanupCallbackTable g_CallbackTable = {};
} // namespace

void InitCleanupCallbackTable::Register(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order,
                                        void* userData)
{
    // A full table ends the process at once: no exit handlers, no static destructors.
    if (m_Count >= kMaxEntries)
        std::_Exit(-1);
    Entry& entry = m_Entries[m_Count];
    entry.order = order;
    entry.userData = userData;
    entry.init = init;
    entry.cleanup = cleanup;
    entry.done = false;
    ++m_Count;
}

void InitCleanupCallbackTable::ExecuteInit()
{
    std::sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (int32_t i = 0; i < m_Count; ++i) {
        Entry& entry = m_Entries[i];
        if (entry.init != nullptr && !entry.done) {
            entry.init(entry.userData);
            // The table may have grown; the entry itself did not move.
            m_Entries[i].done = true;
        }
    }
}

void InitCleanupCallbackTable::ExecuteCleanup()
{
    for (int32_t i = m_Count - 1; i >= 0; --i) {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup(m_Entries[i].userData);
    }
}

InitCleanupCallbackTable& GetInitCleanupCallbackTable()
{
    return g_CallbackTable;
}

void RegisterInitCleanupCallback(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order, void* userData)
{
    g_CallbackTable.Register(init, cleanup, order, userData);
}

int RegisterStartupCallbacks(int value, InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order,
                             void* userData)
{
    g_CallbackTable.Register(init, cleanup, order, userData);
    return value;
}

void ExecuteInitCallbacks()
{
    g_CallbackTable.ExecuteInit();
}

void ExecuteCleanupCallbacks()
{
    g_CallbackTable.ExecuteCleanup();
}
