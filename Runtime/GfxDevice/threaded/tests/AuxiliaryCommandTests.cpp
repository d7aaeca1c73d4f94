// The worker's side of the commands off the main drawing path, replayed on a recording
// device: each makes the call of its operation; compute counts above the worker's arrays
// are refused with the stream kept in step; jobs, immediate mode, statistics, releases.
#include <cstring>
#include <functional>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/ThreadedAuxiliaryRecords.h"
#include "Runtime/GfxDevice/threaded/tests/WorkerTestSupport.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

namespace {
template <class... T> void Cmd(GfxCommandWriter& w, GfxCommand id, T... words)
{
    w.BeginCommand(id);
    (w.WriteValue<int32_t>(static_cast<int32_t>(words)), ...);
}

class AuxiliaryCommands : public WorkerOnRecording
{
protected:
    WorkerTestDevice* MakeDevice() override { return VorlaNew<AuxiliaryTestDevice>(kMemLabelGfxDevice); }
    AuxiliaryTestDevice& Device() { return *static_cast<AuxiliaryTestDevice*>(m_Device); }
    // count handles of create or destroy, their sizes 16 * (i + 1).
    std::vector<ClientDeviceConstantBuffer*> ConstantBuffers(GfxCommand id, uint32_t count,
                                                             std::vector<ClientDeviceConstantBuffer*> handles)
    {
        if (handles.empty()) {
            for (uint32_t i = 0; i < count; ++i) {
                handles.push_back(VorlaNew<ClientDeviceConstantBuffer>(kMemLabelGfxThread));
                handles.back()->size = 16 * (i + 1);
            }
        }
        m_Writer.BeginCommand(id);
        m_Writer.WriteValue<uint32_t>(count);
        for (ClientDeviceConstantBuffer* handle : handles)
            m_Writer.WriteValue(handle);
        return handles;
    }
};

struct Row
{
    const char* name;
    std::function<void(GfxCommandWriter&)> write;
    std::function<void(GfxDevice&)> direct;
};

void Noop(int) {}

GPUSkinPoseBuffer* FakePose()
{
    return reinterpret_cast<GPUSkinPoseBuffer*>(uintptr_t(0x80));
}

std::vector<Row> AuxiliaryRows()
{
    static ClientDeviceComputeProgram s_Program;
    static const uint8_t kBytes[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return {
        {"Statistics",
         [](GfxCommandWriter& w) {
             Cmd(w, kGfxCmd_ResetFrameStats);
             Cmd(w, kGfxCmd_SaveFrameStats);
             Cmd(w, kGfxCmd_RestoreFrameStats);
         },
         [](GfxDevice& d) {
             d.ResetFrameStats();
             d.SaveFrameStats();
             d.RestoreFrameStats();
         }},
        {"Plug-in events",
         [](GfxCommandWriter& w) {
             Cmd(w, kGfxCmd_InsertPluginEvent, 7);
             w.BeginCommand(kGfxCmd_InsertPluginEventCallback);
             w.WriteValue(&Noop);
             w.WriteValue<int32_t>(8);
         },
         [](GfxDevice& d) {
             d.IssuePluginEvent(7);
             d.InsertPluginEventCallback(&Noop, 8);
         }},
        {"Compute buffers",
         [](GfxCommandWriter& w) {
             w.BeginCommand(kGfxCmd_CreateComputeBuffer);
             w.WriteValue<int32_t>(3);
             w.WriteValue<uint64_t>(100);
             w.WriteValue<uint64_t>(16);
             w.WriteValue<uint32_t>(2);
             w.BeginCommand(kGfxCmd_SetComputeBufferData);
             w.WriteValue<int32_t>(3);
             w.WriteValue<uint64_t>(sizeof(kBytes));
             w.WriteStreamed(kBytes, sizeof(kBytes));
             Cmd(w, kGfxCmd_SetComputeBufferCounterValue, 3, 9);
             Cmd(w, kGfxCmd_CopyComputeBufferCount, 3, 4, 12);
             Cmd(w, kGfxCmd_SetRandomWriteTargetTexture, 1, 5);
             Cmd(w, kGfxCmd_SetRandomWriteTargetBuffer, 2, 3);
             Cmd(w, kGfxCmd_ClearRandomWriteTargets);
             Cmd(w, kGfxCmd_DestroyComputeBuffer, 3);
         },
         [](GfxDevice& d) {
             d.CreateComputeBuffer(3, 100, 16, 2);
             d.SetComputeBufferData(3, kBytes, sizeof(kBytes));
             d.SetComputeBufferCounterValue(3, 9);
             d.CopyComputeBufferCount(3, 4, 12);
             d.SetRandomWriteTargetTexture(1, 5);
             d.SetRandomWriteTargetBuffer(2, 3);
             d.ClearRandomWriteTargets();
             d.DestroyComputeBuffer(3);
         }},
        {"Compute programs",
         [](GfxCommandWriter& w) {
             s_Program.realProgram = reinterpret_cast<ComputeProgramHandle>(0x40);
             w.BeginCommand(kGfxCmd_BindComputeProgram);
             w.WriteValue(&s_Program);
             w.BeginCommand(kGfxCmd_DispatchComputeProgram);
             w.WriteValue(&s_Program);
             w.WriteValue<int32_t>(1), w.WriteValue<int32_t>(2), w.WriteValue<int32_t>(3);
             w.BeginCommand(kGfxCmd_DispatchComputeProgramIndirect);
             w.WriteValue(&s_Program);
             w.WriteValue<int32_t>(6), w.WriteValue<int32_t>(24);
         },
         [](GfxDevice& d) {
             const ComputeProgramHandle program = reinterpret_cast<ComputeProgramHandle>(0x40);
             d.SetComputeProgram(program);
             d.DispatchComputeProgram(program, 1, 2, 3);
             d.DispatchComputeProgramIndirect(program, 6, 24);
         }},
        {"Procedural draws",
         [](GfxCommandWriter& w) {
             Cmd(w, kGfxCmd_DrawProcedural, kPrimitiveTriangles, 6, 2);
             Cmd(w, kGfxCmd_DrawProceduralIndirect, kPrimitiveTriangles, 4, 16);
         },
         [](GfxDevice& d) {
             d.DrawProcedural(kPrimitiveTriangles, 6, 2);
             d.DrawProceduralIndirect(kPrimitiveTriangles, 4, 16);
         }},
        {"Stereo, events, displays and uploads",
         [](GfxCommandWriter& w) {
             Cmd(w, kGfxCmd_SetStereoActiveEye, 1);
             Cmd(w, kGfxCmd_SetStereoMode, 2);
             Cmd(w, kGfxCmd_ForwardDeviceEvent, 3, 4);
             Cmd(w, kGfxCmd_SetActiveDisplay, 1);
             Cmd(w, kGfxCmd_ProcessAsyncResourceUploads, 2, 4, 9);
             w.BeginCommand(kGfxCmd_SyncAsyncResourceUpload);
             w.WriteValue<int32_t>(9);
             w.WriteValue<uint64_t>(0x1122334455ull);
             w.WriteValue<uint64_t>(77);
             w.WriteValue<int32_t>(4);
         },
         [](GfxDevice& d) {
             d.SetStereoTarget(1);
             d.SetRenderModeValue(2, 0.0f);
             d.PassToOptionalModule(3, 4);
             d.SetActiveDisplay(1);
             d.ProcessAsyncResourceUploads(2, 4, 9);
             d.SyncAsyncResourceUpload(9, 0x1122334455ull, 77, 4);
         }},
        {"Immediate attributes",
         [](GfxCommandWriter& w) {
             w.BeginCommand(kGfxCmd_ImmediateBegin);
             w.WriteValue<uint32_t>(kPrimitiveTriangles);
             w.WriteValue<uint32_t>(0);
             w.BeginCommand(kGfxCmd_ImmediateNormal);
             w.WriteValue(0.0f), w.WriteValue(1.0f), w.WriteValue(0.0f);
             w.BeginCommand(kGfxCmd_ImmediateTexCoordAll);
             w.WriteValue(0.5f), w.WriteValue(0.25f), w.WriteValue(0.0f);
             w.BeginCommand(kGfxCmd_ImmediateTexCoord);
             w.WriteValue<int32_t>(1), w.WriteValue(0.75f), w.WriteValue(0.5f), w.WriteValue(0.0f);
             w.BeginCommand(kGfxCmd_ImmediateEnd);
         },
         [](GfxDevice& d) {
             d.ImmediateBegin(kPrimitiveTriangles, nullptr);
             d.ImmediateNormal(0.0f, 1.0f, 0.0f);
             d.ImmediateTexCoordAll(0.5f, 0.25f, 0.0f);
             d.ImmediateTexCoord(1, 0.75f, 0.5f, 0.0f);
             d.ImmediateEnd();
         }},
        {"Skinning",
         [](GfxCommandWriter& w) {
             static ThreadedGPUSkinPoseBuffer s_Pose;
             s_Pose.realBuffer = FakePose();
             static const Matrix4x4f kBones[2];
             w.BeginCommand(kGfxCmd_UpdateSkinPoseBuffer);
             w.WriteValue(&s_Pose);
             w.WriteValue<uint32_t>(2);
             w.WriteDataBlock(kBones, sizeof(kBones), false);
             w.BeginCommand(kGfxCmd_SkinOnGPU);
             w.WriteValue(GfxCmdSkinOnGPU{nullptr, 32, nullptr, &s_Pose, nullptr, 10, 3, 4, 1});
             // The worker frees the record.
             ThreadedGPUSkinPoseBuffer* deleted = VorlaNew<ThreadedGPUSkinPoseBuffer>(kMemLabelGfxThread);
             deleted->realBuffer = FakePose();
             w.BeginCommand(kGfxCmd_DeleteGPUSkinPoseBuffer);
             w.WriteValue(deleted);
         },
         [](GfxDevice& d) {
             static const Matrix4x4f kBones[2];
             d.UpdateSkinPoseBuffer(FakePose(), kBones, 2);
             VertexStreamSource source;
             source.stride = 32;
             d.SkinOnGPU(source, nullptr, FakePose(), nullptr, 10, 4, 3, true);
             d.DeleteGPUSkinPoseBuffer(FakePose());
         }},
        {"Compute program life",
         [](GfxCommandWriter& w) {
             ClientDeviceComputeProgram* program = VorlaNew<ClientDeviceComputeProgram>(kMemLabelGfxThread);
             w.BeginCommand(kGfxCmd_CreateComputeProgram);
             w.WriteValue(program);
             w.WriteValue<uint64_t>(sizeof(kBytes));
             w.WriteStreamed(kBytes, sizeof(kBytes));
             w.BeginCommand(kGfxCmd_ResolveComputeProgramResources);
             w.WriteValue(GfxCmdResolveComputeProgramResources{program, nullptr, nullptr, nullptr, 1});
             w.BeginCommand(kGfxCmd_DestroyComputeProgram);
             w.WriteValue(program);
         },
         [](GfxDevice& d) {
             ComputeProgramHandle program = d.CreateComputeProgram(kBytes, sizeof(kBytes));
             d.ResolveComputeProgramResources(program, nullptr, nullptr, nullptr, true);
             d.DestroyComputeProgram(program);
         }},
        {"Surface name",
         [](GfxCommandWriter& w) {
             static ClientDeviceRenderSurface s_Surface;
             s_Surface.SetReal(&s_Surface);
             w.BeginCommand(kGfxCmd_SetRenderSurfaceName);
             w.WriteValue(GfxCmdObjectName<ClientDeviceRenderSurface>{&s_Surface, 6});
             w.WriteBytes("Vorla", 6);
         },
         [](GfxDevice& d) {
             static ClientDeviceRenderSurface s_Surface;
             d.SetRenderSurfaceName(&s_Surface, "Vorla");
         }},
        {"Batches",
         [](GfxCommandWriter& w) {
             Cmd(w, kGfxCmd_AddSetPassCall);
             Cmd(w, kGfxCmd_EndGeometryBatch, 1);
         },
         [](GfxDevice& d) {
             d.AddSetPassCallStat();
             d.EndGeometryBatch(1);
         }},
    };
}
} // namespace

TEST_F(AuxiliaryCommands, EachCommandMakesTheCallsOfItsOperation)
{
    for (const Row& row : AuxiliaryRows()) {
        SCOPED_TRACE(row.name);
        GfxDeviceRecording direct;
        row.direct(direct);
        row.write(m_Writer);
        EXPECT_EQ(direct.GetEntryTexts(), Replayed());
    }
    EXPECT_TRUE(m_Errors.MessagesOf(kLogTypeError).empty());
}

TEST_F(AuxiliaryCommands, NamesReachTheRealObjects)
{
    ThreadedBuffer buffer(kGfxBufferKindVertex);
    buffer.m_RealBuffer = m_Device->CreateVertexBuffer();
    static const char kName[] = "Vorla vertices";
    m_Writer.BeginCommand(kGfxCmd_SetBufferName);
    m_Writer.WriteValue(GfxCmdObjectName<ThreadedBuffer>{&buffer, sizeof(kName)});
    m_Writer.WriteBytes(kName, sizeof(kName));
    // Not terminated: no name.
    m_Writer.BeginCommand(kGfxCmd_SetGpuProgramName);
    m_Writer.WriteValue(GfxCmdObjectName<GpuProgram>{nullptr, 3});
    m_Writer.WriteBytes("abc", 3);
    Cmd(m_Writer, kGfxCmd_DisableScissor);

    GfxDeviceRecording direct;
    direct.SetBufferName(buffer.m_RealBuffer, kName);
    direct.SetGpuProgramName(nullptr, "");
    direct.DisableScissor();
    EXPECT_EQ(direct.GetEntryTexts(), Replayed());
    m_Device->DeleteBuffer(buffer.m_RealBuffer);
}

TEST_F(AuxiliaryCommands, ConstantBufferCountsUpToSixteenFillTheArraysAndAboveAreRefused)
{
    std::vector<ClientDeviceConstantBuffer*> handles = ConstantBuffers(kGfxCmd_CreateComputeConstantBuffers, 16, {});
    ASSERT_TRUE(Replay());
    ASSERT_EQ(16u, Device().m_Sizes.size());
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(16 * (i + 1), Device().m_Sizes[i]);
        EXPECT_EQ(reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(0x100 + i)), handles[i]->realHandle);
    }

    // Seventeen: nothing runs, no handle is touched, the next command reads right.
    std::vector<ClientDeviceConstantBuffer*> more = ConstantBuffers(kGfxCmd_CreateComputeConstantBuffers, 17, {});
    ConstantBuffers(kGfxCmd_DestroyComputeConstantBuffers, 17, more);
    Cmd(m_Writer, kGfxCmd_SetForcedCullMode, 2);
    m_Device->ClearEntries();
    ASSERT_TRUE(Replay());
    EXPECT_EQ(std::vector<std::string>{"SetForcedCullMode(2)"}, m_Device->GetEntryTexts());
    EXPECT_EQ((std::vector<std::string>{"Gfx command 10151: count 17 is above 16",
                                        "Gfx command 10152: count 17 is above 16"}),
              m_Errors.MessagesOf(kLogTypeError));
    for (ClientDeviceConstantBuffer* handle : more) {
        EXPECT_EQ(nullptr, handle->realHandle);
        VorlaDelete(handle, kMemLabelGfxThread);
    }

    // Destroying the sixteen (one slot null) frees them and hands over their real handles.
    ClientDeviceConstantBuffer* kept = handles[3];
    handles[3] = nullptr;
    ConstantBuffers(kGfxCmd_DestroyComputeConstantBuffers, 16, handles);
    ASSERT_TRUE(Replay());
    ASSERT_EQ(16u, Device().m_Destroyed.size());
    for (uintptr_t i = 0; i < 16; ++i)
        EXPECT_EQ(reinterpret_cast<ConstantBufferHandle>(i == 3 ? 0 : 0x100 + i), Device().m_Destroyed[i]);
    VorlaDelete(kept, kMemLabelGfxThread);
}

TEST_F(AuxiliaryCommands, ConstantBufferDataAboveSixteenConsumesItsBytes)
{
    static const uint8_t kData[8000] = {7};
    m_Writer.BeginCommand(kGfxCmd_UpdateComputeConstantBufferData);
    m_Writer.WriteValue<uint32_t>(17);
    m_Writer.WriteValue<uint32_t>(1);
    for (int i = 0; i < 17; ++i) {
        m_Writer.WriteValue<ClientDeviceConstantBuffer*>(nullptr);
        m_Writer.WriteValue<uint32_t>(16), m_Writer.WriteValue<uint32_t>(0), m_Writer.WriteValue<int32_t>(i);
    }
    m_Writer.WriteValue<uint64_t>(sizeof(kData));
    m_Writer.WriteStreamed(kData, sizeof(kData));
    Cmd(m_Writer, kGfxCmd_SetForcedCullMode, 3);
    EXPECT_EQ(std::vector<std::string>{"SetForcedCullMode(3)"}, Replayed());
    EXPECT_EQ(std::vector<std::string>{"Gfx command 10155: count 17 is above 16"}, m_Errors.MessagesOf(kLogTypeError));
}

TEST_F(AuxiliaryCommands, ComputeResourcesWithEmptyGroupsAndARefusedGroup)
{
    const uint32_t start = m_Stream.GetWriterOffset();
    Cmd(m_Writer, kGfxCmd_SetComputeResources, 0, 0, 0, 0);
    EXPECT_EQ(start + 20, m_Stream.GetWriterOffset());
    ASSERT_TRUE(Replay());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Device().m_ResourceCounts);

    // One entry in group C with its quad at 4-byte alignment, then 17 in group D.
    Cmd(m_Writer, kGfxCmd_SetComputeResources, 0, 0, 1, 4, 5);
    const uint64_t quad = 0x0102030405060708ull;
    m_Writer.WriteBytes(&quad, sizeof(quad));
    m_Writer.WriteValue<uint32_t>(0);
    ASSERT_TRUE(Replay());
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), Device().m_ResourceCounts);
    EXPECT_EQ(4u, Device().m_GroupC.c0[0]);
    EXPECT_EQ(5u, Device().m_GroupC.c1[0]);
    EXPECT_EQ(quad, Device().m_GroupC.c2[0]);

    Device().m_ResourceCounts.clear();
    Cmd(m_Writer, kGfxCmd_SetComputeResources, 0, 0, 0, 17);
    for (int i = 0; i < 17 * 6; ++i)
        m_Writer.WriteValue<uint32_t>(1);
    Cmd(m_Writer, kGfxCmd_SetForcedCullMode, 4);
    EXPECT_EQ(std::vector<std::string>{"SetForcedCullMode(4)"}, Replayed());
    EXPECT_TRUE(Device().m_ResourceCounts.empty());
    EXPECT_EQ(std::vector<std::string>{"Gfx command 10157: count 17 is above 16"}, m_Errors.MessagesOf(kLogTypeError));
}

TEST_F(AuxiliaryCommands, ImmediateModeReachesTheDeviceWithTheLayoutVerbatim)
{
    uint8_t layout[36];
    for (int i = 0; i < 36; ++i)
        layout[i] = static_cast<uint8_t>(3 * i + 1);
    m_Writer.BeginCommand(kGfxCmd_ImmediateBegin);
    m_Writer.WriteValue<uint32_t>(kPrimitiveQuads);
    m_Writer.WriteValue<uint32_t>(1);
    m_Writer.WriteBytes(layout, sizeof(layout));
    m_Writer.BeginCommand(kGfxCmd_ImmediateColor);
    for (float c : {1.0f, 0.5f, 0.25f, 1.0f})
        m_Writer.WriteValue(c);
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& v : corners) {
        m_Writer.BeginCommand(kGfxCmd_ImmediateVertex);
        m_Writer.WriteValue(v[0]), m_Writer.WriteValue(v[1]), m_Writer.WriteValue(v[2]);
    }
    m_Writer.BeginCommand(kGfxCmd_ImmediateEnd);
    const std::vector<std::string> entries = Replayed();

    GfxDeviceRecording direct;
    ChannelAssigns channels;
    std::memcpy(&channels, layout, sizeof(layout));
    direct.ImmediateBegin(kPrimitiveQuads, &channels);
    direct.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
    for (const auto& v : corners)
        direct.ImmediateVertex(v[0], v[1], v[2]);
    direct.ImmediateEnd();
    std::vector<std::string> expected = direct.GetEntryTexts();
    // The begin, the colour, four vertices and the end come first, as the direct calls.
    ASSERT_GE(entries.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 7),
              std::vector<std::string>(entries.begin(), entries.begin() + 7));
    EXPECT_EQ(expected, entries);
    EXPECT_EQ(0, std::memcmp(layout, Device().m_Layout, sizeof(layout)));
}

TEST_F(AuxiliaryCommands, FrameStatisticsWithoutWaitingAndPublishedOneRequestBehind)
{
    Device().m_WaitedStream = &m_Stream;
    Cmd(m_Writer, kGfxCmd_BeginFrameStats);
    Cmd(m_Writer, kGfxCmd_EndFrameStats);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(0.0, Device().m_WaitAtEnd);
    EXPECT_EQ(Device().m_FrameTimeAtEnd, m_Device->GetFrameStats().frameTime);

    m_Device->AccessFrameStats().counters.setPassCalls = 7;
    GfxDeviceStats copy;
    m_Worker->CopyFrameStats(copy);
    EXPECT_EQ(0, copy.counters.setPassCalls);
    Cmd(m_Writer, kGfxCmd_PublishFrameStats);
    ASSERT_TRUE(Replay());
    m_Worker->CopyFrameStats(copy);
    EXPECT_EQ(7, copy.counters.setPassCalls);
    EXPECT_EQ(m_Device->GetFrameStats().frameTime, copy.frameTime);
}

namespace {
struct CountedShared : ThreadSharedObject
{
    ~CountedShared() override { ++s_Destroyed; }
    static int s_Destroyed;
};
int CountedShared::s_Destroyed = 0;
} // namespace

TEST_F(AuxiliaryCommands, ReleaseCommandsDropOneReferenceEach)
{
    CountedShared::s_Destroyed = 0;
    CountedShared* kept = new CountedShared;
    kept->AddRef();
    kept->AddRef();
    CountedShared* freed = new CountedShared;
    for (GfxCommand id : {kGfxCmd_ReleaseSharedMeshData, kGfxCmd_ReleaseSharedTextureData}) {
        m_Writer.BeginCommand(id);
        m_Writer.WriteValue<ThreadSharedObject*>(kept);
    }
    m_Writer.BeginCommand(kGfxCmd_ReleaseSharedJobData);
    m_Writer.WriteValue<ThreadSharedObject*>(freed);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(1, kept->GetRefCount());
    EXPECT_EQ(1, CountedShared::s_Destroyed);
    kept->Release();
}

namespace {
struct JobRecord : GeometryJobData
{
    uint8_t value;
};
void FillJob(void* data)
{
    JobRecord& job = *static_cast<JobRecord*>(data);
    if (job.vertexData != nullptr)
        std::memset(job.vertexData, job.value, job.vertexCount);
}
} // namespace

TEST_F(AuxiliaryCommands, GeometryJobsEndTheirBufferWritesAtEndAllGeometryJobs)
{
    m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    ThreadedBuffer vertices(kGfxBufferKindVertex), indices(kGfxBufferKindIndex);
    vertices.m_RealBuffer = m_Device->CreateVertexBuffer();
    indices.m_RealBuffer = m_Device->CreateIndexBuffer();
    m_Device->UpdateBuffer(vertices.m_RealBuffer, 0, 0, 256, nullptr, 0);
    m_Device->UpdateBuffer(indices.m_RealBuffer, 0, 0, 64, nullptr, 0);
    JobRecord outputs[3] = {};
    GeometryJobInstruction jobs[2];
    for (uint32_t i = 0; i < 2; ++i) {
        jobs[i].fence = i + 1;
        jobs[i].output = &outputs[i];
        jobs[i].vertexBuffer = &vertices;
        jobs[i].vertexOffset = 128 * i;
        jobs[i].vertexSize = 64;
        jobs[i].indexBuffer = i == 0 ? &indices : nullptr;
        jobs[i].indexSize = 32;
    }
    m_Writer.BeginCommand(kGfxCmd_ScheduleGeometryJobs);
    m_Writer.WriteValue<GeometryJobFunction>(&FillJob);
    m_Writer.WriteValue<uint32_t>(2);
    m_Writer.WriteArray(jobs, 2);
    GeometryJobInstruction dynamic;
    dynamic.fence = 3;
    dynamic.output = &outputs[2];
    dynamic.vertexStride = 4;
    dynamic.vertexCount = 4;
    m_Writer.BeginCommand(kGfxCmd_ScheduleDynamicVBOGeometryJobs);
    m_Writer.WriteValue<GeometryJobFunction>(&FillJob);
    m_Writer.WriteValue<uint32_t>(1);
    m_Writer.WriteArray(&dynamic, 1);
    m_Writer.WriteValue<uint32_t>(kPrimitiveTriangles);
    m_Writer.WriteValue(DynamicVBOChunkHandle());
    Cmd(m_Writer, kGfxCmd_EndAllGeometryJobs);
    Device().m_WritesBegun = Device().m_WritesEnded = 0;
    const std::vector<std::string> entries = Replayed();

    // The jobs' three ranges (two vertex ranges, one index range) and the dynamic buffer's
    // own mapping of the chunk: every write begun is ended by the one command.
    EXPECT_EQ(4, Device().m_WritesBegun);
    EXPECT_EQ(Device().m_WritesBegun, Device().m_WritesEnded);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(0u, entries[2].rfind("SyncAllGeometryJobs(", 0));
    EXPECT_EQ(64u, outputs[0].vertexCount);
    EXPECT_EQ(32u, outputs[0].indexCount);
    EXPECT_EQ(4u, outputs[2].vertexCount);
    m_Device->DeleteBuffer(vertices.m_RealBuffer);
    m_Device->DeleteBuffer(indices.m_RealBuffer);
}
