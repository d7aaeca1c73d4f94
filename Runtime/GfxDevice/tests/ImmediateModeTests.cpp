#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryBatch.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/tests/DrawCaptureDevice.h"
#include "Runtime/testing/LogCapture.h"

namespace {

const uint32_t kImmediateStride = 88;

float PositionX(const DrawCaptureDevice::Draw& draw, uint32_t vertex)
{
    float x;
    std::memcpy(&x, draw.vertices.data() + vertex * kImmediateStride, 4);
    return x;
}

class ImmediateMode : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        GetGraphicsCapabilities().ResetToDefaults();
        GetGraphicsCapabilities().useDynamicVBOForImmediate = GetParam();
        device = std::make_unique<DrawCaptureDevice>();
        device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    }
    void TearDown() override
    {
        device.reset();
        GetGraphicsCapabilities().ResetToDefaults();
    }
    void Emit(GfxPrimitiveType type, int count)
    {
        device->ImmediateBegin(type, nullptr);
        for (int i = 0; i < count; ++i)
            device->ImmediateVertex(static_cast<float>(i), 0, 0);
        device->ImmediateEnd();
    }
    std::unique_ptr<DrawCaptureDevice> device;
};

TEST_P(ImmediateMode, AStripContinuesAcrossTheBatchBreak)
{
    Emit(kPrimitiveTriangleStrip, 770);
    ASSERT_EQ(2u, device->draws.size());
    EXPECT_EQ(768u, device->draws[0].ranges[0].vertexCount);
    const DrawCaptureDevice::Draw& second = device->draws[1];
    ASSERT_EQ(4u, second.ranges[0].vertexCount);
    const float expected[4] = {766, 767, 768, 769};
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(expected[v], PositionX(second, v));
}

TEST_P(ImmediateMode, FullBatchesDrawAtOnceAndEmptyOnesNotAtAll)
{
    struct Case
    {
        GfxPrimitiveType type;
        int vertices;
        size_t draws;
    };
    const Case cases[] = {{kPrimitiveTriangles, 768, 1}, {kPrimitiveTriangles, 2, 0}, {kPrimitiveLines, 3, 1}};
    for (const Case& c : cases) {
        device->draws.clear();
        device->ImmediateBegin(c.type, nullptr);
        for (int i = 0; i < c.vertices; ++i)
            device->ImmediateVertex(static_cast<float>(i), 0, 0);
        EXPECT_EQ(c.vertices == 768 ? 1u : 0u, device->draws.size()) << "drawn when the 768th vertex is written";
        device->ImmediateEnd();
        EXPECT_EQ(c.draws, device->draws.size()) << c.vertices;
    }
    // No batch open: vertices are ignored.
    device->ImmediateVertex(1, 2, 3);
    device->ImmediateEnd();
    EXPECT_EQ(1u, device->draws.size());
}

TEST_P(ImmediateMode, AttributesStayForTheFollowingVertices)
{
    device->ImmediateBegin(kPrimitiveTriangles, nullptr);
    device->ImmediateColor(0.5f, 0.25f, 0, 1);
    device->ImmediateTexCoordAll(7, 8, 9);
    device->ImmediateTexCoord(4, 1, 1, 1); // no unit 4: nothing changes
    device->ImmediateTexCoord(2, 3, 3, 3);
    device->ImmediateNormal(0, 1, 0);
    for (int i = 0; i < 3; ++i)
        device->ImmediateVertex(1, 2, 3);
    device->ImmediateEnd();
    ASSERT_EQ(1u, device->draws.size());
    float v[22];
    std::memcpy(v, device->draws[0].vertices.data() + 2 * kImmediateStride, sizeof(v));
    const float expected[22] = {1, 2, 3, 0, 1, 0, 0.5f, 0.25f, 0, 1, 7, 8, 9, 7, 8, 9, 3, 3, 3, 7, 8, 9};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(expected[i], v[i]) << i;
}

TEST_P(ImmediateMode, QuadsWithoutNativeQuadsDrawAsIndexedTriangles)
{
    GetGraphicsCapabilities().hasQuads = false;
    Emit(kPrimitiveQuads, 8);
    ASSERT_EQ(1u, device->draws.size());
    const DrawCaptureDevice::Draw& draw = device->draws[0];
    EXPECT_TRUE(draw.indexed);
    EXPECT_EQ(kPrimitiveTriangles, draw.ranges[0].topology);
    ASSERT_EQ(12u, draw.indices.size());
    if (!GetParam()) {
        const std::vector<uint16_t> expected = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
        EXPECT_EQ(expected, draw.indices);
        EXPECT_EQ(1152u * 2, GfxDeviceNull::GetBufferData(draw.indexBuffer)->size()) << "the 1,152-index buffer";
    }
}

TEST_P(ImmediateMode, ShapesAndTheirErrors)
{
    GetGraphicsCapabilities().hasQuads = true;
    const float center[3] = {1, 2, 3};
    device->DrawImmediateShape(0, 0, center, 0.5f);
    ASSERT_EQ(1u, device->draws.size());
    EXPECT_EQ(24u, device->draws[0].ranges[0].vertexCount);
    EXPECT_EQ(kPrimitiveQuads, device->draws[0].ranges[0].topology);
    EXPECT_EQ(1.5f, PositionX(device->draws[0], 0)) << "the first corner is (+, -, -)";

    device->DrawImmediateShape(1, 0, center, 1.0f);
    ASSERT_EQ(2u, device->draws.size());
    ASSERT_EQ(108u, device->draws[1].ranges[0].vertexCount);
    for (uint32_t v = 0; v < 108; ++v) {
        float p[3];
        std::memcpy(p, device->draws[1].vertices.data() + v * kImmediateStride, sizeof(p));
        const float distance = std::sqrt((p[0] - 1) * (p[0] - 1) + (p[1] - 2) * (p[1] - 2) + (p[2] - 3) * (p[2] - 3));
        EXPECT_NEAR(1.258408f, distance, 1e-5f) << "faces touch the unit sphere";
    }

    LogCapture log;
    device->DrawImmediateShape(2, 0, center, 1.0f);
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
    EXPECT_EQ(2u, device->draws.size());
}

INSTANTIATE_TEST_SUITE_P(OwnBufferAndDynamicBuffer, ImmediateMode, ::testing::Bool());

// A mesh piece of three-float positions.
struct Piece
{
    std::vector<float> positions;
    BatchVertexSource Source() const
    {
        BatchVertexSource s;
        s.data = reinterpret_cast<const uint8_t*>(positions.data());
        s.stride = 12;
        return s;
    }
};

TEST(GeometryBatch, StripPiecesJoinWithDegenerateTriangles)
{
    DrawCaptureDevice device;
    device.BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    Piece piece{std::vector<float>(3 * 10, 1.0f)};
    device.BeginGeometryBatch(ChannelAssigns(), 1, 12, nullptr, 64, 64, kPrimitiveTriangleStrip);
    ASSERT_TRUE(device.IsGeometryBatchActive());
    Matrix4x4f identity;
    identity.SetIdentity();
    const uint16_t first[3] = {0, 1, 2};
    const uint16_t second[4] = {5, 6, 7, 8};
    device.AddGeometryToBatch(identity, piece.Source(), 0, 3, first, 3, 0);
    device.AddGeometryToBatch(identity, piece.Source(), 5, 4, second, 4, 0);
    device.EndGeometryBatch(0);
    ASSERT_EQ(1u, device.draws.size());
    const std::vector<uint16_t> expected = {0, 1, 2, 2, 2, 3, 3, 4, 5, 6};
    EXPECT_EQ(expected, device.draws[0].indices) << "3 + 1 (odd repeat) + 2 (join) + 4";
    EXPECT_EQ(7u, device.draws[0].ranges[0].vertexCount);
    const GfxDeviceStats::DynamicBatchStats& stats = device.GetFrameStats().counters.dynamicBatch;
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(2, stats.batchedObjects);
    EXPECT_EQ(7, stats.vertices);
    EXPECT_FALSE(device.IsGeometryBatchActive());
}

TEST(GeometryBatch, QuadPiecesBecomeTrianglesAndPiecesThatDoNotFitAreSkipped)
{
    DrawCaptureDevice device;
    device.BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    Piece piece{std::vector<float>(3 * 8, 0.0f)};
    for (int v = 0; v < 8; ++v)
        piece.positions[v * 3] = static_cast<float>(v);
    Matrix4x4f move;
    move.SetTranslate(Vector3f(10, 0, 0));
    device.BeginGeometryBatch(ChannelAssigns(), 1, 12, nullptr, 8, 8, kPrimitiveQuads);
    const uint16_t quad[4] = {4, 5, 6, 7};
    device.AddGeometryToBatch(move, piece.Source(), 4, 4, quad, 4, 0);
    LogCapture log;
    device.AddGeometryToBatch(move, piece.Source(), 0, 8, quad, 4, 0); // 12 vertices in all: too many
    EXPECT_FALSE(log.messages.empty());
    device.EndGeometryBatch(0);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3}), device.draws[0].indices);
    float x;
    std::memcpy(&x, device.draws[0].vertices.data() + 12, 4);
    EXPECT_EQ(15.0f, x) << "vertex 5 moved into world space";
}

} // namespace

namespace {

TEST(ImmediateModeChannels, TheDefaultAssignmentFollowsTheDevicesAttributeNumbering)
{
    struct Case
    {
        bool alternative;
        uint32_t inputs;
    };
    const Case cases[] = {{false, 0xF7u}, {true, 0x7F000u}};
    for (const Case& c : cases) {
        GetGraphicsCapabilities().ResetToDefaults();
        GetGraphicsCapabilities().vertexInputsFrom12 = c.alternative;
        DrawCaptureDevice device;
        device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int i = 0; i < 3; ++i)
            device.ImmediateVertex(0, 0, 0);
        device.ImmediateEnd();
        ASSERT_EQ(1u, device.draws.size());
        EXPECT_EQ(c.inputs, device.draws[0].channels.inputMask);
    }
    GetGraphicsCapabilities().ResetToDefaults();
}

} // namespace
