// The "__info" file of a cache entry: the entry's time (seconds since 1970), the count of
// names, then one name per line. Cache folders are outside input: what is read is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/foundation/strings/EngineString.h"

extern const char* const kCacheInfoFileName; // "__info"

// A name that stays inside its folder: not empty, not ".", no '/', no '\\', no "..".
bool IsValidCacheName(const char* name, size_t length);

// Reads folder/"__info". False when it is missing (quietly) or malformed (logged); time
// may be null. paths is filled only on success.
bool ReadCacheInfoFile(const char* folder, uint64_t* time, std::vector<EngineString>& paths);
// Writes folder/"__info" with the current time; the bytes written, 0 on failure (a refused
// name writes nothing).
size_t WriteCacheInfoFile(const char* folder, const std::vector<EngineString>& names);
size_t WriteCacheInfoFile(const char* folder, const std::vector<EngineString>& names, uint64_t time);
