// Reads file ranges on the thread "AsyncReadManager": requests are queued and served in
// order; each request signals its own semaphore when done. Files stay open between
// requests until CloseFile. The queue is guarded by the manager's mutex.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Semaphore.h"

enum AsyncReadStatus : int
{
    kAsyncReadIdle = 0,
    kAsyncReadQueued = 1, // queued or running
    kAsyncReadDone = 2,
    kAsyncReadFailed = 3, // the file could not be opened or read, or gave fewer bytes than asked
};

struct AsyncReadRequest
{
    EngineString path;
    void* destination = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    // Bytes actually read (fewer only when the request failed).
    uint64_t bytesRead = 0;
    std::atomic<int> status{kAsyncReadIdle};
    Semaphore done;
};

class AsyncReadManager
{
public:
    AsyncReadManager();
    // Serves the queued requests, closes every file and stops the thread.
    ~AsyncReadManager();

    // Queues the request (status 1 until it completes). A request must not be queued
    // twice at once.
    void Request(AsyncReadRequest& request);
    // Blocks until the request completes when it is queued or running.
    static void WaitDone(AsyncReadRequest& request);
    // Queues a close of the path and waits for it.
    void CloseFile(const char* path);

    struct Impl;

private:
    Impl* m_Impl;
};

// The global manager, created on first use.
AsyncReadManager& GetAsyncReadManager();
// Destroys the global manager (nothing when there is none).
void DestroyAsyncReadManager();
