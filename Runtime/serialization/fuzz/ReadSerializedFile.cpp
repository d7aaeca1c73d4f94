// Feeds arbitrary bytes to the serialized-file reader as a whole file. The header's file
// size and metadata checksum are fixed up first (unless the input opts out) so that
// mutations reach the type-tree, object-table and object-data readers; when the file
// opens, every stored object is read into a node class through the stream, swapped or
// checked backend as the file asks. Seeds (test_serialization_fuzz) hold
// nodes, a scene, every settings manager, a Texture2D and an AssetBundle.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    // Stored textures wake and upload to the null device.
    static GfxDeviceNull* device = new GfxDeviceNull();
    SetGfxDevice(device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSerializedFile(data, size);
    return 0;
}
