#include "Platform/system/PlatformThread.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstring>

namespace {
typedef int (*SetNameFunction)(pthread_t, const char*);
typedef int (*GetNameFunction)(pthread_t, char*, size_t);

// Looked up in the images already loaded; null when the platform lacks them.
template <class Function> Function LookUp(const char* symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, symbol));
}

// The platform's limit, the terminating NUL included.
constexpr size_t kMaxThreadNameLength = 16;
} // namespace

void PlatformSetCurrentThreadName(const char* name)
{
    static const SetNameFunction setName = LookUp<SetNameFunction>("pthread_setname_np");
    if (setName == nullptr || name == nullptr)
        return;
    char shortened[kMaxThreadNameLength];
    strncpy(shortened, name, sizeof(shortened) - 1);
    shortened[sizeof(shortened) - 1] = '\0';
    setName(pthread_self(), shortened);
}

bool PlatformGetCurrentThreadName(char* buffer, size_t size)
{
    static const GetNameFunction getName = LookUp<GetNameFunction>("pthread_getname_np");
    if (getName == nullptr || buffer == nullptr || size == 0)
        return false;
    return getName(pthread_self(), buffer, size) == 0;
}
