#include "Runtime/serialization/async/AsyncReadManager.h"

#include <map>
#include <string>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/threads/Thread.h"
#include "Runtime/serialization/filesystem/File.h"

namespace {
struct Command
{
    AsyncReadRequest* request; // null for a close
    EngineString closePath;
    Semaphore* closeDone;
};

Mutex gGlobalMutex;
AsyncReadManager* gManager = nullptr;
} // namespace

struct AsyncReadManager::Impl
{
    Mutex mutex; // guards queue and quit
    dynamic_array<Command> queue{kMemLabelFile};
    size_t head = 0;
    bool quit = false;
    Semaphore wake;
    Thread thread;
    // Open files by absolute path; touched only by the reading thread.
    std::map<std::string, File*> files;

    static void* Run(void* self)
    {
        static_cast<Impl*>(self)->Loop();
        return nullptr;
    }

    bool Pop(Command& command)
    {
        MutexAutoLock lock(mutex);
        if (head == queue.size()) {
            queue.clear();
            head = 0;
            return false;
        }
        command = queue[head++];
        return true;
    }

    void Loop()
    {
        for (;;) {
            wake.WaitForSignal();
            Command command;
            while (Pop(command))
                Serve(command);
            MutexAutoLock lock(mutex);
            if (quit && head == queue.size())
                break;
        }
        for (auto& entry : files)
            VorlaDelete(entry.second, kMemLabelFile);
        files.clear();
    }

    void Serve(Command& command)
    {
        if (command.request == nullptr) {
            auto it = files.find(command.closePath.c_str());
            if (it != files.end()) {
                VorlaDelete(it->second, kMemLabelFile);
                files.erase(it);
            }
            command.closeDone->Signal();
            return;
        }
        AsyncReadRequest& request = *command.request;
        // Only files that opened are kept: a failed open is tried again by the next request.
        auto found = files.find(request.path.c_str());
        File* file = found != files.end() ? found->second : nullptr;
        if (file == nullptr) {
            file = VorlaNew<File>(kMemLabelFile);
            if (file->Open(request.path.c_str(), kFileReadMode)) {
                files[request.path.c_str()] = file;
            } else {
                VorlaDelete(file, kMemLabelFile);
                file = nullptr;
            }
        }
        bool ok = false;
        request.bytesRead = 0;
        // A read that delivers fewer bytes than asked (a file that shrank after it was
        // opened) or fails fails the request; bytesRead tells how many arrived.
        if (file != nullptr)
            ok = file->Read(request.offset, request.destination, request.size, &request.bytesRead);
        request.status.store(ok ? kAsyncReadDone : kAsyncReadFailed);
        request.done.Signal();
    }

    void Push(const Command& command)
    {
        {
            MutexAutoLock lock(mutex);
            queue.push_back(command);
        }
        wake.Signal();
    }
};

AsyncReadManager::AsyncReadManager() : m_Impl(VorlaNew<Impl>(kMemLabelFile))
{
    m_Impl->thread.SetName("AsyncReadManager");
    m_Impl->thread.Run(&Impl::Run, m_Impl);
}

AsyncReadManager::~AsyncReadManager()
{
    {
        MutexAutoLock lock(m_Impl->mutex);
        m_Impl->quit = true;
    }
    m_Impl->wake.Signal();
    m_Impl->thread.WaitForExit();
    VorlaDelete(m_Impl, kMemLabelFile);
}

void AsyncReadManager::Request(AsyncReadRequest& request)
{
    request.status.store(kAsyncReadQueued);
    m_Impl->Push(Command{&request, EngineString(), nullptr});
}

void AsyncReadManager::WaitDone(AsyncReadRequest& request)
{
    // Completions signal once each; a signal left by a request nobody waited for only
    // causes one more look at the status.
    while (request.status.load() == kAsyncReadQueued)
        request.done.WaitForSignal();
}

void AsyncReadManager::CloseFile(const char* path)
{
    Semaphore closed;
    m_Impl->Push(Command{nullptr, EngineString(path), &closed});
    closed.WaitForSignal();
}

AsyncReadManager& GetAsyncReadManager()
{
    MutexAutoLock lock(gGlobalMutex);
    if (gManager == nullptr)
        gManager = VorlaNew<AsyncReadManager>(kMemLabelFile);
    return *gManager;
}

void DestroyAsyncReadManager()
{
    MutexAutoLock lock(gGlobalMutex);
    VorlaDelete(gManager, kMemLabelFile);
    gManager = nullptr;
}
