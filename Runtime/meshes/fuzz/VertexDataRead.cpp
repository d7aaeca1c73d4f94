// Feeds arbitrary bytes to the stream, byte-swapped and checked readers of vertex data,
// then walks every channel of every vertex, swaps, copies and grows what was read. Input
// layout: byte 0 picks the reader, the rest is the stored vertex data.
#include <cstdint>

#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

namespace {

template <class Backend> void StreamRead(VertexData& vertices, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    Backend transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    vertices.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

void CheckedRead(VertexData& vertices, const dynamic_array<uint8_t>& data, int32_t flags)
{
    TypeTree tree(kMemLabelTempAlloc);
    VertexData describe;
    TypeTreeGenerator generator(0, tree, &describe, sizeof(describe));
    generator.BeginField("Base", VertexData::GetTypeString(), &describe, 0);
    describe.Transfer(generator);
    generator.EndField();

    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(flags, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    ConversionFunction converter = nullptr;
    if (transfer.BeginField("Base", VertexData::GetTypeString(), &converter, true) !=
        CheckedReadTransfer::kFieldAbsent) {
        vertices.Transfer(transfer);
        transfer.EndField();
    }
    transfer.GetCacheReader().EndRead();
}

// Every stream lies inside the block, and every element is readable.
void Walk(const VertexData& vertices)
{
    for (int k = 0; k < kMaxVertexStreams; ++k) {
        const VertexStreamInfo& stream = vertices.GetStream(k);
        if (stream.channelMask != 0 && vertices.GetDataPtr() != nullptr &&
            stream.offset + static_cast<uint64_t>(vertices.GetVertexCount()) * stream.stride > vertices.GetDataSize())
            __builtin_trap();
    }
    volatile uint32_t sum = 0;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        const ChannelPointer p = vertices.GetChannelIterator(c);
        if (p.pointer == nullptr)
            continue;
        const uint32_t size = GetChannelFormatSize(vertices.GetChannel(c).format) * vertices.GetChannel(c).dimension;
        for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v) {
            for (uint32_t b = 0; b < size; ++b)
                sum = sum + p.pointer[static_cast<size_t>(v) * p.stride + b];
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes + 1, bytes + size);
    VertexData vertices;
    switch (bytes[0] % 4) {
    case 0:
        StreamRead<StreamReadTransfer>(vertices, data);
        break;
    case 1:
        StreamRead<SwappedStreamReadTransfer>(vertices, data);
        break;
    default:
        CheckedRead(vertices, data, bytes[0] % 4 == 3 ? kTransferSwapEndianess : 0);
        break;
    }
    Walk(vertices);
    vertices.SwapByteOrder();
    if (vertices.GetVertexCount() > 4096)
        return 0; // keeps the copies below small
    VertexData copy;
    copy.CopyWithChannels(vertices, vertices.GetChannelMask());
    Walk(copy);
    copy.Resize(copy.GetVertexCount() + 1, 0, 0, copy.GetStreamChannelMasks(), copy.GetChannelFormats());
    Walk(copy);
    return 0;
}
