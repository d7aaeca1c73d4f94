// System.Threading.Monitor: the lock of any managed object (C# `lock`), re-entrant on the
// owning thread, with Wait, Pulse and PulseAll. The lock record hangs off the object's
// monitor word, made on first use.
//
//   { TarnicLock lock(m_Sync); ... }   // lock (m_Sync) { ... }
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRef.h"

namespace System::Threading {

class Monitor final : public Object
{
    TARNIC_CLASS(Monitor, Object)

    // A null object raises System.ArgumentNullException.
    static void Enter(Ref<Object> object);
    static void Enter(Ref<Object> object, bool& lockTaken);
    // Waits at most `milliseconds` (-1: forever, 0: just tries).
    static bool TryEnter(Ref<Object> object, int32_t milliseconds);
    static bool TryEnter(Ref<Object> object) { return TryEnter(object, 0); }
    // Raises System.Threading.SynchronizationLockException unless the caller holds the lock.
    static void Exit(Ref<Object> object);
    static bool IsEntered(Ref<Object> object);
    // Releases the lock (all levels), waits for a pulse or the timeout (-1: none), then takes
    // it back. False on timeout. The caller must hold the lock.
    static bool Wait(Ref<Object> object, int32_t milliseconds);
    static bool Wait(Ref<Object> object) { return Wait(object, -1); }
    static void Pulse(Ref<Object> object);
    static void PulseAll(Ref<Object> object);
};

class SynchronizationLockException : public SystemException
{
    TARNIC_CLASS(SynchronizationLockException, SystemException)
    explicit SynchronizationLockException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override
    {
        return "Object synchronization method was called from an unsynchronized block of code.";
    }
};

} // namespace System::Threading

// Holds an object's monitor for a scope; exits it however the scope ends.
class TarnicLock
{
public:
    explicit TarnicLock(Ref<System::Object> object) : m_Object(object.Get())
    {
        System::Threading::Monitor::Enter(object);
    }
    ~TarnicLock() { System::Threading::Monitor::Exit(m_Object); }
    TarnicLock(const TarnicLock&) = delete;
    TarnicLock& operator=(const TarnicLock&) = delete;

private:
    System::Object* m_Object;
};
