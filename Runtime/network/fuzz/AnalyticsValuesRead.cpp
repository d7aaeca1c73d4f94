// Feeds arbitrary bytes as the analytics folder's "values" file, read the way the device
// report's cloud user id reads it: the id found holds no double quote and is no longer
// than the file. Seeds: a file with the id among other values, the pattern without a
// closing quote, no pattern, an empty id.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/network/HardwareStats.h"

namespace {
const std::string& ValuesFile()
{
    static const std::string path = [] {
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("vorla-fuzz-analytics-" + std::to_string(getpid()))).string();
        // Without player settings the project folder's name is empty.
        std::filesystem::create_directories(folder + "/Vorla/Analytics");
        SetApplicationFolder(kApplicationFolderPersistentData, folder.c_str());
        return folder + "/Vorla/Analytics/values";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(ValuesFile().c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const EngineString id = ReadAnalyticsUserId();
    if (id.size() > size || std::memchr(id.c_str(), '"', id.size()) != nullptr)
        __builtin_trap();
    return 0;
}
