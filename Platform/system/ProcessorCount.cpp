#include "Platform/system/ProcessorCount.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The first line of a small file, or false.
bool ReadLine(const char* path, char* buffer, size_t size)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    bool read = std::fgets(buffer, static_cast<int>(size), file) != nullptr;
    std::fclose(file);
    return read;
}

// Whole processors a quota over a period allows (rounded up), or 0 for no limit.
int32_t QuotaProcessors(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    long long count = (quota + period - 1) / period;
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
}

int32_t AffinityCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 1;
}

// The process's own cgroup v2 folder below /sys/fs/cgroup, from /proc/self/cgroup
// ("0::/path"); "/" when it cannot be read.
void OwnCgroupPath(char* buffer, size_t size)
{
    std::snprintf(buffer, size, "/");
    FILE* file = std::fopen("/proc/self/cgroup", "r");
    if (file == nullptr)
        return;
    char line[512];
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        if (std::strncmp(line, "0::", 3) != 0)
            continue;
        line[std::strcspn(line, "\n")] = '\0';
        // Only a plain path that fits whole: nothing that climbs out of the cgroup tree.
        const size_t length = std::strlen(line + 3);
        if (line[3] == '/' && std::strstr(line, "..") == nullptr && length < size)
            std::memcpy(buffer, line + 3, length + 1);
        break;
    }
    std::fclose(file);
}
} // namespace

int32_t ProcessorCountFromLimits(int32_t affinityCount, const char* cpuMax, const char* cfsQuota, const char* cfsPeriod)
{
    int32_t count = affinityCount > 0 ? affinityCount : 1;
    int32_t limit = 0;
    if (cpuMax != nullptr && std::strncmp(cpuMax, "max", 3) != 0) {
        long long quota = 0, period = 0;
        if (std::sscanf(cpuMax, "%lld %lld", &quota, &period) == 2)
            limit = QuotaProcessors(quota, period);
    } else if (cpuMax == nullptr && cfsQuota != nullptr && cfsPeriod != nullptr)
        limit = QuotaProcessors(std::atoll(cfsQuota), std::atoll(cfsPeriod));
    return limit > 0 && limit < count ? limit : count;
}

int32_t GetProcessorCount()
{
    static const int32_t s_Count = [] {
        int32_t count = AffinityCount();
        // cgroup v2: the own group and every group above it may set a limit.
        char group[400];
        OwnCgroupPath(group, sizeof(group));
        bool anyMax = false;
        for (;;) {
            char path[512], cpuMax[128];
            std::snprintf(path, sizeof(path), "/sys/fs/cgroup%s/cpu.max", std::strcmp(group, "/") == 0 ? "" : group);
            if (ReadLine(path, cpuMax, sizeof(cpuMax))) {
                anyMax = true;
                count = ProcessorCountFromLimits(count, cpuMax, nullptr, nullptr);
            }
            char* slash = std::strrchr(group, '/');
            if (slash == nullptr || slash == group)
                break;
            *slash = '\0';
        }
        char quota[64], period[64];
        if (!anyMax && ReadLine("/sys/fs/cgroup/cpu/cpu.cfs_quota_us", quota, sizeof(quota)) &&
            ReadLine("/sys/fs/cgroup/cpu/cpu.cfs_period_us", period, sizeof(period)))
            count = ProcessorCountFromLimits(count, nullptr, quota, period);
        return count;
    }();
    return s_Count;
}
