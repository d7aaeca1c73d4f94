// Reads arbitrary bytes as a stored Texture2D with the stream reader, then awakes it, which
// uploads its pixels to the null device.
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/textures/fuzz/FuzzTextureSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeTextureFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    Texture2D* texture = NewFuzzTexture();
    {
        MemoryCacheReader source(bytes);
        StreamReadTransfer transfer(0, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, bytes.size());
        texture->Transfer(transfer);
        transfer.GetCacheReader().EndRead();
    }
    texture->AwakeAfterLoad(0);
    DestroySingleObject(texture);
    return 0;
}
