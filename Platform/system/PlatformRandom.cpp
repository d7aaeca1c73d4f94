#include "Platform/system/PlatformRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

bool PlatformGetRandomBytes(void* out, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    size_t filled = 0;
    while (filled < size) {
        ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            memset(out, 0, size);
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}
