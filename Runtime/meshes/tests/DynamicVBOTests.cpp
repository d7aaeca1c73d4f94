#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/tests/DrawCaptureDevice.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// What the player loop does between frames.
void NextFrame(GfxDevice& device)
{
    device.BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
}

// Writes a chunk of count vertices of the given stride (bytes numbered), releases and draws it.
bool WriteAndDraw(DrawCaptureDevice& device, uint32_t stride, uint32_t vertices, uint32_t indices,
                  GfxPrimitiveType primitive, const std::vector<uint16_t>& indexData = {})
{
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    if (!vbo.GetChunk(stride, vertices, indices, primitive, handle))
        return false;
    uint8_t* v = static_cast<uint8_t*>(handle.vertexData);
    for (uint32_t i = 0; i < stride * vertices; ++i)
        v[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < indexData.size(); ++i)
        handle.indexData[i] = indexData[i];
    vbo.ReleaseChunk(handle, vertices, static_cast<uint32_t>(indexData.size()));
    vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr);
    return true;
}

TEST(DynamicVBO, AHandleKeptFromTheLastFrameIsInvalidAndGetsANewChunk)
{
    DrawCaptureDevice device;
    NextFrame(device);
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, handle));
    vbo.ReleaseChunk(handle, 4, 0);
    EXPECT_TRUE(DynamicVBO::IsHandleValid(vbo, handle));
    const uint32_t oldFrame = handle.frame;

    NextFrame(device);
    EXPECT_FALSE(DynamicVBO::IsHandleValid(vbo, handle));
    // Drawing or releasing the stale handle touches nothing.
    vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr);
    EXPECT_TRUE(device.draws.empty());

    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, handle));
    EXPECT_NE(oldFrame, handle.frame);
    EXPECT_EQ(DynamicVBO::GetCurrentFrame(), handle.frame);
    EXPECT_EQ(0, handle.id) << "the first chunk of the new frame";
    EXPECT_TRUE(DynamicVBO::IsHandleValid(vbo, handle));
}

TEST(DynamicVBO, QuadsBecomeTrianglesOnADeviceWithoutQuads)
{
    struct Case
    {
        uint32_t vertices;
        std::vector<uint16_t> quadIndices;
        std::vector<uint16_t> expected; // empty: nothing drawn
    };
    const Case cases[] = {
        {8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {8, {4, 5, 6, 7, 0, 1}, {4, 5, 6, 4, 6, 7}},
        {3, {}, {}},
    };
    GetGraphicsCapabilities().hasQuads = false;
    for (const Case& c : cases) {
        DrawCaptureDevice device;
        NextFrame(device);
        ASSERT_TRUE(WriteAndDraw(device, 12, c.vertices, static_cast<uint32_t>(c.quadIndices.size()), kPrimitiveQuads,
                                 c.quadIndices));
        if (c.expected.empty()) {
            EXPECT_TRUE(device.draws.empty());
            continue;
        }
        ASSERT_EQ(1u, device.draws.size());
        EXPECT_EQ(kPrimitiveTriangles, device.draws[0].ranges[0].topology);
        EXPECT_EQ(c.expected, device.draws[0].indices);
    }
}

TEST(DynamicVBO, PackedChunksAlignToTheirStrideAndMoveOnAtTheBufferEnd)
{
    DrawCaptureDevice device(GenericDynamicVBO::kModePacked, 1024, 1024);
    NextFrame(device);
    ASSERT_TRUE(WriteAndDraw(device, 10, 10, 0, kPrimitiveTriangles)); // 100 bytes
    ASSERT_TRUE(WriteAndDraw(device, 24, 3, 0, kPrimitiveTriangles));
    ASSERT_EQ(2u, device.draws.size());
    EXPECT_EQ(120u / 24, device.draws[1].ranges[0].firstVertex) << "the chunk starts at byte 120";
    EXPECT_EQ(device.draws[0].vertices[0], device.draws[1].vertices[0]) << "its own bytes are read back";

    // 120 + 72 = 192 written; 192 + 832 ends exactly at 1024.
    ASSERT_TRUE(WriteAndDraw(device, 16, 52, 0, kPrimitiveTriangles));
    ASSERT_EQ(2u, device.Generic().GetVertexBuffers().size());
    EXPECT_EQ(device.Generic().GetVertexBuffers()[1], device.draws[2].streams[0].buffer);
    EXPECT_EQ(0u, device.draws[2].ranges[0].firstVertex);

    // The next frame starts over in the first buffer.
    NextFrame(device);
    ASSERT_TRUE(WriteAndDraw(device, 16, 4, 0, kPrimitiveTriangles));
    EXPECT_EQ(device.Generic().GetVertexBuffers()[0], device.draws[3].streams[0].buffer);
    EXPECT_EQ(0u, device.draws[3].ranges[0].firstVertex);
}

TEST(DynamicVBO, PackedBuffersGrowToPowersOfTwoAboveTheMinimum)
{
    // The OpenGL ES device's sizes.
    DrawCaptureDevice device(GenericDynamicVBO::kModePacked, 0x100000, 0x10000);
    NextFrame(device);
    ASSERT_TRUE(WriteAndDraw(device, 16, 4, 6, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(0x100000u, device.Generic().GetVertexBuffers()[0]->GetSize());
    EXPECT_EQ(0x10000u, device.Generic().GetIndexBuffers()[0]->GetSize());

    NextFrame(device);
    ASSERT_TRUE(WriteAndDraw(device, 16, (3u << 20) / 16 + 1, 0, kPrimitiveTriangles));
    EXPECT_EQ(4u << 20, device.Generic().GetVertexBuffers()[1]->GetSize());
}

TEST(DynamicVBO, AnEmptyChunkSucceedsWithoutBuffers)
{
    DrawCaptureDevice device;
    NextFrame(device);
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    EXPECT_TRUE(vbo.GetChunk(24, 0, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(nullptr, handle.vertexData);
    EXPECT_EQ(nullptr, handle.indexData);
    vbo.ReleaseChunk(handle, 0, 0);
    vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr);
    EXPECT_TRUE(device.Generic().GetVertexBuffers().empty());
    EXPECT_TRUE(device.draws.empty());
}

TEST(DynamicVBO, OneBufferPerChunkModeReusesEveryBufferEachFrame)
{
    DrawCaptureDevice device(GenericDynamicVBO::kModeBufferPerChunk);
    for (int frame = 0; frame < 3; ++frame) {
        NextFrame(device);
        ASSERT_TRUE(WriteAndDraw(device, 12, 3, 0, kPrimitiveTriangles));
        ASSERT_TRUE(WriteAndDraw(device, 12, 6, 0, kPrimitiveTriangles));
    }
    const dynamic_array<GfxBuffer*>& buffers = device.Generic().GetVertexBuffers();
    ASSERT_EQ(2u, buffers.size());
    EXPECT_EQ(buffers[0], device.draws[4].streams[0].buffer);
    EXPECT_EQ(buffers[1], device.draws[5].streams[0].buffer);
    EXPECT_EQ(72u, buffers[1]->GetSize()) << "sized exactly to the request";
}

TEST(DynamicVBO, ReleasedCountsNeverExceedTheChunk)
{
    DrawCaptureDevice device;
    NextFrame(device);
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, handle));
    vbo.ReleaseChunk(handle, 300, 300);
    vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(3u, device.draws[0].ranges[0].vertexCount);
    EXPECT_EQ(3u, device.draws[0].ranges[0].indexCount);
}

TEST(DynamicVBO, DefaultStreamsAreAddedForChannelsTheDeviceInsistsOn)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const int32_t previous = caps.requiredVertexChannels;
    caps.requiredVertexChannels = (1 << 1) | (1 << 2) | (1 << 7); // normal, colour, tangent
    DrawCaptureDevice device;
    NextFrame(device);
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle));
    vbo.ReleaseChunk(handle, 3, 0);
    ChannelAssigns channels;
    channels.Bind(0, 0);
    channels.Bind(1, 1);
    channels.Bind(2, 2);
    channels.Bind(7, 3);
    vbo.DrawChunk(handle, channels, 1, nullptr);
    caps.requiredVertexChannels = previous;
    ASSERT_EQ(1u, device.draws.size());
    const std::vector<VertexStreamSource>& streams = device.draws[0].streams;
    ASSERT_EQ(3u, streams.size()) << "one stream of each kind";
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 3), streams[1].buffer) << "normal first";
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 3), streams[2].buffer);
    EXPECT_EQ(8u, streams[2].stride);
}

} // namespace

namespace {

TEST(VertexFormat, DefaultStreamsStopAtTheDrawsStreamSlots)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const int32_t previous = caps.requiredVertexChannels;
    caps.requiredVertexChannels = 0xFF;
    DrawCaptureDevice device;
    MeshDrawBuffers buffers;
    buffers.streamCount = 3;
    LogCapture log;
    // Normal (kind 1) fits the last slot; colour (kind 0) does not.
    VertexFormat::AddDefaultStreams(device, buffers, 10, 0x07, 0x01);
    caps.requiredVertexChannels = previous;
    EXPECT_EQ(4, buffers.streamCount);
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 10), buffers.streams[3].buffer);
    EXPECT_EQ(1u, log.messages.size());
}

} // namespace
