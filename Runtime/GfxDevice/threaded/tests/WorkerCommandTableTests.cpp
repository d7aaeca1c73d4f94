// Every command of the main tables, replayed by the worker on one recording device, makes
// the same calls as the operation made directly on a second recording device.
#include <functional>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/tests/WorkerTestSupport.h"

namespace {
// The client records on the worker's side and their twins made directly.
struct Objects
{
    ClientDeviceBlendState blend;
    ClientDeviceDepthState depth;
    ClientDeviceStencilState stencil;
    ClientDeviceRasterState raster;
    ClientDeviceRenderSurface* color = nullptr;
    ClientDeviceRenderSurface* depthSurface = nullptr;
    ThreadedBuffer* vertices = nullptr;
    ThreadedBuffer* indices = nullptr;
    ThreadedVertexDeclaration declaration;

    RenderSurface* twinColor = nullptr;
    RenderSurface* twinDepth = nullptr;
    GfxBuffer* twinVertices = nullptr;
    GfxBuffer* twinIndices = nullptr;
};

struct Row
{
    const char* name;
    std::function<void(GfxCommandWriter&, Objects&)> write;
    std::function<void(GfxDevice&, Objects&)> direct;
};

Matrix4x4f TestMatrix(float base)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = base + static_cast<float>(i);
    return m;
}

const uint8_t kBytes[64] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

template <class... T> void Words(GfxCommandWriter& w, GfxCommand id, T... words)
{
    w.BeginCommand(id);
    (w.WriteValue<int32_t>(static_cast<int32_t>(words)), ...);
}

std::vector<Row> CommandRows()
{
    const RectInt rect{1, 2, 30, 40};
    return {
        {"InvalidateState", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_InvalidateState); },
         [](GfxDevice& d, Objects&) { d.InvalidateState(); }},
        {"SetDeviceOption", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_SetDeviceOption, 7); },
         [](GfxDevice& d, Objects&) { d.SetDeviceStateValue(7); }},
        {"Clear",
         [](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_Clear);
             w.WriteValue(GfxCmdClear{3, {1.0f, 0.5f, 0.25f, 1.0f}, 0.75f, 9});
         },
         [](GfxDevice& d, Objects&) {
             ColorRGBA c;
             c.r = 1.0f, c.g = 0.5f, c.b = 0.25f, c.a = 1.0f;
             d.Clear(3, c, 0.75f, 9);
         }},
        {"SetFrontFaceFlip", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_SetFrontFaceFlip, 1); },
         [](GfxDevice& d, Objects&) { d.SetFrontFaceFlip(true); }},
        {"SetForcedCullMode", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_SetForcedCullMode, -1); },
         [](GfxDevice& d, Objects&) { d.SetForcedCullMode(-1); }},
        {"SetInvertProjectionMatrix",
         [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_SetInvertProjectionMatrix, 1); },
         [](GfxDevice& d, Objects&) { d.SetInvertProjectionMatrix(true); }},
        {"RunPlatformCallback", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_RunPlatformCallback); },
         [](GfxDevice& d, Objects&) { d.BlendBarrier(); }},
        {"Create and set blend state",
         [](GfxCommandWriter& w, Objects& o) {
             w.BeginCommand(kGfxCmd_CreateBlendState);
             w.WriteValue(&o.blend);
             w.BeginCommand(kGfxCmd_SetBlendState);
             w.WriteValue(&o.blend);
         },
         [](GfxDevice& d, Objects& o) { d.SetBlendState(d.CreateBlendState(o.blend.description)); }},
        {"Create and set depth state",
         [](GfxCommandWriter& w, Objects& o) {
             w.BeginCommand(kGfxCmd_CreateDepthState);
             w.WriteValue(&o.depth);
             w.BeginCommand(kGfxCmd_SetDepthState);
             w.WriteValue(&o.depth);
         },
         [](GfxDevice& d, Objects& o) { d.SetDepthState(d.CreateDepthState(o.depth.description)); }},
        {"Create and set stencil state",
         [](GfxCommandWriter& w, Objects& o) {
             w.BeginCommand(kGfxCmd_CreateStencilState);
             w.WriteValue(&o.stencil);
             w.BeginCommand(kGfxCmd_SetStencilState);
             w.WriteValue(&o.stencil);
             w.WriteValue<int32_t>(5);
         },
         [](GfxDevice& d, Objects& o) { d.SetStencilState(d.CreateStencilState(o.stencil.description), 5); }},
        {"Create and set raster state",
         [](GfxCommandWriter& w, Objects& o) {
             w.BeginCommand(kGfxCmd_CreateRasterState);
             w.WriteValue(&o.raster);
             w.BeginCommand(kGfxCmd_SetRasterState);
             w.WriteValue(&o.raster);
         },
         [](GfxDevice& d, Objects& o) { d.SetRasterState(d.CreateRasterState(o.raster.description)); }},
        {"SetSRGBWrite", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_SetSRGBWrite, 1); },
         [](GfxDevice& d, Objects&) { d.SetSRGBWrite(true); }},
        {"Matrices",
         [](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_SetWorldMatrix);
             w.WriteValue(TestMatrix(1));
             w.BeginCommand(kGfxCmd_SetViewMatrix);
             w.WriteValue(TestMatrix(20));
             w.BeginCommand(kGfxCmd_SetProjectionMatrix);
             w.WriteValue(TestMatrix(40));
             w.BeginCommand(kGfxCmd_UpdateViewProjectionMatrix);
         },
         [](GfxDevice& d, Objects&) {
             d.SetWorldMatrix(TestMatrix(1));
             d.SetViewMatrix(TestMatrix(20));
             d.SetProjectionMatrix(TestMatrix(40));
             d.UpdateViewProjectionMatrix();
         }},
        {"SetNegativeScaleFlip reads the low byte",
         [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_SetNegativeScaleFlip, 0x100); },
         [](GfxDevice& d, Objects&) { d.SetNegativeScaleFlip(false); }},
        {"SetViewport",
         [rect](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_SetViewport);
             w.WriteValue(rect);
         },
         [rect](GfxDevice& d, Objects&) { d.SetViewport(rect); }},
        {"Scissor",
         [rect](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_SetScissorRect);
             w.WriteValue(rect);
             w.BeginCommand(kGfxCmd_DisableScissor);
         },
         [rect](GfxDevice& d, Objects&) {
             d.SetScissorRect(rect);
             d.DisableScissor();
         }},
        {"SetGlobalDepthBias",
         [](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_SetGlobalDepthBias);
             w.WriteValue(1.5f);
             w.WriteValue(-2.0f);
         },
         [](GfxDevice& d, Objects&) { d.SetGlobalDepthBias(1.5f, -2.0f); }},
        {"SetWireframe", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_SetWireframe, 1); },
         [](GfxDevice& d, Objects&) { d.SetWireframe(true); }},
        {"SetTexture",
         [](GfxCommandWriter& w, Objects&) {
             const GfxTextureBinding bindings[2] = {{0, 11, 1}, {3, 12, 2}};
             Words(w, kGfxCmd_SetTexture, kShaderStageFragment, 2);
             w.WriteArray(bindings, 2);
         },
         [](GfxDevice& d, Objects&) {
             const GfxTextureBinding bindings[2] = {{0, 11, 1}, {3, 12, 2}};
             d.SetTexture(kShaderStageFragment, 2, bindings);
         }},
        {"SetTextureParams",
         [](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_SetTextureParams);
             w.WriteValue(GfxCmdSetTextureParams{4, {2, 1, 0, 8}, -0.5f, 1, {}, 1, 6});
         },
         [](GfxDevice& d, Objects&) { d.SetTextureParams(4, 2, 1, 0, 8, -0.5f, true, 1, 6); }},
        {"SetShaders",
         [](GfxCommandWriter& w, Objects&) {
             ShaderPropertySheet sheet(kMemLabelShader);
             const uint64_t size = sheet.GetSerializedSize();
             w.BeginCommand(kGfxCmd_SetShaders);
             w.WriteValue(size);
             sheet.Serialize(w.Reserve(static_cast<size_t>(size), 4));
         },
         [](GfxDevice& d, Objects&) { d.SetShaders(ShaderPassState()); }},
        {"UpdateConstantBuffer",
         [](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_UpdateConstantBuffer);
             w.WriteValue(GfxCmdUpdateConstantBuffer{5, 16, 1});
             w.WriteBytes(kBytes, 16);
         },
         [](GfxDevice& d, Objects&) { d.UpdateConstantBuffer(5, 16, kBytes); }},
        {"Render targets and surface operations",
         [](GfxCommandWriter& w, Objects& o) {
             RenderTargetSetup setup = {};
             setup.color[0] = o.color;
             setup.depth = o.depthSurface;
             setup.colorCount = 1;
             setup.cubemapFace = -1;
             w.BeginCommand(kGfxCmd_SetRenderTargets);
             w.WriteValue(setup);
             w.BeginCommand(kGfxCmd_UpdateRenderSurfaceFlags);
             w.WriteValue(GfxCmdSurfaceFlags{o.color, 4, 0xFF});
             w.BeginCommand(kGfxCmd_DiscardContents);
             w.WriteValue(o.color);
             w.BeginCommand(kGfxCmd_ResolveColorSurface);
             w.WriteValue(o.color);
             w.WriteValue(o.color);
             w.BeginCommand(kGfxCmd_CopyRenderSurfaceContents);
             w.WriteValue(GfxCmdSurfacePair{o.color, o.depthSurface});
             w.BeginCommand(kGfxCmd_GrabIntoRenderTexture);
             w.WriteValue(GfxCmdGrabIntoRenderTexture{o.color, nullptr, 1, 2, 3, 4});
             w.BeginCommand(kGfxCmd_SetBackBufferColorDepthSurface);
             w.WriteValue(o.color);
             w.WriteValue(o.depthSurface);
             w.BeginCommand(kGfxCmd_CopyRenderSurfaceDesc);
             w.WriteValue(o.color);
             w.WriteValue(o.color);
             w.BeginCommand(kGfxCmd_AliasRenderSurfaceTexture);
             w.WriteValue(o.color);
             w.WriteValue<int32_t>(77);
         },
         [](GfxDevice& d, Objects& o) {
             RenderTargetSetup setup = {};
             setup.color[0] = o.twinColor;
             setup.depth = o.twinDepth;
             setup.colorCount = 1;
             setup.cubemapFace = -1;
             d.SetRenderTargets(setup);
             d.ModifyRenderSurfaceFlags(o.twinColor, 4, 0xFF);
             d.DiscardContents(o.twinColor);
             d.ResolveColorSurface(o.twinColor, o.twinColor);
             d.CopyRenderSurfaceContents(o.twinColor, o.twinDepth);
             d.GrabIntoRenderTexture(o.twinColor, nullptr, 1, 2, 3, 4);
             d.SetBackBufferColorDepthSurface(o.twinColor, o.twinDepth);
             d.CopyRenderSurfaceDesc(o.twinColor, o.twinColor);
             d.AliasRenderSurface(o.twinColor, 77);
         }},
        {"Native textures",
         [](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_RegisterNativeTexture);
             w.WriteValue(GfxCmdRegisterNativeTexture{21, 0x123456789ull, 2});
             Words(w, kGfxCmd_UnregisterNativeTexture, 21);
         },
         [](GfxDevice& d, Objects&) {
             d.RegisterNativeTexture(21, 0x123456789, 2);
             d.UnregisterNativeTexture(21);
         }},
        {"Texture uploads",
         [](GfxCommandWriter& w, Objects&) {
             w.BeginCommand(kGfxCmd_UploadTexture2D);
             w.WriteValue(GfxCmdUploadTexture2D{31, 2, 64, 4, 4, 5, 1, 0, 2, 1});
             w.WriteDataBlock(kBytes, 64, false);
             w.BeginCommand(kGfxCmd_UploadTexture2D);
             w.WriteValue(GfxCmdUploadTexture2D{31, 2, 64, 4, 4, 5, 1, 1, 2, 1});
             w.WriteDataBlock(kBytes, 64, true);
             w.BeginCommand(kGfxCmd_UploadTextureSubData2D);
             w.WriteValue(GfxCmdUploadTextureSubData2D{31, 16, 0, 1, 2, 2, 2, 5, 1});
             w.WriteDataBlock(kBytes, 16, false);
             w.BeginCommand(kGfxCmd_UploadTextureCube);
             w.WriteValue(GfxCmdUploadTextureCube{32, 48, 8, 2, 5, 1, 0, 1});
             w.WriteDataBlock(kBytes, 48, false);
             w.BeginCommand(kGfxCmd_UploadTexture3D);
             w.WriteValue(GfxCmdUploadTexture3D{33, 32, 2, 2, 2, 5, 1, 0});
             w.WriteDataBlock(kBytes, 32, false);
             w.BeginCommand(kGfxCmd_UploadTexture2DArray);
             w.WriteValue(GfxCmdUploadTexture2DArray{34, 16, 2, 2, 3, 5, 1, 0, 1});
             w.WriteDataBlock(kBytes, 48, false);
             Words(w, kGfxCmd_DeleteTexture, 34);
         },
         [](GfxDevice& d, Objects&) {
             d.UploadTexture2D(31, 2, kBytes, 64, 4, 4, 5, 1, 0, 2, 1);
             d.UploadTexture2D(31, 2, kBytes, 64, 4, 4, 5, 1, 1, 2, 1);
             d.UploadTextureSubData2D(31, kBytes, 16, 0, 1, 2, 2, 2, 5, 1);
             d.UploadTextureCube(32, kBytes, 48, 8, 2, 5, 1, 0, 1);
             d.UploadTexture3D(33, kBytes, 32, 2, 2, 2, 5, 1, 0);
             d.UploadTexture2DArray(34, kBytes, 16, 2, 2, 3, 5, 1, 0, 1);
             d.DeleteTexture(34);
         }},
        {"Sparse textures",
         [](GfxCommandWriter& w, Objects&) {
             static int32_t tile[2] = {1, 1};
             w.BeginCommand(kGfxCmd_CreateSparseTexture);
             w.WriteValue(GfxCmdCreateSparseTexture{40, 5, 256, 256, 1, 0, tile});
             w.BeginCommand(kGfxCmd_UploadSparseTextureTile);
             w.WriteValue(GfxCmdUploadSparseTextureTile{40, 1, 2, 0, 16, 8});
             w.WriteDataBlock(kBytes, 16, false);
         },
         [](GfxDevice& d, Objects&) {
             int32_t tile[2] = {1, 1};
             d.CreateSparseTexture(40, 5, 256, 256, 1, 0, tile);
             d.UploadSparseTextureTile(40, 1, 2, 0, kBytes, 16, 8);
         }},
        {"Texture copies",
         [](GfxCommandWriter& w, Objects&) {
             Words(w, kGfxCmd_CopyTexture, 1, 2);
             Words(w, kGfxCmd_CopyTextureElement, 1, 2, 3, 4, 5, 6, 7, 8);
             Words(w, kGfxCmd_CopyTextureRegion, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
         },
         [](GfxDevice& d, Objects&) {
             d.CopyTexture(1, 2);
             d.CopyTextureElement(1, 2, 3, 4, 5, 6, 7, 8);
             d.CopyTextureRegion(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
         }},
        {"SetTextureName",
         [](GfxCommandWriter& w, Objects&) {
             Words(w, kGfxCmd_SetTextureName, 31, 6);
             w.WriteBytes("Vorla", 6);
         },
         [](GfxDevice& d, Objects&) { d.SetTextureName(31, "Vorla"); }},
        {"Frames",
         [](GfxCommandWriter& w, Objects&) {
             const uint8_t record[kGfxPresentRecordSize] = {};
             Words(w, kGfxCmd_BeginFrame);
             Words(w, kGfxCmd_EndFrame);
             w.BeginCommand(kGfxCmd_PresentFrame);
             w.WriteValue(GfxCmdPresentFrame{0, 0, {}, 1});
             w.BeginCommand(kGfxCmd_PresentFrame);
             w.WriteValue(GfxCmdPresentFrame{0, 1, {}, 2});
             w.WriteBytes(record, sizeof(record));
             Words(w, kGfxCmd_Flush);
             Words(w, kGfxCmd_BeginFrameStats);
         },
         [](GfxDevice& d, Objects&) {
             const uint8_t record[kGfxPresentRecordSize] = {};
             d.BeginFrame();
             d.EndFrame();
             d.PresentFrame();
             d.PresentFrameForDisplay(record);
             d.Flush();
             d.BeginFrameStats();
         }},
        {"Synchronous commands",
         [](GfxCommandWriter& w, Objects&) {
             static bool result = false;
             static uint8_t pixels[16];
             Words(w, kGfxCmd_FinishRendering);
             w.BeginCommand(kGfxCmd_HandleInvalidState);
             w.WriteValue(&result);
             w.BeginCommand(kGfxCmd_ReadbackImage);
             w.WriteValue(GfxCmdReadbackImage{0, 0, 2, 2, pixels, &result});
             Words(w, kGfxCmd_UnbindContextFromThread);
             Words(w, kGfxCmd_BindContextToThread);
         },
         [](GfxDevice& d, Objects&) {
             uint8_t pixels[16];
             d.FinishRendering();
             d.HandleInvalidState();
             d.ReadbackImage(0, 0, 2, 2, pixels);
             d.UnbindContextFromThread();
             d.BindContextToThread();
         }},
        {"Buffers and draws",
         [](GfxCommandWriter& w, Objects& o) {
             w.BeginCommand(kGfxCmd_UpdateBuffer);
             w.WriteValue(GfxCmdUpdateBuffer{o.vertices, 1, 2, 64, 0, 1});
             w.WriteDataBlock(kBytes, 64, false);
             w.BeginCommand(kGfxCmd_WriteBufferStaged);
             w.WriteValue(GfxCmdWriteBufferStaged{o.vertices, 16, 32});
             w.WriteDataBlock(kBytes, 32, false);
             GfxCmdDrawBuffers draw = {o.indices, 1, 1, &o.declaration, ChannelAssigns()};
             const GfxCmdVertexStream stream = {o.vertices, 16};
             DrawBuffersRange range;
             range.indexCount = 6;
             range.vertexCount = 4;
             w.BeginCommand(kGfxCmd_DrawBuffers);
             w.WriteValue(draw);
             w.WriteArray(&stream, 1);
             w.WriteArray(&range, 1);
         },
         [](GfxDevice& d, Objects& o) {
             d.UpdateBuffer(o.twinVertices, 1, 2, 64, kBytes, 0);
             std::memcpy(d.BeginBufferWrite(o.twinVertices, 16, 32), kBytes, 32);
             d.EndBufferWrite(o.twinVertices, 32);
             const VertexStreamSource stream = {o.twinVertices, 16};
             DrawBuffersRange range;
             range.indexCount = 6;
             range.vertexCount = 4;
             d.DrawBuffers(o.twinIndices, &stream, 1, &range, 1, d.GetVertexDeclaration(o.declaration.channels),
                           ChannelAssigns());
         }},
        {"ResetDynamicVBO", [](GfxCommandWriter& w, Objects&) { Words(w, kGfxCmd_ResetDynamicVBO, 3); },
         [](GfxDevice& d, Objects&) { d.BeginDynamicVBOFrame(3); }},
    };
}
} // namespace

TEST_F(WorkerOnRecording, EachCommandMakesTheCallsOfItsOperation)
{
    GfxDeviceRecording twin;
    Objects o;
    o.blend.description.srcBlend = 5;
    o.depth.description.depthFunc = 2;
    o.stencil.description.stencilEnable = 1;
    o.raster.description.cullMode = 1;
    o.declaration.channels.channels[0].dimension = 3;

    // Surfaces and buffers, on both devices.
    o.color = VorlaNew<ClientDeviceRenderSurface>(kMemLabelGfxThread);
    o.depthSurface = VorlaNew<ClientDeviceRenderSurface>(kMemLabelGfxThread);
    o.color->width = o.color->height = 16;
    o.color->colorSurface = 1;
    o.depthSurface->width = o.depthSurface->height = 16;
    for (ClientDeviceRenderSurface* s : {o.color, o.depthSurface}) {
        m_Writer.BeginCommand(kGfxCmd_AllocRenderSurface);
        m_Writer.WriteValue(s);
        m_Writer.WriteValue<uint32_t>(s->colorSurface);
        m_Writer.BeginCommand(s->colorSurface ? kGfxCmd_CreateColorSurfacePlatform
                                              : kGfxCmd_CreateDepthSurfacePlatform);
        m_Writer.WriteValue(s);
        m_Writer.WriteValue<int32_t>(0);
    }
    o.vertices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindVertex);
    o.indices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindIndex);
    m_Writer.BeginCommand(kGfxCmd_CreateVertexBuffer);
    m_Writer.WriteValue(o.vertices);
    m_Writer.BeginCommand(kGfxCmd_CreateIndexBuffer);
    m_Writer.WriteValue(o.indices);
    ASSERT_TRUE(Replay());
    ASSERT_NE(nullptr, o.color->GetReal());
    ASSERT_NE(nullptr, o.vertices->m_RealBuffer);

    o.twinColor = twin.AllocRenderSurface(true);
    o.twinDepth = twin.AllocRenderSurface(false);
    *o.twinColor = *o.color;
    *o.twinDepth = *o.depthSurface;
    twin.CreateColorSurfacePlatform(o.twinColor, 0);
    twin.CreateDepthSurfacePlatform(o.twinDepth, 0);
    o.twinVertices = twin.CreateVertexBuffer();
    o.twinIndices = twin.CreateIndexBuffer();

    for (const Row& row : CommandRows()) {
        row.write(m_Writer, o);
        const std::vector<std::string> replayed = Replayed();
        twin.ClearEntries();
        row.direct(twin, o);
        EXPECT_EQ(twin.GetEntryTexts(), replayed) << row.name;
        EXPECT_FALSE(replayed.empty()) << row.name;
    }

    // The records the worker frees go with their commands.
    for (ClientDeviceRenderSurface* s : {o.color, o.depthSurface}) {
        m_Writer.BeginCommand(kGfxCmd_DestroyRenderSurfacePlatform);
        m_Writer.WriteValue(s);
        m_Writer.BeginCommand(kGfxCmd_DeallocRenderSurface);
        m_Writer.WriteValue(s);
    }
    for (ThreadedBuffer* b : {o.vertices, o.indices}) {
        m_Writer.BeginCommand(kGfxCmd_DeleteBuffer);
        m_Writer.WriteValue(b);
    }
    const std::vector<std::string> replayed = Replayed();
    twin.ClearEntries();
    for (RenderSurface* s : {o.twinColor, o.twinDepth}) {
        twin.DestroyRenderSurfacePlatform(s);
        twin.DeallocRenderSurface(s);
    }
    twin.DeleteBuffer(o.twinVertices);
    twin.DeleteBuffer(o.twinIndices);
    EXPECT_EQ(twin.GetEntryTexts(), replayed);
    EXPECT_TRUE(m_Errors.MessagesOf(kLogTypeError).empty());
}
