#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/testing/LogCapture.h"

namespace {

TEST(GfxDevice, IdCountersStartAfterTheReservedRange)
{
    ResetGfxDeviceIDCountersForTests();
    GfxDeviceNull device;
    EXPECT_EQ(11, device.AllocateTextureID());
    EXPECT_EQ(12, device.AllocateTextureID());
    EXPECT_EQ(1, device.AllocateComputeBufferID());
    EXPECT_EQ(2, device.AllocateComputeBufferID());
}

TEST(GfxDevice, InvertProjectionFlipsYOnlyWhenTheFlagChanges)
{
    GfxDeviceNull device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    projection.Get(1, 3) = 0.25f;
    // The GL-style path leaves the matrix as given, so the comparison sees only the flip.
    GetGraphicsCapabilities().usesOpenGLTextureCoords = true;
    device.SetProjectionMatrix(projection);
    const Matrix4x4f before = device.GetDeviceProjectionMatrix();

    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& flipped = device.GetDeviceProjectionMatrix();
    EXPECT_EQ(-before.Get(1, 1), flipped.Get(1, 1));
    EXPECT_EQ(-before.Get(1, 3), flipped.Get(1, 3));
    EXPECT_EQ(before.Get(0, 0), flipped.Get(0, 0));
    EXPECT_EQ(-1.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x);

    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(before.Get(1, 1), device.GetDeviceProjectionMatrix().Get(1, 1));
    EXPECT_EQ(before.Get(1, 3), device.GetDeviceProjectionMatrix().Get(1, 3));
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x);
    GetGraphicsCapabilities().ResetToDefaults();
}

TEST(GfxDevice, DeviceProjectionMapsDepthToZeroOneAndLeavesGLStyleAlone)
{
    GfxDeviceNull device;
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f gl = m;
    device.CalculateDeviceProjectionMatrix(gl, true, true);
    EXPECT_TRUE(gl.NearlyEqual(m, 0.0f));

    Matrix4x4f d3d = m;
    device.CalculateDeviceProjectionMatrix(d3d, false, true);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(-m.Get(1, c), d3d.Get(1, c));
        EXPECT_FLOAT_EQ(0.5f * m.Get(2, c) + 0.5f * m.Get(3, c), d3d.Get(2, c));
    }
}

TEST(GfxDevice, ViewMatrixResetsTheWorldAndRecomputesWorldView)
{
    GfxDeviceNull device;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(5, 0, 0));
    device.SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 2, 0));
    device.SetViewMatrix(view);
    EXPECT_TRUE(device.GetWorldViewMatrix().NearlyEqual(view, 0.0f));
    device.SetWorldMatrix(world);
    EXPECT_TRUE(device.GetWorldViewMatrix().NearlyEqual(view * world, 1e-6f));
    EXPECT_TRUE(device.GetBuiltinParamValues()
                    .GetMatrixParam(kShaderMatInvView)
                    .NearlyEqual(Matrix4x4f().SetTranslate(Vector3f(0, -2, 0)), 1e-6f));
}

TEST(GfxDevice, DefaultVertexBufferGrowsToPowersOfTwo)
{
    GfxDeviceNull device;
    uint32_t stride = 0;
    VertexBuffer* buffer = device.GetDefaultVertexBuffer(0, 5, &stride);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(8u, stride);
    const std::vector<uint8_t>* data = GfxDeviceNull::GetBufferData(buffer);
    ASSERT_EQ(8u * 8u, data->size());
    uint32_t words[2];
    std::memcpy(words, data->data() + 7 * 8, 8);
    EXPECT_EQ(0xFFFFFFFFu, words[0]);
    EXPECT_EQ(0u, words[1]);

    GfxDeviceRecording recording;
    recording.GetDefaultVertexBuffer(1, 5);
    recording.GetDefaultVertexBuffer(1, 8);
    EXPECT_EQ(1u, recording.GetEntries().size()) << "8 entries already fit";
    VertexBuffer* second = recording.GetDefaultVertexBuffer(1, 9);
    ASSERT_EQ(2u, recording.GetEntries().size());
    EXPECT_EQ("UpdateBuffer(vertex, mode 0, label 0, 128 bytes, flags 0)", recording.GetEntries()[1].text);
    std::memcpy(words, GfxDeviceNull::GetBufferData(second)->data(), 8);
    EXPECT_EQ(0x00FF0000u, words[0]);
    EXPECT_EQ(0x000000FFu, words[1]);
}

TEST(GfxDevice, ProceduralDrawsCheckInstancingAndCount)
{
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(device);
    GetGraphicsCapabilities().hasInstancing = false;
    {
        LogCapture log;
        DrawProceduralChecked(kPrimitiveTriangles, 3, 2);
        EXPECT_TRUE(log.Contains("Can't do instanced Graphics.DrawProcedural"));
    }
    EXPECT_TRUE(device->GetEntries().empty());
    EXPECT_EQ(0, device->GetFrameStats().counters.draw.calls);

    DrawProceduralChecked(kPrimitiveTriangles, 6, 1);
    EXPECT_EQ("DrawProcedural(0, 6, 1)", device->GetEntries().back().text);
    const GfxDeviceStats::DrawStats& draw = device->GetFrameStats().counters.draw;
    EXPECT_EQ(1, draw.batches);
    EXPECT_EQ(1, draw.calls);
    EXPECT_EQ(6, draw.triangles);
    EXPECT_EQ(6, draw.vertices);

    LogCapture log;
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 0, 0);
    EXPECT_TRUE(log.Contains("Can't do indirect Graphics.DrawProcedural"));
    GetGraphicsCapabilities().hasInstancing = true;
    GetGraphicsCapabilities().hasComputeShaders = true;
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 0, 0);
    EXPECT_TRUE(log.Contains("Graphics.DrawProcedural with invalid buffer"));
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    GetGraphicsCapabilities().ResetToDefaults();
}

// A device handing out one declaration of its own per request, freed with the device.
class DeclaringDevice : public GfxDeviceRecording
{
public:
    ~DeclaringDevice() override
    {
        for (VertexDeclaration* declaration : made)
            delete declaration;
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo&) override
    {
        made.push_back(new VertexDeclaration());
        return made.back();
    }
    std::vector<VertexDeclaration*> made;
};

TEST(GfxDevice, DestroyedDeviceTakesItsDeclarationsOutOfTheFormats)
{
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    VertexChannelsInfo layout;
    BuildChannelLayoutFromMask(0x0D, kDefaultChannelFormats, layout.channels);
    VertexFormat format(1, layout, false);
    // A device made and destroyed again and again (a player's device lost and made anew, a
    // fuzz target's device per input): every one makes its own declarations and none of
    // the cache's tables outlive the device they served.
    for (int round = 0; round < 100; ++round) {
        auto* device = VorlaNew<DeclaringDevice>(kMemLabelGfxDevice);
        SetGfxDevice(device);
        VertexDeclaration* made = format.GetVertexDeclaration(0x0D);
        format.GetVertexDeclaration(0x01);
        ASSERT_EQ(2u, device->made.size()) << "round " << round;
        EXPECT_EQ(device->made[0], made);
        EXPECT_EQ(made, format.GetVertexDeclaration(0x0D));
        EXPECT_EQ(2u, format.CountCacheTables());
        DestroyGfxDevice();
        ASSERT_EQ(0u, format.CountCacheTables()) << "round " << round;
    }
    SetGfxDevice(previous);
}

TEST(GfxDevice, RenderSurfacesAndBackBuffer)
{
    GfxDeviceNull device;
    RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(64, back->width);
    EXPECT_EQ(1, back->backBuffer);
    EXPECT_EQ(64, device.GetCurrentTargetWidth());

    RenderSurfaceHandle untouched = back;
    device.DestroyRenderSurface(untouched);
    EXPECT_EQ(back, untouched) << "back-buffer surfaces are never destroyed";
    RenderSurfaceHandle none = nullptr;
    device.DestroyRenderSurface(none);

    RenderSurfaceHandle color = device.CreateRenderColorSurface(20, 32, 16, 1, 1, 2, 0, 0);
    EXPECT_EQ(1, color->colorSurface);
    EXPECT_EQ(0, color->flags & kSurfaceCreateNeverUsed);
    RenderSurfaceHandle alias = device.CreateRenderSurfaceAlias(21, color);
    EXPECT_EQ(21, alias->textureID);
    EXPECT_EQ(32, alias->width);
    device.DestroyRenderSurface(color);
    EXPECT_EQ(nullptr, color);
    device.DestroyRenderSurface(alias);

    GetGraphicsCapabilities().maxRenderTextureSize = 128;
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(128, 128, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(129, 128, 0, 0));
}

TEST(GfxDevice, FlipRectVertically)
{
    struct Case
    {
        RectInt in;
        int height;
        RectInt out;
    } cases[] = {
        {{0, 0, 10, 20}, 100, {0, 80, 10, 20}},
        {{5, 90, 10, 20}, 100, {5, 0, 10, 10}},
        {{0, 0, 10, 120}, 100, {0, 0, 10, 100}},
    };
    for (const Case& c : cases) {
        RectInt r = c.in;
        GfxDevice::FlipRectVertically(r, c.height);
        EXPECT_EQ(c.out, r) << c.in.y << " " << c.in.height;
    }
}

TEST(GfxDevice, BuffersAreListedPerKind)
{
    GfxDeviceNull device;
    VertexBuffer* a = device.CreateVertexBuffer();
    IndexBuffer* b = device.CreateIndexBuffer();
    device.RegisterBuffer(a);
    EXPECT_EQ(1, device.CountRegisteredBuffers(kGfxBufferKindVertex));
    EXPECT_EQ(1, device.CountRegisteredBuffers(kGfxBufferKindIndex));
    void* memory = device.BeginBufferWrite(b, 4, 8);
    ASSERT_NE(nullptr, memory);
    std::memset(memory, 7, 8);
    EXPECT_EQ(7, (*GfxDeviceNull::GetBufferData(b))[11]);
    device.DeleteBuffer(a);
    device.DeleteBuffer(b);
    EXPECT_EQ(0, device.CountRegisteredBuffers(kGfxBufferKindVertex));
    EXPECT_EQ(0, device.CountRegisteredBuffers(kGfxBufferKindIndex));
}

TEST(GfxDeviceNull, EqualDescriptionsShareOneStateObject)
{
    GfxDeviceNull device;
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    DeviceStencilState* first = device.CreateStencilState(stencil);
    EXPECT_EQ(first, device.CreateStencilState(stencil));
    stencil.readMask = 3;
    EXPECT_NE(first, device.CreateStencilState(stencil));
    GfxRasterState raster;
    EXPECT_EQ(device.CreateRasterState(raster), device.CreateRasterState(raster));
    EXPECT_TRUE(device.IsValidState());
    EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
}

TEST(GfxDeviceRecording, TargetsClearViewportAndDrawReadBack)
{
    GfxDeviceRecording device;
    device.SetRendererCode(kGfxRendererOpenGLES3x);
    device.SetContextLevel(2);
    RenderSurfaceHandle color = device.CreateRenderColorSurface(30, 128, 64, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(30, 128, 64, 1, 2, 1, 0);
    EXPECT_EQ("CreateRenderColorSurface(30, 128x64, samples 1, depth 1, dim 2, format 0, flags 0)",
              device.GetEntries()[0].text);
    device.ClearEntries();
    RenderTargetSetup setup = {};
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    device.SetRenderTargets(setup);
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    device.SetViewport(RectInt{0, 0, 128, 64});

    VertexBuffer* vertices = device.CreateVertexBuffer();
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 12;
    DrawBuffersRange range;
    range.vertexCount = 3;
    range.instanceCount = 1;
    ChannelAssigns channels;
    channels.Bind(0, 0);
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, channels);

    const std::vector<std::string> expected = {
        "SetRenderTargets(1, color tex 30 128x64, depth tex 30 128x64, mip 0, face -1, slice 0)",
        "Clear(3, (0.25, 0.5, 0.75, 1), 1, 0)",
        "SetViewport(0, 0, 128, 64)",
        "DrawBuffers(index no, streams 1, ranges 1, declaration no, inputs 1)",
    };
    EXPECT_EQ(expected, device.GetEntryTexts());
    const GfxDeviceRecording::Entry& draw = device.GetEntries().back();
    ASSERT_EQ(1u, draw.ranges.size());
    EXPECT_EQ(3u, draw.ranges[0].vertexCount);
    ASSERT_EQ(1u, draw.streams.size());
    EXPECT_EQ(vertices, draw.streams[0].buffer);
    EXPECT_EQ(12u, draw.streams[0].stride);

    EXPECT_EQ(color, device.GetActiveRenderColorSurface(0));
    EXPECT_EQ(128, device.GetCurrentTargetWidth());
    EXPECT_EQ((RectInt{0, 0, 128, 64}), device.GetViewport());
    EXPECT_EQ(kGfxRendererOpenGLES3x, device.GetRenderer());
    EXPECT_EQ(2, device.GetContextLevel());
    device.ClearEntries();
    device.DestroyRenderSurface(color);
    EXPECT_EQ("DestroyRenderSurface(color tex 30 128x64)", device.GetEntries()[0].text);
    EXPECT_EQ(nullptr, color);
    device.DeleteBuffer(vertices);
    device.DestroyRenderSurface(depth);
}

TEST(GfxDeviceStats, ScreenMemoryAndTiming)
{
    GfxDeviceStats stats;
    EXPECT_EQ(49152, stats.screenMemoryBytes);
    stats.SetScreenParams(100, 50, 4, 4, 4, 0);
    const int withZero = stats.screenMemoryBytes;
    stats.SetScreenParams(100, 50, 4, 4, 4, 1);
    EXPECT_EQ(withZero, stats.screenMemoryBytes);
    EXPECT_EQ(100 * 50 * 12, withZero);
    stats.SetScreenParams(10, 10, -1, -1, -1, 4);
    EXPECT_EQ(10 * 10 * (4 + 4 * 8), stats.screenMemoryBytes);

    stats.counters.draw.calls = 5;
    stats.frameTime = 0.5f;
    stats.ResetFrameStats();
    EXPECT_EQ(0, stats.counters.draw.calls);
    EXPECT_EQ(0.5f, stats.frameTime) << "the accumulated time survives a reset";

    stats.BeginFrameStats();
    stats.EndFrameStats();
    const float once = stats.frameTime;
    stats.EndFrameStats();
    EXPECT_GE(stats.frameTime, once);
    EXPECT_FALSE(stats.timingActive);
}

TEST(GfxDevice, SaveAndRestoreFrameStats)
{
    GfxDeviceNull device;
    device.AddSetPassCallStat();
    device.SaveFrameStats();
    device.ResetFrameStats();
    EXPECT_EQ(0, device.GetFrameStats().counters.setPassCalls);
    device.RestoreFrameStats();
    EXPECT_EQ(1, device.GetFrameStats().counters.setPassCalls);
}

TEST(TextureHandleMap, ReservedIdsAndFirstRecordWins)
{
    CreateTextureHandleMap();
    int a = 0, b = 0;
    TextureHandleMap::Insert(40, &a);
    TextureHandleMap::Insert(40, &b);
    EXPECT_EQ(&a, TextureHandleMap::Lookup(40));
    TextureHandleMap::Erase(40);
    EXPECT_EQ(nullptr, TextureHandleMap::Lookup(40));
    TextureHandleMap::Insert(40, &b);
    EXPECT_EQ(&b, TextureHandleMap::Lookup(40));
    {
        LogCapture log;
        TextureHandleMap::Insert(-1, &a);
        TextureHandleMap::Insert(-2, &a);
        EXPECT_EQ(2u, log.messages.size());
    }
    EXPECT_EQ(nullptr, TextureHandleMap::Lookup(-1));
    EXPECT_EQ(nullptr, TextureHandleMap::Lookup(-2));
    TextureHandleMap::Erase(-1);
    EXPECT_EQ(1u, TextureHandleMap::Size());

    GfxDeviceNull device;
    device.RegisterNativeTexture(41, 0x1234, 2);
    device.RegisterNativeTexture(41, 0x5678, 2);
    EXPECT_EQ(reinterpret_cast<void*>(0x5678), TextureHandleMap::Lookup(41));
    device.UnregisterNativeTexture(41);
    EXPECT_EQ(nullptr, TextureHandleMap::Lookup(41));
    DestroyTextureHandleMap();
    EXPECT_EQ(nullptr, TextureHandleMap::Lookup(40));
}

} // namespace
