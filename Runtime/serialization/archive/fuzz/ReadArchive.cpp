// Feeds arbitrary bytes to the archive reader as a file in "mem:/" (resealed first unless
// the input opts out, see SplitFuzzInput) and reads all of its data, directly and
// through its nodes mounted under "archive:/".
#include "Runtime/serialization/archive/fuzz/ArchiveFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    size_t pieceSize = 0;
    int compression = 0;
    ArchiveFuzzing::SplitFuzzInput(data, size, bytes, pieceSize, compression);
    ArchiveFuzzing::ReadArchiveBytes(bytes.data(), bytes.size());
    return 0;
}
