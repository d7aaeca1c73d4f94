// Reads arbitrary bytes as a stored Texture2D, Cubemap, Texture3D and Texture2DArray with
// the stream reader, then awakes each, which uploads its pixels to the null device. Objects stating more than 1024x1024
// pixels are skipped to stay within the fuzzer's memory limit.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // The stored name (length, characters, padding to 4), then the width and height.
    if (size >= 4) {
        uint32_t nameLength;
        std::memcpy(&nameLength, data, 4);
        const size_t sizesAt = 4 + ((static_cast<size_t>(nameLength) + 3) & ~static_cast<size_t>(3));
        if (nameLength < size && sizesAt + 8 <= size) {
            int32_t sides[2];
            std::memcpy(sides, data + sizesAt, 8);
            if (static_cast<int64_t>(sides[0]) * sides[1] > 1024 * 1024)
                return 0;
        }
    }
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    // The same bytes as each stored texture kind: their descriptions start alike.
    for (int32_t classID : {Texture2D::kClassID, Cubemap::kClassID, Texture3D::kClassID, Texture2DArray::kClassID}) {
        Texture* texture = NewFuzzTexture(classID);
        {
            MemoryCacheReader source(bytes);
            StreamReadTransfer transfer(0, kMemLabelTempAlloc);
            transfer.GetCacheReader().InitRead(source, 0, bytes.size());
            texture->Transfer(transfer);
            transfer.GetCacheReader().EndRead();
        }
        if (static_cast<int64_t>(texture->GetDataWidth()) * texture->GetDataHeight() <= 1024 * 1024)
            texture->AwakeAfterLoad(0);
        DestroySingleObject(texture);
    }
    return 0;
}
