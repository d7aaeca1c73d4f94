// Feeds arbitrary bytes to the serialized-file reader as a file of stored meshes: the
// header is fixed up as for the serialized-file fuzzer, every stored object is read
// through the stream, swapped or checked backend as the file asks, and the loaded batch
// is integrated, so each mesh is checked, decoded when compressed, woken and uploaded to
// the null device. Seeds: raw, compressed and skinned meshes (written by test_meshes).
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    static GfxDeviceNull* device = new GfxDeviceNull();
    SetGfxDevice(device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSerializedFile(data, size);
    return 0;
}
