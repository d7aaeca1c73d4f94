// Creation of directories through the file systems (the local disk, "mem:/", ...).
#pragma once

#include <cstddef>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/StringRef.h"

// Creates the directory and its missing parents; true only when it is a directory
// afterwards (false when the path or a parent exists as a file).
bool CreateDirectoryWithParents(StringRef path);
// A new directory named base followed by 32 hexadecimal digits of a fresh identifier
// (no separator added). Each failed try is reported as a warning; empty after the last.
EngineString CreateTemporaryCacheDirectory(StringRef base, int attempts);
