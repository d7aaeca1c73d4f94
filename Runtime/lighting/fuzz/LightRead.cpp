// Feeds arbitrary bytes to the serialized-file reader as a file of stored lights, light
// probes and lens flares: the header is fixed up as for the serialized-file fuzzer, every
// stored object is read through the stream, swapped or checked backend as the file asks, and
// the loaded batch is woken, so each light is validated and its derived values computed.
// Seeds: the four light types, a probe asset, a flare asset and a lens flare, with and
// without type trees, in both byte orders (written by test_lighting_fuzz).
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
