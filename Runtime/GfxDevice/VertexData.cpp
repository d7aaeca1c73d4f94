#include "Runtime/GfxDevice/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

const ChannelFormats kDefaultChannelFormats = {{{kChannelFormatFloat32, 3},
                                                {kChannelFormatFloat32, 3},
                                                {kChannelFormatUNorm8, 4},
                                                {kChannelFormatFloat32, 2},
                                                {kChannelFormatFloat32, 2},
                                                {kChannelFormatFloat32, 2},
                                                {kChannelFormatFloat32, 2},
                                                {kChannelFormatFloat32, 4}}};
const StreamAssignments kSingleStreamLayout = {{0xFF, 0, 0, 0}};
const StreamAssignments kSkinnedStreamLayout = {{0x83, 0x7C, 0, 0}};

namespace {

const uint32_t kBlockPadding = 16;
const size_t kBlockAlignment = 32;
const uint32_t kStreamAlignment = 16;

uint32_t ChannelSize(const ChannelInfo& channel)
{
    return GetChannelFormatSize(channel.format) * channel.dimension;
}

// A computed layout; the data size in 64 bits so that a stored vertex count cannot wrap it.
struct Layout
{
    VertexChannelsInfo channels;
    VertexStreamInfo streams[kMaxVertexStreams];
    uint32_t channelMask = 0;
    uint64_t vertexSize = 0;
    uint64_t dataSize = 0;
};

Layout ComputeLayout(const VertexChannelsInfo& current, uint32_t oldChannels, uint64_t vertexCount,
                     uint32_t addChannels, uint32_t removeChannels, const StreamAssignments& streams,
                     const ChannelFormats& formats)
{
    Layout layout;
    uint64_t running = 0;
    for (int k = 0; k < kMaxVertexStreams; ++k) {
        const uint32_t mask = (addChannels | (oldChannels & ~removeChannels)) & streams.masks[k];
        if (mask == 0)
            continue;
        VertexStreamInfo& stream = layout.streams[k];
        stream.channelMask = mask;
        layout.channelMask |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c) {
            if ((mask >> c & 1u) == 0)
                continue;
            ChannelInfo& info = layout.channels.channels[c];
            if (addChannels >> c & 1u) {
                info.format = formats.channels[c].format;
                info.dimension = formats.channels[c].dimension;
            } else {
                info.format = current.channels[c].format;
                info.dimension = current.channels[c].dimension;
            }
            info.stream = static_cast<uint8_t>(k);
            info.offset = static_cast<uint8_t>(stride);
            stride += ChannelSize(info);
        }
        const uint64_t offset = (running + kStreamAlignment - 1) / kStreamAlignment * kStreamAlignment;
        stream.offset = static_cast<uint32_t>(offset);
        stream.stride = static_cast<uint8_t>(stride);
        layout.vertexSize += stride;
        running = offset + vertexCount * stride;
    }
    layout.dataSize = running;
    return layout;
}

bool SameLayout(const VertexChannelsInfo& a, const VertexStreamInfo* aStreams, const VertexChannelsInfo& b,
                const VertexStreamInfo* bStreams)
{
    if (std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) != 0)
        return false;
    for (int k = 0; k < kMaxVertexStreams; ++k) {
        if (aStreams[k].channelMask != bStreams[k].channelMask || aStreams[k].offset != bStreams[k].offset ||
            aStreams[k].stride != bStreams[k].stride)
            return false;
    }
    return true;
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = half >> 10 & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0) {
        // Zero keeps its sign; a denormal is mantissa x 2^-24, exact in single precision.
        const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
        return sign != 0 ? -magnitude : magnitude;
    }
    uint32_t bits;
    if (exponent == 31)
        bits = sign | 0x7F800000u | mantissa << 13;
    else
        bits = sign | (exponent - 15 + 127) << 23 | mantissa << 13;
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

uint8_t FloatToUNorm8(float v)
{
    if (!(v > 0.0f))
        return 0; // also NaN
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

int8_t FloatToSNorm8(float v)
{
    if (std::isnan(v))
        return 0;
    if (v < -1.0f)
        v = -1.0f;
    if (v > 1.0f)
        return 127;
    return static_cast<int8_t>(std::floor(v * 127.0f + 0.5f));
}

// Reads component i of a source element as a float.
float ReadComponent(const uint8_t* element, uint32_t format, int i)
{
    switch (format) {
    case kChannelFormatFloat32: {
        float v;
        std::memcpy(&v, element + i * 4, 4);
        return v;
    }
    case kChannelFormatFloat16: {
        uint16_t h;
        std::memcpy(&h, element + i * 2, 2);
        return HalfToFloat(h);
    }
    case kChannelFormatUNorm8:
        return static_cast<float>(element[i]) / 255.0f;
    default:
        return static_cast<float>(static_cast<int8_t>(element[i])) * 0.007874016f;
    }
}

void WriteComponent(uint8_t* element, uint32_t format, int i, float v)
{
    switch (format) {
    case kChannelFormatFloat32:
        std::memcpy(element + i * 4, &v, 4);
        break;
    case kChannelFormatUNorm8:
        element[i] = FloatToUNorm8(v);
        break;
    default: {
        const int8_t s = FloatToSNorm8(v);
        std::memcpy(element + i, &s, 1);
        break;
    }
    }
}

bool IsSupportedConversion(uint32_t source, uint32_t destination)
{
    if (destination == kChannelFormatFloat32)
        return source == kChannelFormatFloat16 || source == kChannelFormatUNorm8 || source == kChannelFormatSNorm8;
    return source == kChannelFormatFloat32 &&
           (destination == kChannelFormatUNorm8 || destination == kChannelFormatSNorm8);
}

void CopyElement(uint8_t* destination, const uint8_t* source, uint32_t copyBytes, uint32_t destinationBytes)
{
    // Whole-float moves for the common sizes.
    switch (copyBytes) {
    case 4:
        std::memcpy(destination, source, 4);
        break;
    case 8:
        std::memcpy(destination, source, 8);
        break;
    case 12:
        std::memcpy(destination, source, 12);
        break;
    default:
        std::memcpy(destination, source, copyBytes);
        break;
    }
    if (destinationBytes > copyBytes)
        std::memset(destination + copyBytes, 0, destinationBytes - copyBytes);
}

} // namespace

const char* GetShaderChannelMessageName(int channel)
{
    static const char* const kNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv",
                                                            "uv2",      "uv3",     "uv4",    "tangents"};
    return channel >= 0 && channel < kShaderChannelCount ? kNames[channel] : "";
}

bool ChannelLayoutLess(const VertexChannelsInfo& a, const VertexChannelsInfo& b)
{
    return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) < 0;
}

uint32_t GetChannelFormatSize(uint32_t format)
{
    static const uint8_t kSizes[kChannelFormatCount] = {4, 2, 1, 1};
    return format < static_cast<uint32_t>(kChannelFormatCount) ? kSizes[format] : 0;
}

uint32_t CalculateVertexStride(uint32_t channels, const ChannelFormats& formats, int* offsets)
{
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        if ((channels >> c & 1u) == 0)
            continue;
        if (offsets != nullptr)
            offsets[c] = static_cast<int>(stride);
        stride += GetChannelFormatSize(formats.channels[c].format) * formats.channels[c].dimension;
    }
    return stride;
}

uint32_t BuildChannelLayoutFromMask(uint32_t channels, const ChannelFormats& formats, ChannelInfo* output)
{
    return BuildChannelLayoutFromMasks(channels, formats, 0, formats, output);
}

uint32_t BuildChannelLayoutFromMasks(uint32_t channelsA, const ChannelFormats& formatsA, uint32_t channelsB,
                                     const ChannelFormats& formatsB, ChannelInfo* output)
{
    const uint32_t channels = channelsA | channelsB;
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        if ((channels >> c & 1u) == 0)
            continue;
        const ChannelFormat& format = (channelsA >> c & 1u) ? formatsA.channels[c] : formatsB.channels[c];
        ChannelInfo& info = output[c];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(stride);
        info.format = format.format;
        info.dimension = format.dimension;
        stride += ChannelSize(info);
    }
    return stride;
}

void ConvertCopyChannels(uint32_t vertexCount, uint32_t channels, const VertexStreamInfo* sourceStreams,
                         const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                         const VertexStreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                         uint8_t* destinationData)
{
    for (int c = 0; c < kShaderChannelCount; ++c) {
        if ((channels >> c & 1u) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destinationChannels[c];
        if (from.dimension == 0 || to.dimension == 0)
            continue;
        const VertexStreamInfo& fromStream = sourceStreams[from.stream];
        const VertexStreamInfo& toStream = destinationStreams[to.stream];
        const uint8_t* source = sourceData + fromStream.offset + from.offset;
        uint8_t* destination = destinationData + toStream.offset + to.offset;
        if (from.format == to.format) {
            const uint32_t fromBytes = ChannelSize(from);
            const uint32_t toBytes = ChannelSize(to);
            const uint32_t copyBytes = std::min(fromBytes, toBytes);
            for (uint32_t v = 0; v < vertexCount; ++v)
                CopyElement(destination + v * toStream.stride, source + v * fromStream.stride, copyBytes, toBytes);
            continue;
        }
        if (!IsSupportedConversion(from.format, to.format)) {
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        const int converted = std::min(from.dimension, to.dimension);
        // A missing fourth component of a position is 1; everything else missing is 0.
        const float fourth = c == kShaderChannelVertex ? 1.0f : 0.0f;
        for (uint32_t v = 0; v < vertexCount; ++v) {
            const uint8_t* element = source + v * fromStream.stride;
            uint8_t* out = destination + v * toStream.stride;
            for (int i = 0; i < converted; ++i)
                WriteComponent(out, to.format, i, ReadComponent(element, from.format, i));
            for (int i = converted; i < to.dimension; ++i)
                WriteComponent(out, to.format, i, i == 3 ? fourth : 0.0f);
        }
    }
}

VertexData::VertexData()
    : m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0), m_IsBatchable(true),
      m_OwnsData(true), m_ReadRefused(false)
{
}

VertexData::~VertexData()
{
    Deallocate();
}

void VertexData::Deallocate()
{
    if (m_Data != nullptr && m_OwnsData)
        VORLA_FREE(kMemLabelVertexData, m_Data);
    m_Data = nullptr;
    m_OwnsData = true;
}

void VertexData::Clear()
{
    Deallocate();
    m_Channels = VertexChannelsInfo();
    for (VertexStreamInfo& stream : m_Streams)
        stream = VertexStreamInfo();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
    m_IsBatchable = true;
}

void VertexData::AllocateDataBlock()
{
    const size_t bytes = static_cast<size_t>(m_DataSize) + kBlockPadding;
    m_Data = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelVertexData, bytes, kBlockAlignment));
    std::memset(m_Data, 0, bytes);
    m_OwnsData = true;
}

void VertexData::UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                               const StreamAssignments& streams, const ChannelFormats& formats)
{
    const Layout layout =
        ComputeLayout(m_Channels, m_CurrentChannels, vertexCount, addChannels, removeChannels, streams, formats);
    m_Channels = layout.channels;
    std::copy(layout.streams, layout.streams + kMaxVertexStreams, m_Streams);
    m_CurrentChannels = layout.channelMask;
    m_VertexCount = vertexCount;
    m_VertexSize = layout.vertexSize;
    m_DataSize = static_cast<uint32_t>(layout.dataSize);
    m_IsBatchable = IsBatchableLayout(m_Channels);
}

void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const StreamAssignments& streams, const ChannelFormats& formats)
{
    const VertexChannelsInfo oldChannels = m_Channels;
    VertexStreamInfo oldStreams[kMaxVertexStreams];
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldSize = m_DataSize;
    uint8_t* oldData = m_OwnsData ? m_Data : nullptr;

    UpdateStreams(vertexCount, addChannels, removeChannels, streams, formats);

    if (vertexCount == 0) {
        Deallocate();
        return;
    }
    if (oldData != nullptr && SameLayout(oldChannels, oldStreams, m_Channels, m_Streams)) {
        m_Data = static_cast<uint8_t*>(VORLA_REALLOC_ALIGNED(
            kMemLabelVertexData, oldData, static_cast<size_t>(m_DataSize) + kBlockPadding, kBlockAlignment));
        const uint32_t keep = std::min(oldSize, m_DataSize);
        std::memset(m_Data + keep, 0, m_DataSize + kBlockPadding - keep);
        return;
    }
    const uint8_t* source = m_Data;
    const bool ownedSource = m_OwnsData;
    m_Data = nullptr;
    AllocateDataBlock();
    if (source != nullptr) {
        ConvertCopyChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldStreams,
                            oldChannels.channels, source, m_Streams, m_Channels.channels, m_Data);
        if (ownedSource)
            VORLA_FREE(kMemLabelVertexData, const_cast<uint8_t*>(source));
    }
}

void VertexData::CopyWithChannels(const VertexData& source, uint32_t channels)
{
    Clear();
    UpdateStreams(source.m_VertexCount, channels, 0, source.GetStreamChannelMasks(), source.GetChannelFormats());
    AllocateDataBlock();
    if (source.m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        ConvertCopyChannels(m_VertexCount, m_CurrentChannels, source.m_Streams, source.m_Channels.channels,
                            source.m_Data, m_Streams, m_Channels.channels, m_Data);
}

void VertexData::CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                              VertexData& destination)
{
    if (source.m_Data == nullptr || destination.m_Data == nullptr)
        return;
    vertexCount = std::min({vertexCount, source.m_VertexCount, destination.m_VertexCount});
    ConvertCopyChannels(vertexCount, channels, source.m_Streams, source.m_Channels.channels, source.m_Data,
                        destination.m_Streams, destination.m_Channels.channels, destination.m_Data);
}

void VertexData::InitSingleChannel(void* memory, uint32_t vertexCount, int channel, ChannelFormat format)
{
    Clear();
    if (channel < 0 || channel >= kShaderChannelCount)
        return;
    ChannelInfo& info = m_Channels.channels[channel];
    info.format = format.format;
    info.dimension = format.dimension;
    const uint32_t stride = ChannelSize(info);
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = static_cast<uint8_t>(stride);
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_VertexSize = stride;
    m_DataSize = vertexCount * stride;
    m_Data = static_cast<uint8_t*>(memory);
    m_OwnsData = false;
    m_IsBatchable = IsBatchableLayout(m_Channels);
}

void VertexData::SwapByteOrder()
{
    if (m_Data == nullptr)
        return;
    for (const VertexStreamInfo& stream : m_Streams) {
        if (stream.channelMask == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v) {
            uint8_t* vertex = m_Data + stream.offset + static_cast<size_t>(v) * stream.stride;
            for (int c = 0; c < kShaderChannelCount; ++c) {
                if ((stream.channelMask >> c & 1u) == 0)
                    continue;
                const ChannelInfo& info = m_Channels.channels[c];
                const uint32_t size = GetChannelFormatSize(info.format);
                if (info.format != kChannelFormatFloat32 && info.format != kChannelFormatFloat16)
                    continue;
                for (uint32_t i = 0; i < info.dimension; ++i)
                    std::reverse(vertex + info.offset + i * size, vertex + info.offset + (i + 1) * size);
            }
        }
    }
}

void VertexData::FillDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channels)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    count = std::min(count, m_VertexCount - firstVertex);
    for (int c = 0; c < kShaderChannelCount; ++c) {
        if ((channels & m_CurrentChannels) >> c & 1u) {
            const ChannelInfo& info = m_Channels.channels[c];
            const VertexStreamInfo& stream = m_Streams[info.stream];
            const int value = c == kShaderChannelColor ? 0xFF : 0;
            for (uint32_t v = firstVertex; v < firstVertex + count; ++v)
                std::memset(m_Data + stream.offset + static_cast<size_t>(v) * stream.stride + info.offset, value,
                            ChannelSize(info));
        }
    }
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_IsBatchable, other.m_IsBatchable);
    std::swap(m_OwnsData, other.m_OwnsData);
    std::swap(m_ReadRefused, other.m_ReadRefused);
}

ChannelFormats VertexData::GetChannelFormats() const
{
    ChannelFormats formats;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        formats.channels[c].format = m_Channels.channels[c].format;
        formats.channels[c].dimension = m_Channels.channels[c].dimension;
    }
    return formats;
}

StreamAssignments VertexData::GetStreamChannelMasks() const
{
    StreamAssignments streams;
    for (int k = 0; k < kMaxVertexStreams; ++k)
        streams.masks[k] = m_Streams[k].channelMask;
    return streams;
}

ChannelPointer VertexData::GetChannelPointer(int channel, uint32_t firstVertex) const
{
    ChannelPointer result;
    if (channel < 0 || channel >= kShaderChannelCount || m_Data == nullptr || !HasChannel(channel))
        return result;
    const ChannelInfo& info = m_Channels.channels[channel];
    const VertexStreamInfo& stream = m_Streams[info.stream];
    result.pointer = m_Data + stream.offset + static_cast<size_t>(firstVertex) * stream.stride + info.offset;
    result.stride = stream.stride;
    return result;
}

bool VertexData::IsBatchableLayout(const VertexChannelsInfo& layout)
{
    for (int c : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent}) {
        const ChannelInfo& info = layout.channels[c];
        if (info.dimension != 0 && info.format != kChannelFormatFloat32)
            return false;
    }
    uint32_t texCoordBytes = 0;
    for (int c = kShaderChannelTexCoord0; c <= kShaderChannelTexCoord3; ++c)
        texCoordBytes += ChannelSize(layout.channels[c]);
    return texCoordBytes % 4 == 0;
}

// The stored form. Every field carries meta flag 1; the stream layout is not stored.
namespace {

const int32_t kStoredFieldFlags = 1;

template <class TransferFunction>
void TransferStoredFields(TransferFunction& transfer, uint32_t& channelMask, uint32_t& vertexCount,
                          dynamic_array<ChannelInfo>& channels, int32_t& byteCount)
{
    transfer.Transfer(channelMask, "m_CurrentChannels", kStoredFieldFlags);
    transfer.Transfer(vertexCount, "m_VertexCount", kStoredFieldFlags);
    transfer.Transfer(channels, "m_Channels", kStoredFieldFlags);
    transfer.TransferTypeless(&byteCount, "m_DataSize", kStoredFieldFlags);
}

bool IsValidChannelRecord(const ChannelInfo& info)
{
    return info.stream < kMaxVertexStreams && info.format < kChannelFormatCount &&
           info.dimension <= kMaxChannelDimension;
}

} // namespace

void VertexData::TransferWrite(StreamWriteTransfer& transfer)
{
    uint32_t channelMask = m_CurrentChannels;
    uint32_t vertexCount = m_VertexCount;
    dynamic_array<ChannelInfo> channels(kMemLabelTempAlloc);
    channels.AssignRange(m_Channels.channels, m_Channels.channels + kShaderChannelCount);
    int32_t byteCount = m_Data != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
    TransferStoredFields(transfer, channelMask, vertexCount, channels, byteCount);
    transfer.WriteTypelessData(byteCount, m_Data);
    transfer.EndTypeless();
}

void VertexData::TransferTypeTree(TypeTreeGenerator& transfer)
{
    dynamic_array<ChannelInfo> channels(kMemLabelTempAlloc);
    int32_t byteCount = 0;
    TransferStoredFields(transfer, m_CurrentChannels, m_VertexCount, channels, byteCount);
    transfer.EndTypeless();
}

bool VertexData::TransferRead(StreamReadTransfer& transfer)
{
    return ReadStored(transfer);
}

bool VertexData::TransferSwappedRead(SwappedStreamReadTransfer& transfer)
{
    return ReadStored(transfer);
}

bool VertexData::TransferSafeRead(CheckedReadTransfer& transfer)
{
    return ReadStored(transfer);
}

template <class ReadTransfer> bool VertexData::ReadStored(ReadTransfer& transfer)
{
    uint32_t storedMask = 0;
    uint32_t vertexCount = 0;
    dynamic_array<ChannelInfo> stored(kMemLabelTempAlloc);
    int32_t byteCount = 0;
    BufferedCacheReader& cache = transfer.GetCacheReader();
    transfer.Transfer(storedMask, "m_CurrentChannels", kStoredFieldFlags);
    transfer.Transfer(vertexCount, "m_VertexCount", kStoredFieldFlags);
    transfer.Transfer(stored, "m_Channels", kStoredFieldFlags);
    const bool failedBefore = cache.HasFailed();
    transfer.TransferTypeless(&byteCount, "m_DataSize", kStoredFieldFlags);
    const bool countBeyondData = !failedBefore && cache.HasFailed();

    // Every stored record is checked before anything is taken from it.
    EngineString fault;
    for (size_t i = 0; i < stored.size() && fault.empty(); ++i) {
        const ChannelInfo& info = stored[i];
        if (!IsValidChannelRecord(info))
            fault = FormatString("channel entry %d has stream %u, format %u, dimension %u", static_cast<int>(i),
                                 info.stream, info.format, info.dimension);
    }

    VertexChannelsInfo channels;
    if (fault.empty()) {
        switch (stored.size()) {
        case 0:
            // The oldest data: bits 0-4 stay, bit 5 is the tangent.
            storedMask = (storedMask & 0x1Fu) | ((storedMask & 0x20u) != 0 ? 1u << kShaderChannelTangent : 0u);
            break;
        case 6:
            for (int c = 0; c < 5; ++c)
                channels.channels[c] = stored[static_cast<size_t>(c)];
            channels.channels[kShaderChannelTangent] = stored[5];
            if (channels.channels[kShaderChannelColor].format == kChannelFormatUNorm8)
                channels.channels[kShaderChannelColor].dimension = 4;
            break;
        case kShaderChannelCount:
            std::copy(stored.begin(), stored.end(), channels.channels);
            break;
        default:
            ErrorString("Unknown shader channel count");
            storedMask = 0;
            break;
        }
    }

    // The stored offsets are replaced by the packed ones.
    uint32_t withDimension = 0;
    StreamAssignments streams = {{0, 0, 0, 0}};
    ChannelFormats formats;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        const ChannelInfo& info = channels.channels[c];
        if (info.dimension == 0)
            continue;
        withDimension |= 1u << c;
        streams.masks[info.stream] |= 1u << c;
        formats.channels[c].format = info.format;
        formats.channels[c].dimension = info.dimension;
    }
    const VertexChannelsInfo none;
    const Layout layout =
        withDimension != 0
            ? ComputeLayout(none, 0, vertexCount, withDimension, ~withDimension, streams, formats)
            : ComputeLayout(none, 0, vertexCount, storedMask, 0, kSingleStreamLayout, kDefaultChannelFormats);
    if (fault.empty() && countBeyondData)
        fault = "its byte count runs past the object's data";
    if (fault.empty() && static_cast<uint64_t>(byteCount) < layout.dataSize)
        fault = FormatString("%d bytes are stored for %u vertices of %llu bytes", byteCount, vertexCount,
                             static_cast<unsigned long long>(layout.dataSize));

    Clear();
    if (!fault.empty()) {
        ErrorString(FormatString("Corrupt vertex data: %s; the vertex data is left empty", fault.c_str()).c_str());
        transfer.ReadTypelessData(byteCount, nullptr);
        transfer.EndTypeless();
        m_ReadRefused = true;
        return false;
    }
    m_Channels = layout.channels;
    std::copy(layout.streams, layout.streams + kMaxVertexStreams, m_Streams);
    m_CurrentChannels = layout.channelMask;
    m_VertexCount = vertexCount;
    m_VertexSize = layout.vertexSize;
    m_IsBatchable = IsBatchableLayout(m_Channels);
    // A larger stored block is kept whole; it never falls short of the layout.
    m_DataSize = static_cast<uint32_t>(byteCount);
    AllocateDataBlock();
    transfer.ReadTypelessData(byteCount, m_Data);
    transfer.EndTypeless();
    m_ReadRefused = false;
    return true;
}
