#include "Runtime/ios/PlatformServices.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {
std::vector<std::vector<std::string>> s_ShareRequests;

// The first number in a small text file, false when there is none.
bool ReadNumberFile(const char* path, unsigned long long& number)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    const bool read = std::fscanf(file, "%llu", &number) == 1;
    std::fclose(file);
    return read;
}

int Milliseconds(const timeval& time)
{
    const long long ms = static_cast<long long>(time.tv_sec) * 1000 + time.tv_usec / 1000;
    return ms > 2147483647 ? 2147483647 : static_cast<int>(ms);
}
} // namespace

int SaturateToInt32(uint64_t bytes)
{
    return bytes > 2147483647u ? 2147483647 : static_cast<int>(bytes);
}

float NativeGetBatteryLevel()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/power_supply", error)) {
        unsigned long long capacity = 0;
        if (ReadNumberFile((entry.path() / "capacity").c_str(), capacity) && capacity <= 100)
            return static_cast<float>(capacity) / 100.0f;
    }
    return -1.0f;
}

void NativeShare(const char* text, const char* url, const char* imagePath)
{
    std::vector<std::string> items{text != nullptr ? text : "", url != nullptr ? url : ""};
    // A missing image ends the items early, as the share sheet's image loading would.
    if (imagePath != nullptr && imagePath[0] != '\0' && std::filesystem::is_regular_file(imagePath))
        items.emplace_back(imagePath);
    s_ShareRequests.push_back(std::move(items));
}

const std::vector<std::vector<std::string>>& NativeShareRequests()
{
    return s_ShareRequests;
}

void ClearNativeShareRequests()
{
    s_ShareRequests.clear();
}

int NativeGetResidentMemory()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return -1;
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(file, "%llu %llu", &size, &resident) == 2;
    std::fclose(file);
    const long page = sysconf(_SC_PAGESIZE);
    if (!read || page <= 0)
        return -1;
    return SaturateToInt32(resident * static_cast<uint64_t>(page));
}

int NativeGetFreeMemory()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages < 0 || page <= 0)
        return -1;
    return SaturateToInt32(static_cast<uint64_t>(pages) * static_cast<uint64_t>(page));
}

int NativeGetUserTimeMs()
{
    rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? Milliseconds(usage.ru_utime) : -1;
}

int NativeGetSystemTimeMs()
{
    rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? Milliseconds(usage.ru_stime) : -1;
}

namespace {
// -1 while the shell has published nothing.
int s_DisplayCount = -1;
int s_DisplayWidths[kMaxPlatformDisplays] = {};
int s_DisplayHeights[kMaxPlatformDisplays] = {};
} // namespace

void SetPlatformDisplays(int count, const int* widths, const int* heights)
{
    if (count < 0 || widths == nullptr || heights == nullptr) {
        s_DisplayCount = -1;
        return;
    }
    s_DisplayCount = count < kMaxPlatformDisplays ? count : kMaxPlatformDisplays;
    for (int i = 0; i < s_DisplayCount; ++i) {
        s_DisplayWidths[i] = widths[i];
        s_DisplayHeights[i] = heights[i];
    }
}

int GetPlatformDisplayCount()
{
    return s_DisplayCount < 0 ? 1 : s_DisplayCount;
}

bool GetPlatformDisplaySize(int index, int* width, int* height)
{
    if (index < 0 || index >= s_DisplayCount)
        return false;
    *width = s_DisplayWidths[index];
    *height = s_DisplayHeights[index];
    return true;
}
