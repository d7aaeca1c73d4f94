// Feeds arbitrary bytes, as a download, to the archive converter in pieces of 1, 7,
// 4096 or 1 MiB bytes (resealed first unless the input opts out, see SplitFuzzInput),
// converting to an uncompressed or LZ4 archive in "mem:/" that is then read back.
#include "Runtime/serialization/archive/fuzz/ArchiveFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    size_t pieceSize = 0;
    int compression = 0;
    ArchiveFuzzing::SplitFuzzInput(data, size, bytes, pieceSize, compression);
    ArchiveFuzzing::ConvertArchiveBytes(bytes.data(), bytes.size(), pieceSize, compression);
    return 0;
}
