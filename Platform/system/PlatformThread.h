// Naming of the calling thread (a thread can only name itself here).
#pragma once

#include <cstddef>

// Names the calling thread through "pthread_setname_np", looked up at run time; does
// nothing when the platform lacks it. Names longer than the platform allows are cut.
void PlatformSetCurrentThreadName(const char* name);
// The calling thread's name as the platform shows it; false when it cannot be read.
bool PlatformGetCurrentThreadName(char* buffer, size_t size);
