// Writes a whole byte buffer to a file, creating or truncating it.
#pragma once

#include <cstddef>

bool WriteBytesToFile(const void* data, size_t size, const char* path);
