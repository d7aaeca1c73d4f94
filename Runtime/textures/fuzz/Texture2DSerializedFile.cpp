// Feeds arbitrary bytes to the serialized-file reader as a file of stored textures, as the
// player loads them: the header is fixed up as for the serialized-file fuzzer, each stored
// texture is read through the stream, byte-swapped or type-tree (checked) reader as the
// file asks, and the batch is integrated, which wakes each texture and uploads it to the
// null device. A texture whose pixels live in a resource file ("streamed" data) queues its
// read and upload; reads are allowed only inside the folder of the fuzzed file. Seeds: written by test_textures_fuzz.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    static GfxDeviceNull* device = new GfxDeviceNull();
    SetGfxDevice(device);
    // The folder of the file each input is written to.
    const std::string& path = FuzzFilePath();
    GetAsyncUploadManager().SetDataFolder(path.substr(0, path.rfind('/')));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSerializedFile(data, size);
    return 0;
}
