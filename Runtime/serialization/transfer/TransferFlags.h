// Bits of the transfer-flags word given to every transfer backend when a transfer starts.
#pragma once

#include <cstdint>

enum TransferFlags : int32_t
{
    kTransferNoFlags = 0,
    // The data belongs to a serialized file: object references are file-relative pairs.
    kTransferSerializedFile = 0x1,
    // Type-tree generation gives no node index to nodes flagged 0x1000.
    kTransferSkipIndexOfFlaggedNodes = 0x20,
    // The data has the other byte order.
    kTransferSwapEndianess = 0x200,
    // Whole-object copy: the links a copy rebuilds are left out.
    kTransferWholeObjectCopy = 0x4000,
    // A read by the persistent manager: references resolve through the id map under its lock.
    kTransferLoadingThread = 0x800000,
    // Texture reads allocate the pixel buffer even for stored objects without pixels.
    kTransferAllocateTexturePixels = 0x1000000,
};
