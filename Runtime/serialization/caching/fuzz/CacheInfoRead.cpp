// Feeds arbitrary bytes to the cache's entry reader as a cache entry's "__info" file (the
// cache folders are outside input): the file is written into a folder of this process and
// read back with ReadCacheInfoFile; every name it accepts must stay inside its folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/serialization/caching/CacheInfoFile.h"

namespace {
const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        const char* root = std::getenv("TMPDIR");
        std::string path = std::string(root != nullptr && root[0] != '\0' ? root : "/tmp") + "/vorla-fuzz-cache-" +
                           std::to_string(static_cast<long>(getpid()));
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + "/" + kCacheInfoFileName;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    const size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, out);
    std::fclose(out);
    if (written == size) {
        uint64_t time = 0;
        std::vector<EngineString> names;
        if (ReadCacheInfoFile(FuzzFolder().c_str(), &time, names)) {
            for (const EngineString& name : names) {
                if (!IsValidCacheName(name.c_str(), name.size()))
                    std::abort(); // a name leaving its folder was accepted
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
