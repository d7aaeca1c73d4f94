#include "Runtime/ios/DeviceQueries.h"

#include <string.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/system/ApplicationFolders.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/foundation/strings/EngineString.h"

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

uint32_t PhysicalMemoryMBFromMeminfo(const char* text)
{
    const char* line = text != nullptr ? std::strstr(text, "MemTotal:") : nullptr;
    if (line == nullptr)
        return 0;
    uint64_t kilobytes = 0;
    for (const char* c = line + 9; *c != '\n' && *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9') {
            kilobytes = kilobytes * 10 + static_cast<uint64_t>(*c - '0');
            if (kilobytes > (uint64_t(1) << 50))
                return 0;
        } else if (kilobytes != 0) {
            break;
        }
    }
    return static_cast<uint32_t>(kilobytes * 1024u >> 20);
}

namespace {

uint32_t MemoryFromSysconf()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) >> 20);
}

uint32_t MemoryFromMeminfo()
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr)
        return 0;
    char text[4096];
    const size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = '\0';
    return PhysicalMemoryMBFromMeminfo(text);
}

// The value read on the first call, as a heap copy kept for the process.
template <class Read> const char* Cached(const char*& slot, Read read)
{
    if (slot == nullptr)
        slot = strdup(std::string(read()).c_str());
    return slot;
}

const char* s_ProcessorType = nullptr;
const char* s_OSDescription = nullptr;
const char* s_DeviceModel = nullptr;
const char* s_SystemName = nullptr;
const char* s_SystemVersion = nullptr;
const char* s_DeviceIdentifier = nullptr;
const char* s_DocumentsPath = nullptr;
const char* s_CachesPath = nullptr;

} // namespace

uint32_t GetPhysicalMemoryMB()
{
    if (s_PhysicalMemoryMB != 0)
        return s_PhysicalMemoryMB;
    s_PhysicalMemoryMB = MemoryFromSysconf();
    if (s_PhysicalMemoryMB == 0)
        s_PhysicalMemoryMB = MemoryFromMeminfo();
    return s_PhysicalMemoryMB;
}

int ShellGetProcessorFrequency()
{
    return 0;
}

const char* ShellGetProcessorType()
{
    return Cached(s_ProcessorType, [] {
        utsname name;
        return std::string(uname(&name) == 0 && name.machine[0] != '\0' ? name.machine : "UNKNOWN");
    });
}

const char* ShellGetOSDescription()
{
    return Cached(s_OSDescription, [] { return std::string(ShellGetSystemName()) + " " + ShellGetSystemVersion(); });
}

const char* ShellGetDeviceModel()
{
    return Cached(s_DeviceModel, [] { return UIDevice::Current().model; });
}

const char* ShellGetSystemName()
{
    return Cached(s_SystemName, [] { return UIDevice::Current().systemName; });
}

const char* ShellGetSystemVersion()
{
    return Cached(s_SystemVersion, [] { return UIDevice::Current().systemVersion; });
}

const char* ShellGetDeviceUniqueIdentifier()
{
    return Cached(s_DeviceIdentifier, [] { return UIDevice::Current().identifierForVendor; });
}

bool ShellIsIPhone()
{
    return std::strncmp(ShellGetDeviceModel(), "iPhone", 6) == 0;
}

const char* ShellGetDocumentsPathString()
{
    return Cached(s_DocumentsPath,
                  [] { return std::string(GetApplicationFolder(kApplicationFolderPersistentData).c_str()); });
}

const char* ShellGetCachesPathString()
{
    return Cached(s_CachesPath,
                  [] { return std::string(GetApplicationFolder(kApplicationFolderTemporaryCache).c_str()); });
}

const char* ShellGetLaunchStoryboardName()
{
    return nullptr;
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
