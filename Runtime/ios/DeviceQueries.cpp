#include "Runtime/ios/DeviceQueries.h"

#include <sys/sysinfo.h>
#include <time.h>

#include <atomic>

namespace {
uint32_t s_PhysicalMemoryMB = 0;
int s_RenderingAPI = 0;

uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// 0 until the first call of TimeSinceStartup; several threads read it afterwards.
std::atomic<uint64_t> s_StartTime{0};
} // namespace

uint32_t GetPhysicalMemoryMB()
{
    if (s_PhysicalMemoryMB != 0)
        return s_PhysicalMemoryMB;
    struct sysinfo info;
    if (sysinfo(&info) == 0)
        s_PhysicalMemoryMB = static_cast<uint32_t>(static_cast<uint64_t>(info.totalram) * info.mem_unit / 1048576u);
    return s_PhysicalMemoryMB;
}

double TimeSinceStartup()
{
    uint64_t now = MonotonicNanoseconds();
    uint64_t expected = 0;
    if (s_StartTime.compare_exchange_strong(expected, now))
        return 0.0;
    return static_cast<double>(now - expected) * 1e-9;
}

int GetDeviceGenerationCode()
{
    return 0;
}

int ShellGetRenderingAPI()
{
    return s_RenderingAPI;
}

void ShellSetRenderingAPI(int api)
{
    s_RenderingAPI = api;
}
