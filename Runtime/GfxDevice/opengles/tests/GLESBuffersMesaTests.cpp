// The buffer pool, constant buffers and the device's index and vertex buffers on a
// headless Mesa context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/testing/GLESTestHelpers.h"

namespace {

void WithoutFences(GraphicsCaps& caps)
{
    caps.gles.isDesktopOrES3Copy = false;
}

void WithoutMapping(GraphicsCaps& caps)
{
    caps.gles.hasMapBufferRange = false;
    caps.gles.useDynamicGeometryMapping = false;
}

class GLESBuffersOnMesa : public GLESOnMesa
{
protected:
    void SetUp() override
    {
        GLESOnMesa::SetUp();
        BufferManagerGLES::Destroy();
    }
    void TearDown() override
    {
        BufferManagerGLES::Destroy();
        GLESOnMesa::TearDown();
    }
    BufferManagerGLES& Pool() { return BufferManagerGLES::Get(); }
    void AdvanceTo(uint32_t frame)
    {
        while (Pool().GetCurrentFrame() < frame)
            Pool().AdvanceFrame();
    }
    // Contents of a buffer through a read mapping.
    std::vector<uint8_t> Contents(DataBufferGLES& buffer)
    {
        const uint8_t* mapped = static_cast<const uint8_t*>(m_Api.MapBuffer(
            buffer.GetName(), kGLESBufferCopyWrite, 0, static_cast<size_t>(buffer.GetSize()), GL_MAP_READ_BIT));
        std::vector<uint8_t> bytes;
        if (mapped != nullptr)
            bytes.assign(mapped, mapped + buffer.GetSize());
        m_Api.UnmapBuffer(buffer.GetName(), kGLESBufferCopyWrite);
        return bytes;
    }
};

TEST_F(GLESBuffersOnMesa, AcquireTakesTheSmallestFreeBufferThatIsNotTooLarge)
{
    Start(kGLContextES30);
    DataBufferGLES* made[3];
    const int sizes[3] = {900, 1400, 1600};
    for (int i = 0; i < 3; ++i)
        made[i] = Pool().AcquireBuffer(sizes[i], 1, false);
    for (DataBufferGLES* buffer : made)
        buffer->Release();
    EXPECT_EQ(3u, Pool().GetFreeCount(1));
    EXPECT_EQ(0, GL_CALLS(glGenBuffers)) << "acquire and release make no GL calls";
    DataBufferGLES* got = Pool().AcquireBuffer(1000, 1, false);
    EXPECT_EQ(made[1], got);
    EXPECT_EQ(1400, got->GetSize());
    EXPECT_EQ(0u, Pool().GetFreeCount(4)) << "free lists are per usage";

    got->Release();

    // With only 1500 and 1600 bytes free, 1000 bytes would waste too much: a new buffer.
    BufferManagerGLES::Destroy();
    Pool().AcquireBuffer(1500, 1, false)->Release();
    Pool().AcquireBuffer(1600, 1, false)->Release();
    DataBufferGLES* fresh = Pool().AcquireBuffer(1000, 1, false);
    EXPECT_EQ(1000, fresh->GetSize());
    EXPECT_EQ(2u, Pool().GetFreeCount(1));
    fresh->Release();
}

TEST_F(GLESBuffersOnMesa, WithoutFencesABufferWaitsFourFrames)
{
    Start(kGLContextES30, WithoutFences);
    AdvanceTo(10);
    DataBufferGLES* buffer = Pool().AcquireBuffer(256, 0, false);
    buffer->MarkUsed();
    buffer->Release();
    for (uint32_t frame = 11; frame <= 13; ++frame) {
        Pool().AdvanceFrame();
        EXPECT_EQ(1u, Pool().GetPendingCount()) << "frame " << frame;
    }
    Pool().AdvanceFrame();
    EXPECT_EQ(14u, Pool().GetCurrentFrame());
    EXPECT_EQ(0u, Pool().GetPendingCount());
    EXPECT_EQ(1u, Pool().GetFreeCount(0));
    EXPECT_EQ(0, GL_CALLS(glFenceSync));
}

TEST_F(GLESBuffersOnMesa, FencesReturnBuffersOnceTheGPUIsDone)
{
    Start(kGLContextES30);
    ASSERT_TRUE(HasFenceSyncGLES());
    DataBufferGLES* buffer = Pool().AcquireBuffer(256, 0, false);
    buffer->Update(0, 256, nullptr);
    buffer->MarkUsed();
    buffer->Release();
    Pool().AdvanceFrame();
    EXPECT_EQ(1u, Pool().GetPendingCount());
    m_Api.gl.glFinish();
    Pool().AdvanceFrame();
    EXPECT_EQ(0u, Pool().GetPendingCount());
    EXPECT_EQ(4u, Pool().GetCompletedFrame());
    EXPECT_EQ(1u, Pool().GetFenceCount()) << "the finished fence is deleted";
}

TEST_F(GLESBuffersOnMesa, IdleBuffersAreDeletedSoonerTheLargerTheyAre)
{
    Start(kGLContextES30, WithoutFences);
    AdvanceTo(11);
    DataBufferGLES* large = Pool().AcquireBuffer(300000, 1, false);
    DataBufferGLES* small = Pool().AcquireBuffer(1000, 1, false);
    for (DataBufferGLES* buffer : {large, small}) {
        buffer->Update(0, buffer->GetSize(), nullptr);
        buffer->MarkUsed();
        buffer->Release();
    }
    AdvanceTo(19);
    EXPECT_EQ(2u, Pool().GetFreeCount(1));
    GLESCounting::Reset();
    Pool().AdvanceFrame(); // frame 20: the large one has been idle for 9 frames
    EXPECT_EQ(1u, Pool().GetFreeCount(1));
    EXPECT_EQ(1, GL_CALLS(glDeleteBuffers));
    EXPECT_EQ(small, Pool().AcquireBuffer(1000, 1, false));
    small->Release();
}

TEST_F(GLESBuffersOnMesa, UsagesWithoutATargetNeverReachGL)
{
    Start(kGLContextES30);
    ConsoleCapture console;
    DataBufferGLES* buffer = Pool().AcquireBuffer(64, 11, true);
    ASSERT_EQ(1u, console.Lines().size());
    EXPECT_EQ("ERROR: Invalid DataBufferGLES usage: 11", console.Lines()[0]) << "the text has no line break";
    EXPECT_EQ(static_cast<uint32_t>(GL_DYNAMIC_DRAW), buffer->GetGLUsage());
    const uint8_t bytes[64] = {};
    buffer->Update(0, 64, bytes);
    EXPECT_EQ(nullptr, buffer->Map(0, 64, GL_MAP_WRITE_BIT));
    buffer->Release();
    EXPECT_EQ(0u, Pool().GetPendingCount() + Pool().GetFreeCount(11));
    int calls = 0;
    for (int count : GLESCounting::g_Counts)
        calls += count;
    EXPECT_EQ(0, calls);
}

TEST_F(GLESBuffersOnMesa, ConstantBuffersUploadOnlyWhatChanged)
{
    Start(kGLContextES30);
    ConstantBuffersGLES constants;
    constants.Add(7, 64, nullptr);
    ASSERT_EQ(0, constants.FindAndBind(7, 2, 64));
    EXPECT_EQ(-1, constants.FindAndBind(7, 2, 32)) << "the size is part of the key";
    constants.Commit();
    EXPECT_EQ(1, GL_CALLS(glBufferData)) << "a fresh buffer's whole update is one glBufferData";
    EXPECT_EQ(0, GL_CALLS(glBufferSubData));
    EXPECT_EQ(1, GL_CALLS(glBindBufferBase));

    const uint32_t zero = 0;
    constants.SetBytes(0, 16, &zero, 4);
    EXPECT_FALSE(constants.GetItem(0).dirty) << "equal bytes change nothing";
    m_Contexts.MakeCurrent(m_Api, m_Context.context.get()); // forget the layer's bindings
    GLESCounting::Reset();
    constants.Commit();
    EXPECT_EQ(0, GL_CALLS(glBufferData) + GL_CALLS(glBufferSubData));
    EXPECT_EQ(1, GL_CALLS(glBindBufferBase)) << "a clean buffer is still bound";

    const float values[3] = {1, 2, 3};
    constants.SetBytes(0, 4, values, sizeof(values));
    EXPECT_TRUE(constants.GetItem(0).dirty);
    constants.Commit();
    EXPECT_EQ(1, GL_CALLS(glBufferSubData));
    std::vector<uint8_t> bytes = Contents(*constants.GetItem(0).buffer);
    ASSERT_EQ(64u, bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4, values, sizeof(values)));

    // A buffer the GPU may still read is swapped, not overwritten.
    DataBufferGLES* used = constants.GetItem(0).buffer;
    constants.MarkUsed();
    constants.SetBytes(0, 0, values, 4);
    constants.Commit();
    EXPECT_NE(used, constants.GetItem(0).buffer);
    EXPECT_EQ(1u, Pool().GetPendingCount());
    constants.Clear();
    EXPECT_EQ(0u, constants.GetCount());
}

TEST(GLESDrawBufferUsage, ModesMapToUsages)
{
    struct Case
    {
        int mode, index, vertex;
    } cases[] = {{0, 4, 0}, {1, 5, 1}, {2, 6, 2}, {3, 5, 3}, {7, 5, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, IndexBufferUsageMapperGLES::Map(c.mode)) << c.mode;
        EXPECT_EQ(c.vertex, VertexBufferUsageMapperGLES::Map(c.mode)) << c.mode;
    }
}

TEST_F(GLESBuffersOnMesa, DeviceBuffersTakeFreshStorageInsteadOfOverwriting)
{
    Start(kGLContextES30);
    GfxBufferListNode list;
    VertexBufferGLES* vertices = CreateVertexBufferGLES(list);
    EXPECT_TRUE(list.IsInList());
    const uint8_t data[64] = {1, 2, 3};
    vertices->Update(0, 0, sizeof(data), data);
    DataBufferGLES* first = vertices->GetDataBuffer();
    ASSERT_NE(nullptr, first);
    vertices->Update(1, 0, sizeof(data), data);
    EXPECT_NE(first, vertices->GetDataBuffer()) << "a mode change drops the data buffer at equal size";
    EXPECT_EQ(1, vertices->GetUsageKind());

    DataBufferGLES* second = vertices->GetDataBuffer();
    second->MarkUsed();
    vertices->Update(1, 0, sizeof(data), data);
    EXPECT_NE(second, vertices->GetDataBuffer()) << "the buffer in flight went back to the pool";
    EXPECT_EQ(1u, Pool().GetPendingCount());
    DataBufferGLES* third = vertices->GetDataBuffer();
    vertices->Update(1, 0, sizeof(data), data);
    EXPECT_EQ(third, vertices->GetDataBuffer()) << "a buffer the GPU is done with is kept";

    IndexBufferGLES* indices = CreateIndexBufferGLES(list);
    indices->Update(7, 0, 16, data);
    EXPECT_EQ(5, indices->GetUsageKind());
    EXPECT_EQ(5, indices->GetDataBuffer()->GetUsage());
    DeleteBufferGLES(indices);
    DeleteBufferGLES(vertices);
    EXPECT_FALSE(list.IsInList());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(GLESBuffersOnMesa, MappedWritesGoStraightToTheBuffer)
{
    Start(kGLContextES30);
    GfxBufferListNode list;
    VertexBufferGLES* still = CreateVertexBufferGLES(list);
    uint8_t zeros[128] = {};
    still->Update(0, 0, sizeof(zeros), zeros);
    EXPECT_EQ(nullptr, still->BeginWrite(0, 0)) << "a static buffer is not mapped";

    VertexBufferGLES* dynamic = CreateVertexBufferGLES(list);
    dynamic->Update(1, 0, sizeof(zeros), zeros);
    uint8_t* write = static_cast<uint8_t*>(dynamic->BeginWrite(0, 0));
    ASSERT_NE(nullptr, write);
    for (int i = 0; i < 32; ++i)
        write[i] = static_cast<uint8_t>(i + 1);
    dynamic->EndWrite(32);
    EXPECT_FALSE(dynamic->HasShadow());
    std::vector<uint8_t> bytes = Contents(*dynamic->GetDataBuffer());
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(32, bytes[31]);
    DeleteBufferGLES(still);
    DeleteBufferGLES(dynamic);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(GLESBuffersOnMesa, WithoutMappingTheShadowUploadsOnlyTheWrittenRange)
{
    Start(kGLContextES30, WithoutMapping);
    GfxBufferListNode list;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        VertexBufferGLES* buffer = CreateVertexBufferGLES(list);
        std::vector<uint8_t> before(128, 0xAA);
        buffer->Update(mode, 0, before.size(), before.data());
        uint8_t* write = static_cast<uint8_t*>(buffer->BeginWrite(64, 16));
        ASSERT_NE(nullptr, write);
        for (int i = 0; i < 16; ++i)
            write[i] = static_cast<uint8_t>(i);
        GLESCounting::Reset();
        buffer->EndWrite(16);
        EXPECT_EQ(1, GL_CALLS(glBufferSubData));
        EXPECT_EQ(0, GL_CALLS(glMapBufferRange));
        std::vector<uint8_t> after = Contents(*buffer->GetDataBuffer());
        ASSERT_EQ(128u, after.size());
        for (int i = 0; i < 128; ++i)
            EXPECT_EQ(i >= 64 && i < 80 ? i - 64 : 0xAA, after[static_cast<size_t>(i)]) << "byte " << i;
        EXPECT_EQ(mode != 0, buffer->HasShadow()) << "only a static buffer drops its shadow";
        DeleteBufferGLES(buffer);
    }
}

// A write may reach past the buffer's contents: the storage grows to hold it, with mapping
// and through the shadow alike, and every byte written arrives in GL.
TEST_F(GLESBuffersOnMesa, AWritePastTheEndArrivesWhole)
{
    Start(kGLContextES30);
    const bool canMap = GetGraphicsCapabilities().gles.hasMapBufferRange;
    ASSERT_TRUE(canMap);
    GfxBufferListNode list;
    for (bool mapping : {false, true}) {
        GetGraphicsCapabilities().gles.hasMapBufferRange = mapping;
        for (int mode : {0, 1, 2}) {
            if (mapping && mode == 0)
                continue; // a static buffer is never mapped
            SCOPED_TRACE(testing::Message() << "mapping " << mapping << ", mode " << mode);
            VertexBufferGLES* buffer = CreateVertexBufferGLES(list);
            const std::vector<uint8_t> small(16, 0xAA);
            buffer->Update(mode, 0, small.size(), small.data());
            uint8_t* write = static_cast<uint8_t*>(buffer->BeginWrite(0, 64));
            ASSERT_NE(nullptr, write);
            for (int i = 0; i < 64; ++i)
                write[i] = static_cast<uint8_t>(i + 1);
            buffer->EndWrite(64);
            const std::vector<uint8_t> bytes = Contents(*buffer->GetDataBuffer());
            ASSERT_GE(bytes.size(), 64u);
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(i + 1, bytes[static_cast<size_t>(i)]) << "byte " << i;
            DeleteBufferGLES(buffer);
        }
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
    }
}

TEST_F(GLESBuffersOnMesa, DeclarationsAndPoseBuffers)
{
    Start(kGLContextES30);
    VertexDeclarationCacheGLES cache;
    VertexChannelsInfo layout;
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[1] = {0, 12, 0, 3};
    auto* declaration = static_cast<VertexDeclarationGLES*>(cache.GetVertexDeclaration(layout));
    ASSERT_NE(nullptr, declaration);
    EXPECT_EQ(0, std::memcmp(&layout, &declaration->layout, sizeof(layout)));

    ASSERT_TRUE(GetGraphicsCapabilities().hasGPUSkinning);
    GPUSkinPoseBuffer* pose = CreateGPUSkinPoseBufferGLES();
    ASSERT_NE(nullptr, pose);
    EXPECT_EQ(0, pose->GetBoneCount());
    EXPECT_EQ(nullptr, static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->method);
    DeleteGPUSkinPoseBufferGLES(pose);
    GetGraphicsCapabilities().hasGPUSkinning = false;
    EXPECT_EQ(nullptr, CreateGPUSkinPoseBufferGLES());
}

} // namespace
