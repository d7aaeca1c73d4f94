#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/tests/DrawCaptureDevice.h"
#include "Runtime/foundation/jobs/JobSystem.h"

namespace {

// A producer's record: the device's fields, then what the job writes.
struct QuadJob : GeometryJobData
{
    uint8_t value;
};

void FillJob(void* data)
{
    QuadJob& job = *static_cast<QuadJob*>(data);
    if (job.vertexData != nullptr)
        std::memset(job.vertexData, job.value, job.vertexCount);
    for (uint32_t i = 0; i < job.indexCount && job.indexData != nullptr; ++i)
        job.indexData[i] = static_cast<uint16_t>(job.value + i);
}

// Fills stride x count bytes of vertices with the job's value.
void FillDynamicJob(void* data)
{
    QuadJob& job = *static_cast<QuadJob*>(data);
    if (job.vertexData != nullptr)
        std::memset(job.vertexData, job.value, job.vertexCount * 4);
    for (uint32_t i = 0; i < job.indexCount; ++i)
        job.indexData[i] = static_cast<uint16_t>(i);
}

// Jobs run on workers and, without a job queue, at once on the calling thread.
class GeometryJobs : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            CreateJobQueue("Geometry Jobs", "Worker Thread", 3);
        device.BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    }
    void TearDown() override
    {
        device.SyncAllGeometryJobs();
        if (GetParam())
            DestroyJobQueue();
    }
    DrawCaptureDevice device;
};

TEST_P(GeometryJobs, BufferJobsWriteMappedRangesUntilTheirFence)
{
    VertexBuffer* vertices = device.CreateVertexBuffer();
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateBuffer(vertices, 0, 0, 64, nullptr, 0);
    device.UpdateBuffer(indices, 0, 0, 64, nullptr, 0);
    QuadJob outputs[2];
    GeometryJobInstruction instructions[2];
    for (int i = 0; i < 2; ++i) {
        outputs[i].value = static_cast<uint8_t>(10 + i);
        instructions[i].fence = device.AllocateGeometryJobFence();
        instructions[i].output = &outputs[i];
        instructions[i].vertexBuffer = vertices;
        instructions[i].vertexOffset = 32 * i;
        instructions[i].vertexSize = 32;
        instructions[i].indexBuffer = i == 0 ? indices : nullptr;
        instructions[i].indexSize = 8;
    }
    device.endWrites.clear();
    device.ScheduleGeometryJobs(FillJob, instructions, 2);
    for (const GeometryJobInstruction& instruction : instructions)
        device.PutGeometryJobFence(instruction.fence);
    const std::vector<uint8_t>& bytes = *GfxDeviceNull::GetBufferData(vertices);
    EXPECT_EQ(10, bytes[0]);
    EXPECT_EQ(11, bytes[63]);
    EXPECT_EQ(nullptr, outputs[1].indexData);
    EXPECT_EQ((std::vector<size_t>{32, 8, 32}), device.endWrites) << "two vertex ranges and one index range";

    // A fence of an old generation does nothing.
    device.PutGeometryJobFence(instructions[0].fence);
    EXPECT_EQ(3u, device.endWrites.size());
    EXPECT_FALSE(device.IsGeometryJobFenceValid(instructions[0].fence));
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

// A device whose buffer mapping fails.
class FailingMapDevice : public DrawCaptureDevice
{
public:
    void* BeginBufferWrite(GfxBuffer*, size_t, size_t) override { return nullptr; }
};

TEST_P(GeometryJobs, AFailedMappingGivesANullPointerAndNoEndWrite)
{
    FailingMapDevice failing;
    VertexBuffer* vertices = failing.CreateVertexBuffer();
    QuadJob output;
    output.value = 1;
    GeometryJobInstruction instruction;
    instruction.fence = failing.AllocateGeometryJobFence();
    instruction.output = &output;
    instruction.vertexBuffer = vertices;
    instruction.vertexSize = 16;
    failing.ScheduleGeometryJobs(FillJob, &instruction, 1);
    failing.PutGeometryJobFence(instruction.fence);
    EXPECT_EQ(nullptr, output.vertexData);
    EXPECT_TRUE(failing.endWrites.empty());
    failing.DeleteBuffer(vertices);
}

TEST_P(GeometryJobs, DynamicJobsShareOneChunkLaidOutByTheirStrides)
{
    QuadJob outputs[2];
    GeometryJobInstruction instructions[2];
    const uint32_t strides[2] = {12, 16};
    const uint32_t counts[2] = {3, 5}; // 36 bytes, then 16-aligned at 48: 128 bytes
    for (int i = 0; i < 2; ++i) {
        outputs[i].value = static_cast<uint8_t>(20 + i);
        instructions[i].fence = device.AllocateGeometryJobFence();
        instructions[i].output = &outputs[i];
        instructions[i].vertexStride = strides[i];
        instructions[i].vertexCount = counts[i];
        instructions[i].indexCount = 3;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(FillDynamicJob, instructions, 2, kPrimitiveTriangles, &chunk);
    ASSERT_NE(nullptr, outputs[0].vertexData);
    EXPECT_EQ(static_cast<uint8_t*>(outputs[0].vertexData) + 48, outputs[1].vertexData);
    EXPECT_EQ(outputs[0].indexData + 3, outputs[1].indexData);
    device.PutGeometryJobFence(instructions[0].fence);
    device.PutGeometryJobFence(instructions[1].fence);

    device.GetDynamicVBO()->DrawChunk(chunk, ChannelAssigns(), 1, nullptr);
    ASSERT_EQ(1u, device.draws.size());
    const DrawCaptureDevice::Draw& draw = device.draws[0];
    EXPECT_EQ(48u, draw.streams[0].stride) << "the common stride of 12 and 16";
    EXPECT_EQ(3u, draw.ranges[0].vertexCount) << "128 bytes in 48-byte vertices";
    EXPECT_EQ(6u, draw.ranges[0].indexCount);
    EXPECT_EQ(20, draw.vertices[0]);
    EXPECT_EQ(21, draw.vertices[48]);
}

TEST_P(GeometryJobs, DynamicJobsWithoutGeometryRequestNoChunk)
{
    QuadJob output;
    output.value = 0;
    GeometryJobInstruction instruction;
    instruction.fence = device.AllocateGeometryJobFence();
    instruction.output = &output;
    instruction.vertexStride = 24;
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(FillDynamicJob, &instruction, 1, kPrimitiveTriangles, &chunk);
    EXPECT_EQ(-1, chunk.id);
    EXPECT_EQ(nullptr, output.vertexData);
    device.PutGeometryJobFence(instruction.fence);
    EXPECT_TRUE(device.Generic().GetVertexBuffers().empty());
}

TEST_P(GeometryJobs, SyncCompletesEverySlotAndFreesEveryFence)
{
    std::vector<QuadJob> outputs(300);
    std::vector<GeometryJobInstruction> instructions(300);
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateBuffer(vertices, 0, 0, 300 * 4, nullptr, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        outputs[i].value = static_cast<uint8_t>(i);
        instructions[i].fence = device.AllocateGeometryJobFence();
        instructions[i].output = &outputs[i];
        instructions[i].vertexBuffer = vertices;
        instructions[i].vertexOffset = static_cast<uint32_t>(i * 4);
        instructions[i].vertexSize = 4;
    }
    device.ScheduleGeometryJobs(FillJob, instructions.data(), static_cast<int>(instructions.size()));
    device.SyncAllGeometryJobs();
    EXPECT_EQ(255, (*GfxDeviceNull::GetBufferData(vertices))[255 * 4]);
    EXPECT_EQ(299 & 0xFF, (*GfxDeviceNull::GetBufferData(vertices))[300 * 4 - 1]);
    for (const GeometryJobInstruction& instruction : instructions)
        EXPECT_FALSE(device.IsGeometryJobFenceValid(instruction.fence));
    device.DeleteBuffer(vertices);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWorkers, GeometryJobs, ::testing::Bool());

} // namespace
