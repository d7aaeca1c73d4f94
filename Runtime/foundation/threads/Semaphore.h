// A counting semaphore (count 0 at creation) over the platform's semaphores.
#pragma once

struct PlatformSemaphore;

class Semaphore
{
public:
    Semaphore() : m_Semaphore(nullptr) { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Creates the platform semaphore with count 0 (a no-op when it exists).
    void Create();
    // Releases it; waiting on a destroyed semaphore is a caller error.
    void Destroy();
    // Waits without time-out.
    void WaitForSignal();
    // Signals once.
    void Signal();
    // Replaces the semaphore by a new one with count 0 (pending signals are lost). Must
    // not run while another thread waits on it.
    void Reset();

private:
    PlatformSemaphore* m_Semaphore;
};
