// Feeds arbitrary bytes to the serialized-file reader as a file of stored lightmap settings:
// the header is fixed up as for the serialized-file fuzzer, the settings are read through the
// stream, swapped or checked backend as the file asks (the realtime GI mapping's records
// range-checked on reading), and the loaded batch is woken, so the texture ids are rebuilt.
// Seeds: settings with lightmaps and a GI mapping, with and without type trees, in both byte
// orders (written by test_lighting_fuzz).
#include <cstddef>
#include <cstdint>

#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSerializedFile(data, size);
    return 0;
}
