// Random bytes from the kernel, for identifiers.
#pragma once

#include <cstddef>

// Fills size bytes; false (with the bytes zeroed) when the kernel gives none.
bool PlatformGetRandomBytes(void* out, size_t size);
