// Reads arbitrary bytes as a stored Sprite with the stream reader, then awakes it, which
// computes the texture coordinates of whatever mesh was accepted.
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/textures/fuzz/FuzzTextureSupport.h"
#include "Runtime/textures/sprites/Sprite.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeTextureFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    Sprite* sprite =
        static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    sprite->Reset();
    {
        MemoryCacheReader source(bytes);
        StreamReadTransfer transfer(0, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, bytes.size());
        sprite->Transfer(transfer);
        transfer.GetCacheReader().EndRead();
    }
    sprite->AwakeAfterLoad(0);
    DestroySingleObject(sprite);
    return 0;
}
