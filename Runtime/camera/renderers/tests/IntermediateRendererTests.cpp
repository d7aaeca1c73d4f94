// Canvas-batch intermediate renderers: creation into the scene's list, the node they add,
// geometry release, clearing, and nodes that outlive their batch.
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/renderers/IntermediateRenderer.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/camera/renderers/tests/RendererTestSupport.h"
#include "Runtime/foundation/pool/MemoryPool.h"

namespace {

class IntermediateRendererTest : public RendererSceneTest
{
protected:
    CanvasBatchIntermediateRenderer* MakeBatch(int32_t layer, uint16_t drawOrder = 3)
    {
        Matrix4x4f matrix;
        matrix.Get(0, 3) = 2.0f;
        return CreateCanvasBatchIntermediateRenderer(m_Owner, m_Vertices, nullptr, 20, m_Indices, matrix, drawOrder,
                                                     AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, layer, 1, 1,
                                                     nullptr);
    }
    // The scene's intermediate renderers as the one visible list.
    RendererCullResults VisibleIntermediates(std::vector<int32_t>& indices)
    {
        IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
        indices.clear();
        for (size_t i = 0; i < list.GetCount(); ++i)
            indices.push_back(static_cast<int32_t>(i));
        RendererCullResults results;
        results.lists[2].nodes = list.GetNodes();
        results.lists[2].indices = indices.data();
        results.lists[2].count = static_cast<int32_t>(indices.size());
        return results;
    }
    void TearDown() override
    {
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        m_Vertices->Release();
        m_Indices->Release();
        RendererSceneTest::TearDown();
    }

    GeometryUserList m_Owner;
    SharedGfxBuffer* m_Vertices = new SharedGfxBuffer(nullptr);
    SharedGfxBuffer* m_Indices = new SharedGfxBuffer(nullptr);
};

} // namespace

TEST_F(IntermediateRendererTest, BatchIsVisibleAndItsLayerIsChecked)
{
    CanvasBatchIntermediateRenderer* batch = MakeBatch(40);
    EXPECT_EQ(batch->GetLayer(), 0);
    EXPECT_EQ(MakeBatch(5)->GetLayerMask(), 1u << 5);
    EXPECT_EQ(batch->GetRendererType(), static_cast<uint32_t>(kRendererTypeCanvasBatch));
    EXPECT_TRUE((batch->GetRendererFlags() & kRendererFlagVisible) != 0);
    EXPECT_FALSE(batch->GetMotionVectors());
    EXPECT_EQ(batch->GetWorldAABB().m_Center, Vector3f(2, 0, 0));
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 2u);
    EXPECT_EQ(m_Vertices->GetRefCount(), 3);
    // Clearing from the count destroys nothing; from 0 everything, releasing the buffers.
    GetRendererScene().GetIntermediateRenderers().Clear(2);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 2u);
    GetRendererScene().GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(m_Vertices->GetRefCount(), 1);
    EXPECT_TRUE(m_Owner.IsEmpty());
}

TEST_F(IntermediateRendererTest, OnlyBatchesWithDrawsAddNodesAndReleasedGeometryEmptiesThem)
{
    CanvasBatchIntermediateRenderer* empty = MakeBatch(1);
    CanvasBatchIntermediateRenderer* drawn = MakeBatch(2, 9);
    DrawBuffersRange range;
    range.indexCount = 6;
    drawn->AddSubBatch(range, nullptr);
    std::vector<int32_t> indices;
    {
        RenderNodeQueue queue;
        ASSERT_TRUE(PrepareRenderNodes(VisibleIntermediates(indices), 3, queue));
        ASSERT_EQ(queue.GetNodeCount(), 1u);
        const RenderNode& node = queue.GetNodes()[0];
        EXPECT_EQ(node.renderer, drawn);
        EXPECT_EQ(node.drawOrder, 9);
        EXPECT_EQ(node.instanceID, 0);
        EXPECT_NE(node.drawCallback, nullptr);
        EXPECT_EQ(static_cast<const CanvasBatchRenderData*>(node.rendererData)->subBatchCount, 1);
    }
    (void)empty;
    NotifyGeometryUsers(m_Owner, kGeometryReleased);
    EXPECT_EQ(drawn->GetSubBatchCount(), 0u);
    EXPECT_EQ(m_Vertices->GetRefCount(), 1);
    RenderNodeQueue queue;
    EXPECT_FALSE(PrepareRenderNodes(VisibleIntermediates(indices), 3, queue));
}

TEST_F(IntermediateRendererTest, NodesKeepTheGeometryOfADestroyedBatch)
{
    CanvasBatchIntermediateRenderer* batch = MakeBatch(1);
    ShaderPropertySheet* sheet = new ShaderPropertySheet();
    DrawBuffersRange range;
    batch->AddSubBatch(range, sheet);
    batch->AddSubBatch(range, nullptr);
    std::vector<int32_t> indices;
    RenderNodeQueue* queue = new RenderNodeQueue();
    ASSERT_TRUE(PrepareRenderNodes(VisibleIntermediates(indices), 3, *queue));
    GetRendererScene().GetIntermediateRenderers().Clear(0);
    // The queue's node still holds the buffers and the sheet.
    EXPECT_EQ(m_Vertices->GetRefCount(), 2);
    EXPECT_EQ(sheet->GetRefCount(), 2);
    const CanvasBatchRenderData& data = *static_cast<const CanvasBatchRenderData*>(queue->GetNodes()[0].rendererData);
    EXPECT_EQ(data.subBatches[0].properties, sheet);
    EXPECT_EQ(data.vertexBuffer, m_Vertices);
    delete queue;
    EXPECT_EQ(m_Vertices->GetRefCount(), 1);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    sheet->Release();
}

TEST_F(IntermediateRendererTest, MakeUniqueReplacesABufferABatchStillHolds)
{
    GfxDeviceRecording device;
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    for (GfxBufferKind kind : {kGfxBufferKindVertex, kGfxBufferKindIndex}) {
        SCOPED_TRACE(kind);
        GfxBuffer* made = kind == kGfxBufferKindIndex ? static_cast<GfxBuffer*>(device.CreateIndexBuffer())
                                                      : static_cast<GfxBuffer*>(device.CreateVertexBuffer());
        SharedGfxBuffer* own = new SharedGfxBuffer(made);
        // Held by the caller alone: kept as it is.
        EXPECT_EQ(SharedGfxBuffer::MakeUnique(own), own);
        EXPECT_EQ(own->GetRefCount(), 1);

        // Last frame's batch still draws it: the caller gets a new buffer of the same kind
        // and the batch keeps the old one untouched.
        own->AddRef();
        SharedGfxBuffer* held = own;
        SharedGfxBuffer* fresh = SharedGfxBuffer::MakeUnique(own);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, held);
        EXPECT_EQ(held->GetRefCount(), 1);
        EXPECT_EQ(held->GetBuffer(), made);
        EXPECT_EQ(fresh->GetRefCount(), 1);
        ASSERT_NE(fresh->GetBuffer(), nullptr);
        EXPECT_NE(fresh->GetBuffer(), made);
        EXPECT_EQ(fresh->GetBuffer()->GetKind(), kind);
        held->Release();
        fresh->Release();
    }
    EXPECT_EQ(SharedGfxBuffer::MakeUnique(nullptr), nullptr);
    SetGfxDevice(previous);
}
