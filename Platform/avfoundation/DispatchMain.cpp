#include "Platform/avfoundation/DispatchMain.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Platform/avfoundation/AVFoundation.h"
#include "Platform/uikit/RunLoop.h"

namespace {
// The queue's lock; blocks run outside it.
std::mutex s_Mutex;
std::condition_variable s_Queued;
std::deque<std::function<void()>> s_Blocks;
} // namespace

void DispatchAsyncMain(std::function<void()> block)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Blocks.push_back(std::move(block));
    s_Queued.notify_all();
}

int DrainMainQueue()
{
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        blocks.swap(s_Blocks);
    }
    for (std::function<void()>& block : blocks)
        block();
    AVPlayer::UpdateAll();
    return static_cast<int>(blocks.size());
}

bool WaitForMainQueue(double seconds)
{
    std::unique_lock<std::mutex> lock(s_Mutex);
    return s_Queued.wait_for(lock, std::chrono::duration<double>(seconds), [] { return !s_Blocks.empty(); });
}

void InstallMainQueueSource()
{
    NSRunLoop::Main().AddInputSource([] { DrainMainQueue(); });
}

void EnsureMainQueueSource()
{
    static bool s_Installed = false;
    if (!s_Installed) {
        s_Installed = true;
        InstallMainQueueSource();
    }
}
