// The CPU-side store of per-vertex attributes: up to eight shader channels, each with its
// own element format and dimension, interleaved into up to four vertex streams that
// share one aligned block (memory label 14). Plain data with no locking: only its owner
// changes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class StreamWriteTransfer;
class StreamReadTransfer;
class SwappedStreamReadTransfer;
class CheckedReadTransfer;
class TypeTreeGenerator;

// A channel's index is also its bit in every channel mask.
enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
};
const uint32_t kAllShaderChannels = 0xFF;
const uint32_t kTexCoordShaderChannels = 0x78;

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat32 = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatUNorm8 = 2,
    kChannelFormatSNorm8 = 3,
};
const int kChannelFormatCount = 4;
const int kMaxChannelDimension = 4;
const int kMaxVertexStreams = 4;

// The name a mesh's messages print for a channel ("vertices", "normals", ...).
const char* GetShaderChannelMessageName(int channel);

struct ChannelFormat
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};

struct ChannelFormats
{
    ChannelFormat channels[kShaderChannelCount];
};
// Position, normal (Float32 x 3), colour (UNorm8 x 4), four texture coordinates
// (Float32 x 2), tangent (Float32 x 4).
extern const ChannelFormats kDefaultChannelFormats;

// The channels of each of the four streams (disjoint masks).
struct StreamAssignments
{
    uint32_t masks[kMaxVertexStreams];
};
extern const StreamAssignments kSingleStreamLayout;  // every channel in stream 0
extern const StreamAssignments kSkinnedStreamLayout; // position, normal, tangent | the rest

struct VertexStreamInfo
{
    uint32_t channelMask = 0; // 0: unused stream
    uint32_t offset = 0;      // of the stream's first vertex in the block
    uint8_t stride = 0;
};

// A channel layout as a key: the 32 bytes of the eight channel entries.
typedef VertexChannelsInfo ChannelLayoutKey;
// Orders layouts by their 32 bytes as an unsigned byte string.
bool ChannelLayoutLess(const VertexChannelsInfo& a, const VertexChannelsInfo& b);
struct ChannelLayoutLessFunctor
{
    bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const { return ChannelLayoutLess(a, b); }
};

struct ChannelPointer
{
    uint8_t* pointer = nullptr;
    uint32_t stride = 1;
};

uint32_t GetChannelFormatSize(uint32_t format);
// Stride of a single-stream packing of the channels; offsets (eight ints) when not null.
uint32_t CalculateVertexStride(uint32_t channels, const ChannelFormats& formats, int* offsets);
// Writes {stream 0, packed offset, format, dimension} for each channel of the mask into
// output (other entries untouched); returns the stride.
uint32_t BuildChannelLayoutFromMask(uint32_t channels, const ChannelFormats& formats, ChannelInfo* output);
// The same for the union of both masks; a channel of mask A takes formats A.
uint32_t BuildChannelLayoutFromMasks(uint32_t channelsA, const ChannelFormats& formatsA, uint32_t channelsB,
                                     const ChannelFormats& formatsB, ChannelInfo* output);
// Converts and copies the channels of the mask for vertexCount vertices between two
// laid-out blocks. An unsupported format pair logs "Unsupported conversion of vertex
// formats" and leaves that channel of the destination as it was.
void ConvertCopyChannels(uint32_t vertexCount, uint32_t channels, const VertexStreamInfo* sourceStreams,
                         const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                         const VertexStreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                         uint8_t* destinationData);

class VertexData
{
public:
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Recomputes the layout only; the block is not touched.
    void UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                       const StreamAssignments& streams, const ChannelFormats& formats);
    // Changes the layout and keeps the data of every channel present before and after.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const StreamAssignments& streams,
                const ChannelFormats& formats);
    // Makes this a copy of source restricted to channels (source's streams and formats).
    void CopyWithChannels(const VertexData& source, uint32_t channels);
    // Converts and copies channels of the first vertexCount vertices into a laid-out
    // destination.
    static void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                             VertexData& destination);
    // On a fresh VertexData: a view of caller memory holding one tightly packed channel;
    // the memory is not owned.
    void InitSingleChannel(void* memory, uint32_t vertexCount, int channel, ChannelFormat format);
    // Reverses the bytes of every Float32 and Float16 component.
    void SwapByteOrder();
    // Sets the elements of the present channels of the mask for the vertices
    // first..first+count-1: 0xFF bytes for the colour, zero for the others.
    void FillDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channels);
    void Swap(VertexData& other);
    void Deallocate();

    ChannelFormats GetChannelFormats() const;
    StreamAssignments GetStreamChannelMasks() const;
    ChannelPointer GetChannelPointer(int channel, uint32_t firstVertex) const;
    ChannelPointer GetChannelIterator(int channel) const { return GetChannelPointer(channel, 0); }

    // Position, normal and tangent each absent or Float32, and the texture coordinates'
    // sizes add up to a multiple of 4 bytes.
    static bool IsBatchableLayout(const VertexChannelsInfo& layout);
    static bool IsBatchableLayout(const VertexData& data) { return IsBatchableLayout(data.m_Channels); }

    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels.channels[channel]; }
    const VertexStreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    bool HasChannel(int channel) const { return (m_CurrentChannels >> channel & 1u) != 0; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    bool IsBatchable() const { return m_IsBatchable; }
    // Whether the last read refused the stored data (and left this empty).
    bool WasReadRefused() const { return m_ReadRefused; }

    // The stored form "VertexData". The readers check every channel record and the byte
    // count against the layout and the bytes left; a refused read logs the fault, leaves
    // the vertex data empty and returns false. The swapped reader leaves the vertex bytes
    // in stored order (SwapByteOrder swaps them).
    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferTypeTree(TypeTreeGenerator& transfer);
    bool TransferSafeRead(CheckedReadTransfer& transfer);
    bool TransferRead(StreamReadTransfer& transfer);
    bool TransferSwappedRead(SwappedStreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer);

private:
    template <class ReadTransfer> bool ReadStored(ReadTransfer& transfer);
    void AllocateDataBlock();
    void Clear();

    VertexChannelsInfo m_Channels;
    VertexStreamInfo m_Streams[kMaxVertexStreams];
    uint64_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
    bool m_IsBatchable;
    bool m_OwnsData;
    bool m_ReadRefused;
};

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, StreamWriteTransfer>)
        TransferWrite(transfer);
    else if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer>)
        TransferRead(transfer);
    else if constexpr (std::is_same_v<TransferFunction, SwappedStreamReadTransfer>)
        TransferSwappedRead(transfer);
    else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        TransferSafeRead(transfer);
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>)
        TransferTypeTree(transfer);
    else
        static_assert(!TransferFunction::IsReading() && !TransferFunction::IsWriting(),
                      "vertex data has no transfer body for this backend");
    // The remap backend finds no object references here.
}
