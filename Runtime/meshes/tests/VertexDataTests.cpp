#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/serialization/tests/SerializationTestSupport.h"
#include "Runtime/testing/LogCapture.h"

namespace {

const uint32_t kPosNormalColorUV = 0x0F;

std::vector<uint8_t> BlockBytes(const VertexData& data)
{
    return std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
}

float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

void WriteFloat(uint8_t* p, float f)
{
    std::memcpy(p, &f, 4);
}

// Numbers every float of a channel: vertex v, component i holds v * 10 + i + base.
void FillChannel(VertexData& data, int channel, float base)
{
    const ChannelPointer p = data.GetChannelIterator(channel);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v) {
        for (int i = 0; i < data.GetChannel(channel).dimension; ++i)
            WriteFloat(p.pointer + v * p.stride + i * 4, base + static_cast<float>(v * 10 + i));
    }
}

void ExpectChannel(const VertexData& data, int channel, float base, uint32_t vertices)
{
    const ChannelPointer p = data.GetChannelIterator(channel);
    ASSERT_NE(nullptr, p.pointer);
    for (uint32_t v = 0; v < vertices; ++v) {
        for (int i = 0; i < data.GetChannel(channel).dimension; ++i)
            EXPECT_EQ(base + static_cast<float>(v * 10 + i), ReadFloat(p.pointer + v * p.stride + i * 4))
                << "channel " << channel << " vertex " << v << " component " << i;
    }
}

struct LayoutCase
{
    const char* name;
    StreamAssignments streams;
    uint32_t channels;
    uint32_t vertices;
    uint32_t streamOffsets[4];
    uint32_t strides[4];
    int channelOffsets[8]; // -1 absent
    uint32_t dataSize;
};

TEST(VertexDataLayout, ChannelsPackIntoStreams)
{
    const LayoutCase cases[] = {
        {"one stream",
         kSingleStreamLayout,
         kPosNormalColorUV,
         5,
         {0, 0, 0, 0},
         {36, 0, 0, 0},
         {0, 12, 24, 28, -1, -1, -1, -1},
         180},
        // Stream 1 starts at 24 x 3 = 72 rounded up to 80.
        {"skinned",
         kSkinnedStreamLayout,
         kPosNormalColorUV,
         3,
         {0, 80, 0, 0},
         {24, 12, 0, 0},
         {0, 12, 0, 4, -1, -1, -1, -1},
         116},
        // The unused stream 1 takes no room: stream 2 follows stream 0.
        {"empty stream",
         {{0x01, 0x02, 0x04, 0}},
         0x05,
         3,
         {0, 0, 48, 0},
         {12, 0, 4, 0},
         {0, -1, 0, -1, -1, -1, -1, -1},
         60},
        {"requested channel outside every stream is dropped",
         {{0x01, 0, 0, 0}},
         0x03,
         2,
         {0, 0, 0, 0},
         {12, 0, 0, 0},
         {0, -1, -1, -1, -1, -1, -1, -1},
         24},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.Resize(c.vertices, c.channels, 0, c.streams, kDefaultChannelFormats);
        EXPECT_EQ(c.dataSize, data.GetDataSize());
        uint64_t vertexSize = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(c.streamOffsets[k], data.GetStream(k).offset) << "stream " << k;
            EXPECT_EQ(c.strides[k], data.GetStream(k).stride) << "stream " << k;
            vertexSize += c.strides[k];
        }
        EXPECT_EQ(vertexSize, data.GetVertexSize());
        uint32_t present = 0;
        for (int ch = 0; ch < 8; ++ch) {
            if (c.channelOffsets[ch] < 0) {
                EXPECT_EQ(0, data.GetChannel(ch).dimension);
                EXPECT_EQ(nullptr, data.GetChannelPointer(ch, 0).pointer);
                EXPECT_EQ(1u, data.GetChannelPointer(ch, 0).stride);
                continue;
            }
            present |= 1u << ch;
            EXPECT_EQ(c.channelOffsets[ch], data.GetChannel(ch).offset) << "channel " << ch;
            const VertexStreamInfo& stream = data.GetStream(data.GetChannel(ch).stream);
            EXPECT_NE(0u, stream.channelMask & 1u << ch);
            const ChannelPointer p = data.GetChannelPointer(ch, 2);
            EXPECT_EQ(data.GetDataPtr() + stream.offset + 2 * stream.stride + c.channelOffsets[ch], p.pointer);
            EXPECT_EQ(stream.stride, p.stride);
        }
        EXPECT_EQ(present, data.GetChannelMask());
        EXPECT_EQ(nullptr, data.GetChannelPointer(-1, 0).pointer);
    }
}

TEST(VertexDataLayout, ResizingKeepsDataAndZeroesTheRest)
{
    VertexData single;
    single.Resize(4, 0x09, 0, kSingleStreamLayout, kDefaultChannelFormats); // position, texture coordinate
    FillChannel(single, kShaderChannelVertex, 100.0f);
    FillChannel(single, kShaderChannelTexCoord0, 500.0f);
    const std::vector<uint8_t> before = BlockBytes(single);
    single.Resize(9, 0, 0, kSingleStreamLayout, kDefaultChannelFormats);
    ASSERT_EQ(9u * 20u, single.GetDataSize());
    const std::vector<uint8_t> after = BlockBytes(single);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    for (size_t i = before.size(); i < after.size(); ++i)
        ASSERT_EQ(0, after[i]) << "byte " << i;

    // Two streams move, so each channel is copied on its own.
    VertexData skinned;
    skinned.Resize(3, 0x89, 0, kSkinnedStreamLayout, kDefaultChannelFormats); // position, uv, tangent
    FillChannel(skinned, kShaderChannelVertex, 100.0f);
    FillChannel(skinned, kShaderChannelTexCoord0, 500.0f);
    FillChannel(skinned, kShaderChannelTangent, 900.0f);
    const uint32_t oldStream1 = skinned.GetStream(1).offset;
    skinned.Resize(7, 0, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    ASSERT_NE(oldStream1, skinned.GetStream(1).offset);
    ExpectChannel(skinned, kShaderChannelVertex, 100.0f, 3);
    ExpectChannel(skinned, kShaderChannelTexCoord0, 500.0f, 3);
    ExpectChannel(skinned, kShaderChannelTangent, 900.0f, 3);
    const ChannelPointer uv = skinned.GetChannelPointer(kShaderChannelTexCoord0, 3);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(0.0f, ReadFloat(uv.pointer + v * uv.stride + 4)) << "new vertex " << v + 3;

    // Removing a channel keeps the others.
    skinned.Resize(7, 0, 0x80, kSkinnedStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(0x09u, skinned.GetChannelMask());
    ExpectChannel(skinned, kShaderChannelTexCoord0, 500.0f, 3);

    skinned.Resize(0, 0, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(nullptr, skinned.GetDataPtr());
    EXPECT_EQ(0u, skinned.GetDataSize());
    skinned.Resize(10, 0, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    ASSERT_NE(nullptr, skinned.GetDataPtr());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(skinned.GetDataPtr()) % 32);
    const std::vector<uint8_t> fresh = BlockBytes(skinned);
    EXPECT_EQ(std::vector<uint8_t>(fresh.size(), 0), fresh);
}

TEST(VertexDataLayout, CopyWithChannelsKeepsStreamsAndFormats)
{
    VertexData source;
    source.Resize(4, 0x8B, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    FillChannel(source, kShaderChannelVertex, 1.0f);
    FillChannel(source, kShaderChannelNormal, 50.0f);
    FillChannel(source, kShaderChannelTexCoord0, 500.0f);
    FillChannel(source, kShaderChannelTangent, 900.0f);

    VertexData all;
    all.CopyWithChannels(source, source.GetChannelMask());
    EXPECT_EQ(BlockBytes(source), BlockBytes(all));

    VertexData some;
    some.CopyWithChannels(source, 0x0D); // position, uv, and colour which the source lacks
    EXPECT_EQ(0x09u, some.GetChannelMask());
    EXPECT_EQ(1, some.GetChannel(kShaderChannelTexCoord0).stream);
    ExpectChannel(some, kShaderChannelVertex, 1.0f, 4);
    ExpectChannel(some, kShaderChannelTexCoord0, 500.0f, 4);
}

TEST(VertexDataLayout, DefaultValuesAndBatchableLayouts)
{
    VertexData data;
    data.Resize(3, 0x07, 0, kSingleStreamLayout, kDefaultChannelFormats);
    std::memset(data.GetDataPtr(), 0x55, data.GetDataSize());
    data.FillDefaultValues(1, 2, 0x06);
    const ChannelPointer color = data.GetChannelPointer(kShaderChannelColor, 0);
    const ChannelPointer normal = data.GetChannelPointer(kShaderChannelNormal, 0);
    EXPECT_EQ(0x55, color.pointer[0]);
    EXPECT_EQ(0xFF, color.pointer[color.stride]);
    EXPECT_EQ(0xFF, color.pointer[2 * color.stride + 3]);
    EXPECT_EQ(0.0f, ReadFloat(normal.pointer + 2 * normal.stride + 8));
    EXPECT_EQ(0x55, data.GetChannelPointer(kShaderChannelVertex, 2).pointer[0]) << "not in the mask";

    struct Case
    {
        const char* name;
        uint32_t channels;
        ChannelFormats formats;
        bool batchable;
    };
    ChannelFormats halfPosition = kDefaultChannelFormats;
    halfPosition.channels[kShaderChannelVertex] = {kChannelFormatFloat16, 4};
    ChannelFormats oneHalfUV = kDefaultChannelFormats;
    oneHalfUV.channels[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 1};
    ChannelFormats twoHalfUVs = oneHalfUV;
    twoHalfUVs.channels[kShaderChannelTexCoord1] = {kChannelFormatFloat16, 1};
    ChannelFormats byteTangent = kDefaultChannelFormats;
    byteTangent.channels[kShaderChannelTangent] = {kChannelFormatSNorm8, 4};
    ChannelFormats byteNormal = kDefaultChannelFormats;
    byteNormal.channels[kShaderChannelNormal] = {kChannelFormatSNorm8, 4};
    const Case cases[] = {
        {"default formats", 0xFF, kDefaultChannelFormats, true},
        {"half position", 0x01, halfPosition, false},
        {"half position absent", 0x02, halfPosition, true},
        {"2-byte uv", 0x09, oneHalfUV, false},
        {"two 2-byte uvs", 0x19, twoHalfUVs, true},
        {"byte normal", 0x03, byteNormal, false},
        {"byte tangent", 0x81, byteTangent, false},
    };
    for (const Case& c : cases) {
        VertexData layout;
        EXPECT_TRUE(layout.IsBatchable()) << "a new vertex data";
        layout.UpdateStreams(2, c.channels, 0, kSingleStreamLayout, c.formats);
        EXPECT_EQ(c.batchable, layout.IsBatchable()) << c.name;
        EXPECT_EQ(c.batchable, VertexData::IsBatchableLayout(layout.GetChannels())) << c.name;
    }
}

// One channel of one vertex, converted through single-channel views as the accessors do.
struct ConversionCase
{
    const char* name;
    int channel;
    ChannelFormat from;
    std::vector<uint8_t> source;
    ChannelFormat to;
    std::vector<uint8_t> expected;
};

std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    size_t i = 0;
    for (float v : values)
        WriteFloat(&bytes[4 * i++], v);
    return bytes;
}

std::vector<uint8_t> Halves(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    size_t i = 0;
    for (uint16_t v : values)
        std::memcpy(&bytes[2 * i++], &v, 2);
    return bytes;
}

TEST(VertexDataConversion, ChannelsConvertBetweenFormats)
{
    const float kInfinity = INFINITY;
    const ChannelFormat f32x1 = {kChannelFormatFloat32, 1}, f32x3 = {kChannelFormatFloat32, 3},
                        f32x4 = {kChannelFormatFloat32, 4}, f16x2 = {kChannelFormatFloat16, 2},
                        f16x3 = {kChannelFormatFloat16, 3}, s8x3 = {kChannelFormatSNorm8, 3},
                        u8x1 = {kChannelFormatUNorm8, 1}, u8x4 = {kChannelFormatUNorm8, 4},
                        s8x1 = {kChannelFormatSNorm8, 1};
    const ConversionCase cases[] = {
        {"float to snorm8", kShaderChannelNormal, f32x3, Floats({1.5f, -1.5f, 0.5f}), s8x3, {127, 0x81, 64}},
        {"float to unorm8", kShaderChannelColor, f32x1, Floats({0.5f}), u8x1, {128}},
        {"float below 0 to unorm8", kShaderChannelColor, f32x1, Floats({-0.25f}), u8x1, {0}},
        {"unorm8 to float", kShaderChannelColor, u8x1, {51}, f32x1, Floats({0.2f})},
        {"snorm8 to float", kShaderChannelNormal, s8x1, {0x81}, f32x1, Floats({-127 * 0.007874016f})},
        {"half infinity and smallest denormal",
         kShaderChannelTexCoord0,
         f16x2,
         Halves({0x7C00, 0x0001}),
         {kChannelFormatFloat32, 2},
         Floats({kInfinity, std::ldexp(1.0f, -24)})},
        {"half negative zero and one",
         kShaderChannelTexCoord0,
         f16x2,
         Halves({0x8000, 0x3C00}),
         {kChannelFormatFloat32, 2},
         Floats({-0.0f, 1.0f})},
        {"same format zeroes the fourth position component", kShaderChannelVertex, f32x3, Floats({1.0f, 2.0f, 3.0f}),
         f32x4, Floats({1.0f, 2.0f, 3.0f, 0.0f})},
        {"same format zeroes the fourth normal component", kShaderChannelNormal, f32x3, Floats({1.0f, 2.0f, 3.0f}),
         f32x4, Floats({1.0f, 2.0f, 3.0f, 0.0f})},
        {"half position gets w = 1", kShaderChannelVertex, f16x3, Halves({0x3C00, 0x4000, 0x4200}), f32x4,
         Floats({1.0f, 2.0f, 3.0f, 1.0f})},
        {"half texture coordinate gets w = 0", kShaderChannelTexCoord0, f16x3, Halves({0x3C00, 0x4000, 0x4200}), f32x4,
         Floats({1.0f, 2.0f, 3.0f, 0.0f})},
        {"float colour gets alpha 0", kShaderChannelColor, f32x3, Floats({1.0f, 0.0f, 0.5f}), u8x4, {255, 0, 128, 0}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> source = c.source;
        std::vector<uint8_t> destination(c.expected.size(), 0xEE);
        VertexData from, to;
        from.InitSingleChannel(source.data(), 1, c.channel, c.from);
        to.InitSingleChannel(destination.data(), 1, c.channel, c.to);
        EXPECT_EQ(source.size(), from.GetDataSize());
        VertexData::CopyChannels(1, 1u << c.channel, from, to);
        EXPECT_EQ(c.expected, destination);
    }
}

TEST(VertexDataConversion, UnsupportedPairLeavesItsChannelAndConvertsTheRest)
{
    ChannelFormats sourceFormats = kDefaultChannelFormats;
    sourceFormats.channels[kShaderChannelNormal] = {kChannelFormatFloat16, 3};
    VertexData source;
    source.Resize(2, 0x0B, 0, kSingleStreamLayout, sourceFormats); // position, normal, uv
    FillChannel(source, kShaderChannelVertex, 1.0f);
    FillChannel(source, kShaderChannelTexCoord0, 500.0f);

    ChannelFormats targetFormats = kDefaultChannelFormats;
    targetFormats.channels[kShaderChannelNormal] = {kChannelFormatSNorm8, 4};
    targetFormats.channels[kShaderChannelTexCoord0] = {kChannelFormatUNorm8, 2};
    VertexData target;
    target.Resize(2, 0x0B, 0, kSingleStreamLayout, targetFormats);
    std::memset(target.GetDataPtr(), 0x33, target.GetDataSize());
    LogCapture log;
    VertexData::CopyChannels(2, 0x0B, source, target);
    EXPECT_EQ(std::vector<std::string>{"Unsupported conversion of vertex formats"}, log.messages);
    const ChannelPointer normal = target.GetChannelPointer(kShaderChannelNormal, 1);
    EXPECT_EQ(0x33, normal.pointer[0]);
    EXPECT_EQ(0x33, normal.pointer[3]);
    ExpectChannel(target, kShaderChannelVertex, 1.0f, 2);
    EXPECT_EQ(255, target.GetChannelPointer(kShaderChannelTexCoord0, 1).pointer[0]);
}

TEST(VertexDataConversion, ResizeReformatsAChannel)
{
    VertexData data;
    data.Resize(2, 0x09, 0, kSingleStreamLayout, kDefaultChannelFormats);
    FillChannel(data, kShaderChannelVertex, 0.0f);
    FillChannel(data, kShaderChannelTexCoord0, 0.0f); // 0, 1 and 10, 11
    ChannelFormats narrow = kDefaultChannelFormats;
    narrow.channels[kShaderChannelTexCoord0] = {kChannelFormatUNorm8, 4};
    data.Resize(2, 0x08, 0, kSingleStreamLayout, narrow);
    EXPECT_EQ(16u, data.GetStream(0).stride);
    const ChannelPointer uv = data.GetChannelPointer(kShaderChannelTexCoord0, 0);
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 0}), std::vector<uint8_t>(uv.pointer, uv.pointer + 4));
    EXPECT_EQ(1.0f, ReadFloat(data.GetChannelPointer(kShaderChannelVertex, 0).pointer + 4));
}

// The stored form, as a mesh holds it: the vertex data, then a field after it.
struct VertexDataHolder
{
    VertexData data;
    int32_t after = 0;
    static const char* GetTypeString() { return "VertexDataHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "m_VertexData");
        transfer.Transfer(after, "after");
    }
};

// Stored fields written by hand, in either byte order.
struct StoredVertexData
{
    uint32_t channels = 0;
    uint32_t vertexCount = 0;
    std::vector<ChannelInfo> entries;
    int32_t byteCount = 0;
    std::vector<uint8_t> bytes;
};

void Append32(dynamic_array<uint8_t>& out, uint32_t value, bool swap)
{
    if (swap)
        value = __builtin_bswap32(value);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    for (int i = 0; i < 4; ++i)
        out.push_back(p[i]);
}

dynamic_array<uint8_t> Encode(const StoredVertexData& stored, bool swap, int32_t after = 77)
{
    dynamic_array<uint8_t> out(kMemLabelTempAlloc);
    Append32(out, stored.channels, swap);
    Append32(out, stored.vertexCount, swap);
    Append32(out, static_cast<uint32_t>(stored.entries.size()), swap);
    for (const ChannelInfo& e : stored.entries) {
        out.push_back(e.stream);
        out.push_back(e.offset);
        out.push_back(e.format);
        out.push_back(e.dimension);
    }
    Append32(out, static_cast<uint32_t>(stored.byteCount), swap);
    for (uint8_t b : stored.bytes)
        out.push_back(b);
    while (out.size() % 4 != 0)
        out.push_back(0);
    Append32(out, static_cast<uint32_t>(after), swap);
    return out;
}

enum Reader
{
    kStream,
    kSwapped,
    kChecked,
};
const Reader kReaders[] = {kStream, kSwapped, kChecked};
const char* const kReaderNames[] = {"stream", "swapped", "checked"};

// Reads stored fields with one of the readers (the swapped one from the other byte order).
bool ReadWith(Reader reader, const StoredVertexData& stored, VertexDataHolder& holder)
{
    const dynamic_array<uint8_t> bytes = Encode(stored, reader == kSwapped);
    if (reader == kStream)
        return ReadFromBytes<StreamReadTransfer>(holder, bytes);
    if (reader == kSwapped)
        return ReadFromBytes<SwappedStreamReadTransfer>(holder, bytes);
    VertexDataHolder describe;
    TypeTree tree;
    GenerateTreeOf(describe, tree);
    return CheckedReadFromBytes(holder, tree, bytes);
}

StoredVertexData TwoVerticesPositionAndColour()
{
    StoredVertexData stored;
    stored.channels = 0x05;
    stored.vertexCount = 2;
    stored.entries = {ChannelInfo{0, 0, 0, 3}, ChannelInfo{0, 0, 0, 0}, ChannelInfo{0, 12, 2, 4},
                      ChannelInfo{0, 0, 0, 0}, ChannelInfo{0, 0, 0, 0}, ChannelInfo{0, 0, 0, 0},
                      ChannelInfo{0, 0, 0, 0}, ChannelInfo{0, 0, 0, 0}};
    stored.byteCount = 32;
    for (int i = 0; i < 32; ++i)
        stored.bytes.push_back(static_cast<uint8_t>(i));
    return stored;
}

TEST(VertexDataStoredForm, WritesEightEntriesAndReadsBackWithEveryReader)
{
    VertexDataHolder in;
    in.data.Resize(3, 0x8D, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    FillChannel(in.data, kShaderChannelVertex, 1.0f);
    FillChannel(in.data, kShaderChannelTexCoord0, 500.0f);
    FillChannel(in.data, kShaderChannelTangent, 900.0f);
    in.after = 77;
    const dynamic_array<uint8_t> bytes = WriteToBytes(in);
    int32_t entryCount;
    std::memcpy(&entryCount, bytes.data() + 8, 4);
    EXPECT_EQ(8, entryCount);

    // The remap backend finds no references and changes nothing.
    PPtrRemapTransfer remap(0, true);
    in.Transfer(remap);
    EXPECT_EQ(bytes.size(), WriteToBytes(in).size());

    VertexDataHolder plain;
    EXPECT_FALSE(ReadFromBytes<StreamReadTransfer>(plain, bytes));
    EXPECT_EQ(0, std::memcmp(&in.data.GetChannels(), &plain.data.GetChannels(), sizeof(VertexChannelsInfo)));
    EXPECT_EQ(BlockBytes(in.data), BlockBytes(plain.data));
    EXPECT_EQ(in.data.GetStream(1).offset, plain.data.GetStream(1).offset);
    EXPECT_EQ(77, plain.after);

    VertexDataHolder describe;
    TypeTree tree;
    GenerateTreeOf(describe, tree);
    const TypeTreeIterator node = tree.Root().FirstChild();
    EXPECT_STREQ("VertexData", node.Type());
    const TypeTreeIterator channels = node.FirstChild().Next().Next();
    EXPECT_STREQ("m_Channels", channels.Name());
    EXPECT_STREQ("ChannelInfo", channels.FirstChild().FirstChild().Next().Type());
    EXPECT_STREQ("TypelessData", channels.Next().Type());
    EXPECT_EQ(1u, node.FirstChild().GetNode().m_MetaFlag & 1u);
    VertexDataHolder checked;
    EXPECT_FALSE(CheckedReadFromBytes(checked, tree, bytes));
    EXPECT_EQ(BlockBytes(in.data), BlockBytes(checked.data));
    EXPECT_EQ(77, checked.after);

    // Data of the other byte order: the reader swaps the fields, SwapByteOrder the floats.
    StoredVertexData stored = TwoVerticesPositionAndColour();
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t word = __builtin_bswap32(0x3F800000u + static_cast<uint32_t>(i * 3 + k));
            std::memcpy(&stored.bytes[static_cast<size_t>(i * 16 + k * 4)], &word, 4);
        }
    }
    VertexDataHolder swapped;
    EXPECT_FALSE(ReadFromBytes<SwappedStreamReadTransfer>(swapped, Encode(stored, true)));
    swapped.data.SwapByteOrder();
    uint32_t y;
    std::memcpy(&y, swapped.data.GetChannelPointer(kShaderChannelVertex, 1).pointer + 4, 4);
    EXPECT_EQ(0x3F800004u, y);
    EXPECT_EQ(12, swapped.data.GetChannelPointer(kShaderChannelColor, 0).pointer[0]) << "bytes are not swapped";
    EXPECT_EQ(77, swapped.after);
}

TEST(VertexDataStoredForm, ChannelCountsOfOlderData)
{
    StoredVertexData six;
    six.channels = 0x85;
    six.vertexCount = 1;
    // The sixth entry is the tangent; an 8-bit colour always has four components.
    six.entries = {ChannelInfo{0, 0, 0, 3}, ChannelInfo{0, 0, 0, 0}, ChannelInfo{0, 12, 2, 3},
                   ChannelInfo{0, 0, 0, 0}, ChannelInfo{0, 0, 0, 0}, ChannelInfo{0, 16, 0, 4}};
    six.byteCount = 32;
    six.bytes.assign(32, 1);

    StoredVertexData seven = six;
    seven.entries.push_back(ChannelInfo{0, 0, 0, 0});

    StoredVertexData none;
    none.channels = 0x21; // position and (bit 5) tangent
    none.vertexCount = 1;
    none.byteCount = 28;
    none.bytes.assign(28, 2);

    for (Reader reader : kReaders) {
        SCOPED_TRACE(kReaderNames[reader]);
        VertexDataHolder fromSix;
        EXPECT_FALSE(ReadWith(reader, six, fromSix));
        EXPECT_EQ(0x85u, fromSix.data.GetChannelMask());
        EXPECT_EQ(4, fromSix.data.GetChannel(kShaderChannelTangent).dimension);
        EXPECT_EQ(16, fromSix.data.GetChannel(kShaderChannelTangent).offset);
        EXPECT_EQ(4, fromSix.data.GetChannel(kShaderChannelColor).dimension);
        EXPECT_EQ(77, fromSix.after);
        // Written again, it has eight entries.
        const dynamic_array<uint8_t> rewritten = WriteToBytes(fromSix);
        int32_t entryCount;
        std::memcpy(&entryCount, rewritten.data() + 8, 4);
        EXPECT_EQ(8, entryCount);

        VertexDataHolder fromSeven;
        LogCapture log;
        EXPECT_FALSE(ReadWith(reader, seven, fromSeven));
        EXPECT_EQ(std::vector<std::string>{"Unknown shader channel count"}, log.messages);
        EXPECT_EQ(0u, fromSeven.data.GetChannelMask());
        EXPECT_EQ(77, fromSeven.after);

        VertexDataHolder fromNone;
        EXPECT_FALSE(ReadWith(reader, none, fromNone));
        EXPECT_EQ(0x81u, fromNone.data.GetChannelMask());
        EXPECT_EQ(28u, fromNone.data.GetStream(0).stride);
        EXPECT_EQ(2, fromNone.data.GetDataPtr()[27]);
    }
}

TEST(VertexDataStoredForm, CorruptRecordsAndByteCountsAreRefused)
{
    struct Case
    {
        const char* name;
        int entry;           // entry to spoil, -1 none
        ChannelInfo spoiled; // its stored value
        int32_t byteCount;   // stored count (the bytes written follow it)
        size_t bytesWritten;
        const char* message;
    };
    const Case cases[] = {
        {"byte count below the layout", -1, {}, 31, 32, "31 bytes are stored for 2 vertices of 32 bytes"},
        {"stream 4", 2, ChannelInfo{4, 12, 2, 4}, 32, 32, "channel entry 2 has stream 4"},
        {"dimension 5", 0, ChannelInfo{0, 0, 0, 5}, 32, 32, "channel entry 0 has stream 0, format 0, dimension 5"},
        {"format 4", 2, ChannelInfo{0, 12, 4, 4}, 32, 32, "format 4"},
        {"byte count beyond the object", -1, {}, 4096, 32, "Corrupt vertex data"},
    };
    for (const Case& c : cases) {
        for (Reader reader : kReaders) {
            SCOPED_TRACE(std::string(c.name) + ", " + kReaderNames[reader]);
            StoredVertexData stored = TwoVerticesPositionAndColour();
            if (c.entry >= 0)
                stored.entries[static_cast<size_t>(c.entry)] = c.spoiled;
            stored.byteCount = c.byteCount;
            stored.bytes.resize(c.bytesWritten);
            VertexDataHolder holder;
            holder.data.Resize(5, 0x01, 0, kSingleStreamLayout, kDefaultChannelFormats); // replaced by the read
            LogCapture log;
            ReadWith(reader, stored, holder);
            EXPECT_TRUE(log.Contains(c.message)) << (log.messages.empty() ? "" : log.messages[0]);
            EXPECT_TRUE(log.Contains("the vertex data is left empty"));
            EXPECT_TRUE(holder.data.WasReadRefused());
            EXPECT_EQ(0u, holder.data.GetChannelMask());
            EXPECT_EQ(0u, holder.data.GetVertexCount());
            EXPECT_EQ(0u, holder.data.GetDataSize());
            EXPECT_EQ(nullptr, holder.data.GetDataPtr());
            holder.data.SwapByteOrder(); // nothing to swap
            if (c.byteCount <= static_cast<int32_t>(c.bytesWritten)) {
                EXPECT_EQ(77, holder.after) << "the stored bytes are skipped";
            }
        }
    }
    // A direct call tells its caller; a good read clears the refusal.
    StoredVertexData bad = TwoVerticesPositionAndColour();
    bad.byteCount = 8;
    const dynamic_array<uint8_t> badBytes = Encode(bad, false);
    MemoryCacheReader source(badBytes);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, badBytes.size());
    VertexData direct;
    {
        LogCapture log;
        EXPECT_FALSE(direct.TransferRead(transfer));
    }
    transfer.GetCacheReader().EndRead();
    StoredVertexData good = TwoVerticesPositionAndColour();
    good.byteCount = 36; // a larger block is kept whole
    good.bytes.resize(36, 9);
    VertexDataHolder holder;
    EXPECT_FALSE(ReadWith(kStream, good, holder));
    EXPECT_FALSE(holder.data.WasReadRefused());
    EXPECT_EQ(36u, holder.data.GetDataSize());
    EXPECT_EQ(0x05u, holder.data.GetChannelMask());
}

} // namespace
