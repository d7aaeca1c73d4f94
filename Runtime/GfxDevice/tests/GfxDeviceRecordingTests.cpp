#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"

namespace {

struct RecordedCall
{
    const char* group;
    std::function<void(GfxDeviceRecording&)> call;
    const char* expected;
};

// One representative call of each group of the interface, and the one entry it leaves
// (queries recorded for their own group only).
TEST(GfxDeviceRecording, EveryGroupRecordsOneEntryInTheCommonForm)
{
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 2.0f;
    moved.Get(2, 3) = -1.5f;
    static int token = 0;
    void* program = &token;

    const std::vector<RecordedCall> calls = {
        {"state", [](GfxDeviceRecording& d) { d.BlendBarrier(); }, "BlendBarrier()"},
        {"state", [](GfxDeviceRecording& d) { d.SetDeviceStateValue2(7); }, "SetDeviceStateValue2(7)"},
        {"state", [&](GfxDeviceRecording& d) { d.SetWorldMatrixAndType(moved, 3u); },
         "SetWorldMatrixAndType(translation 2 0 -1.5, 3)"},
        {"state", [](GfxDeviceRecording& d) { d.SetRenderModeValue(2, 0.5f); }, "SetRenderModeValue(2, 0.5)"},
        {"targets", [](GfxDeviceRecording& d) { d.IgnoreNextUnresolveOnSurface(d.GetBackBufferColorSurface()); },
         "IgnoreNextUnresolveOnSurface(backbuffer color 64x64)"},
        {"targets", [](GfxDeviceRecording& d) { d.SetDisplayBackBuffer(nullptr, d.GetBackBufferDepthSurface()); },
         "SetDisplayBackBuffer(none, backbuffer depth 64x64)"},
        {"targets", [](GfxDeviceRecording& d) { d.ModifyRenderSurfaceFlags(nullptr, 4, -1); },
         "ModifyRenderSurfaceFlags(none, 4, -1)"},
        {"targets", [](GfxDeviceRecording& d) { d.ResetActiveSurfaceFlags(); }, "ResetActiveSurfaceFlags()"},
        {"textures", [](GfxDeviceRecording& d) { d.CopyTexture(11, 12); }, "CopyTexture(11, 12)"},
        {"textures", [](GfxDeviceRecording& d) { d.SetTextureName(11, "Sky"); }, "SetTextureName(11, Sky)"},
        {"textures", [](GfxDeviceRecording& d) { d.UploadSparseTextureTile(11, 1, 2, 0, nullptr, 256, 64); },
         "UploadSparseTextureTile(11, 1, 2, 0, null, 256, 64)"},
        {"buffers", [](GfxDeviceRecording& d) { d.SetBufferName(nullptr, "Quad"); }, "SetBufferName(null, Quad)"},
        {"buffers", [](GfxDeviceRecording& d) { d.UpdateConstantBuffer(5, 64, nullptr); },
         "UpdateConstantBuffer(5, 64, null)"},
        {"programs", [](GfxDeviceRecording& d) { d.DestroyGpuProgram(nullptr); }, "DestroyGpuProgram(null)"},
        {"programs",
         [](GfxDeviceRecording& d) {
             GfxStageParameters parameters[kShaderStageCount];
             d.SetShadersMainThread(nullptr, parameters, nullptr);
         },
         "SetShadersMainThread(null, set, null)"},
        {"draws", [](GfxDeviceRecording& d) { d.DrawProceduralIndirect(kPrimitiveLines, 3, 16u); },
         "DrawProceduralIndirect(3, 3, 16)"},
        {"draws",
         [](GfxDeviceRecording& d) {
             const float center[3] = {0.0f, 0.0f, 0.0f};
             d.DrawImmediateShape(1, 0, center, 2.0f);
         },
         "DrawImmediateShape(1, 0, set, 2)"},
        {"draws", [](GfxDeviceRecording& d) { d.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f); },
         "ImmediateColor(1, 0.5, 0.25, 1)"},
        {"compute", [&](GfxDeviceRecording& d) { d.DispatchComputeProgramIndirect(program, 4, 12u); },
         "DispatchComputeProgramIndirect(set, 4, 12)"},
        {"compute", [](GfxDeviceRecording& d) { d.CreateComputeBuffer(3, 100, 16, 2u); },
         "CreateComputeBuffer(3, 100, 16, 2)"},
        {"compute", [](GfxDeviceRecording& d) { d.SetRandomWriteTargetTexture(1, 11); },
         "SetRandomWriteTargetTexture(1, 11)"},
        {"frame", [](GfxDeviceRecording& d) { d.BeginDynamicVBOFrame(9u); }, "BeginDynamicVBOFrame(9)"},
        {"frame", [](GfxDeviceRecording& d) { d.WaitOnCPUFence(4u); }, "WaitOnCPUFence(4)"},
        {"frame", [](GfxDeviceRecording& d) { d.ProcessAsyncResourceUploads(2, 16, 11); },
         "ProcessAsyncResourceUploads(2, 16, 11)"},
        {"frame", [](GfxDeviceRecording& d) { d.SaveFrameStats(); }, "SaveFrameStats()"},
        {"queries",
         [](GfxDeviceRecording& d) {
             d.CreateRasterState(GfxRasterState{1, 0.5f, 2.0f});
         },
         "CreateRasterState(cull 1, bias 0.5, slope 2)"},
        {"queries", [](GfxDeviceRecording& d) { d.IsRenderTargetSizeSupported(256, 128, 0, 1); },
         "IsRenderTargetSizeSupported(256, 128, 0, 1)"},
        {"queries", [](GfxDeviceRecording& d) { d.GetNativeTexturePointer(11); }, "GetNativeTexturePointer(11)"},
        {"queries", [](GfxDeviceRecording& d) { d.GetCurrentTargetWidth(); }, "GetCurrentTargetWidth()"},
        {"queries", [](GfxDeviceRecording& d) { d.HasActiveRandomWriteTarget(); }, "HasActiveRandomWriteTarget()"},
    };
    for (const RecordedCall& row : calls) {
        GfxDeviceRecording device;
        device.SetRecordQueries(std::string(row.group) == "queries");
        row.call(device);
        EXPECT_EQ(std::vector<std::string>{row.expected}, device.GetEntryTexts()) << row.group;
    }
}

// What the device does for itself while serving a call (the base creating a surface
// record, the plug-in callback's before/after events) leaves no entry of its own; the
// answers are the null device's.
TEST(GfxDeviceRecording, RecordsTheOuterCallAndAnswersAsTheNullDevice)
{
    GfxDeviceRecording device;
    device.SetRecordQueries(true);
    RenderSurfaceHandle color = device.CreateRenderColorSurface(40, 32, 16, 1, 1, 2, 0, 0);
    static int fired = 0;
    device.InsertPluginEventCallback([](int eventID) { fired = eventID; }, 6);
    device.SetScissorRect(RectInt{1, 2, 3, 4});
    const bool scissor = device.IsScissorEnabled();
    const int stencilValue = device.GetFramePresentMode();
    device.DestroyRenderSurface(color);

    const std::vector<std::string> expected = {
        "CreateRenderColorSurface(40, 32x16, samples 1, depth 1, dim 2, format 0, flags 0)",
        "InsertPluginEventCallback(set, 6)",
        "SetScissorRect(1, 2, 3, 4)",
        "IsScissorEnabled()",
        "GetFramePresentMode()",
        "DestroyRenderSurface(color tex 40 32x16)",
    };
    EXPECT_EQ(expected, device.GetEntryTexts());
    EXPECT_EQ(6, fired);
    EXPECT_TRUE(scissor);
    GfxDeviceNull plain;
    EXPECT_EQ(plain.GetFramePresentMode(), stencilValue);
    EXPECT_EQ(nullptr, color);
}

// Queries and hand-outs are left out unless asked for, so call sequences stay readable.
TEST(GfxDeviceRecording, QueriesAreRecordedOnlyWhenAsked)
{
    GfxDeviceRecording device;
    device.GetViewport();
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.GetContextLevel();
    EXPECT_TRUE(device.GetEntryTexts().empty());
    device.DeleteBuffer(buffer);
    device.ClearEntries();
    device.SetRecordQueries(true);
    device.GetViewport();
    EXPECT_EQ(std::vector<std::string>{"GetViewport()"}, device.GetEntryTexts());
}

} // namespace
