#include "Runtime/camera/renderers/IntermediateRenderer.h"

#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/pool/MemoryPool.h"

namespace {

MemoryPool* gMeshRendererPool = nullptr;
MemoryPool* gCanvasBatchPool = nullptr;

constexpr int32_t kPoolBubbleSize = 65536;

void ReleaseSheet(ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->Release();
}

void ReleaseBuffer(SharedGfxBuffer*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

void DrawCanvasBatch(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state, int32_t)
{
    const RenderNode& node = queue.GetNodes()[nodeIndex];
    const CanvasBatchRenderData& data = *static_cast<const CanvasBatchRenderData*>(node.rendererData);
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = data.vertexBuffer != nullptr ? data.vertexBuffer->GetBuffer() : nullptr;
    stream.stride = static_cast<uint32_t>(data.stride);
    GfxBuffer* indexBuffer = data.indexBuffer != nullptr ? data.indexBuffer->GetBuffer() : nullptr;
    // The inputs the applied pass reads (an empty set binds no attribute and draws nothing).
    const ChannelAssigns channels = device.GetAppliedChannels();
    for (int32_t i = 0; i < data.subBatchCount; ++i) {
        const CanvasSubBatch& subBatch = data.subBatches[i];
        if (subBatch.properties != nullptr && GetCanvasDrawHooks().applyProperties != nullptr)
            GetCanvasDrawHooks().applyProperties(*subBatch.properties, state);
        device.DrawBuffers(indexBuffer, &stream, 1, &subBatch.range, 1, data.vertexDeclaration, channels);
    }
}

void CleanupCanvasBatch(RenderNode* nodes, uint32_t nodeIndex)
{
    CanvasBatchRenderData* data = static_cast<CanvasBatchRenderData*>(nodes[nodeIndex].rendererData);
    if (data == nullptr)
        return;
    ReleaseBuffer(data->vertexBuffer);
    ReleaseBuffer(data->indexBuffer);
    for (int32_t i = 0; i < data->subBatchCount; ++i)
        ReleaseSheet(data->subBatches[i].properties);
    data->subBatchCount = 0;
}

} // namespace

CanvasDrawHooks& GetCanvasDrawHooks()
{
    static CanvasDrawHooks hooks = {};
    return hooks;
}

void CreateIntermediateRendererPools()
{
    // A mesh intermediate renderer: the base part, a mesh reference and a sub-mesh index.
    gMeshRendererPool = new MemoryPool(static_cast<int32_t>(sizeof(IntermediateRenderer) + 16), kPoolBubbleSize,
                                       kMemLabelPoolAlloc, 16);
    gCanvasBatchPool = new MemoryPool(static_cast<int32_t>(sizeof(CanvasBatchIntermediateRenderer)), kPoolBubbleSize,
                                      kMemLabelPoolAlloc, 16);
}

void DestroyIntermediateRendererPools()
{
    delete gMeshRendererPool;
    delete gCanvasBatchPool;
    gMeshRendererPool = nullptr;
    gCanvasBatchPool = nullptr;
}

MemoryPool* GetCanvasBatchRendererPool()
{
    return gCanvasBatchPool;
}

MemoryPool* GetMeshIntermediateRendererPool()
{
    return gMeshRendererPool;
}

// --- the list ---

IntermediateRenderers::IntermediateRenderers() : m_Nodes(kMemLabelDynamicArray), m_Bounds(kMemLabelDynamicArray) {}

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

void IntermediateRenderers::Add(IntermediateRenderer& renderer)
{
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetWorldAABB());
}

void IntermediateRenderers::Clear(size_t first)
{
    if (first >= m_Nodes.size())
        return;
    for (size_t i = first; i < m_Nodes.size(); ++i)
        delete static_cast<IntermediateRenderer*>(m_Nodes[i].renderer);
    m_Nodes.resize(first);
    m_Bounds.resize(first);
}

// --- geometry users ---

void GeometryUserNode::Unlink()
{
    if (!IsLinked())
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

GeometryUserList::~GeometryUserList()
{
    while (!IsEmpty())
        head.next->Unlink();
}

void GeometryUserList::PushFront(GeometryUserNode& node)
{
    node.Unlink();
    node.previous = &head;
    node.next = head.next;
    head.next->previous = &node;
    head.next = &node;
}

void NotifyGeometryUsers(GeometryUserList& users, int kind)
{
    if (kind != kGeometryReleased && kind != kGeometryChanged)
        return;
    for (GeometryUserNode* it = users.head.next; it != &users.head;) {
        GeometryUserNode* next = it->next;
        if (kind == kGeometryReleased)
            it->owner->OnGeometryReleased();
        else
            it->owner->OnGeometryChanged();
        it = next;
    }
}

// --- intermediate renderer ---

IntermediateRenderer::IntermediateRenderer(uint32_t rendererType)
    : BaseRenderer(rendererType), m_Material(0), m_Layer(0)
{
    m_GeometryUserNode.owner = this;
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_GeometryUserNode.Unlink();
    m_RendererFlags &= ~kRendererFlagVisible;
    ReleaseSheet(m_CustomProperties);
    m_CustomProperties = nullptr;
}

void* IntermediateRenderer::operator new(size_t size)
{
    if (gCanvasBatchPool != nullptr && size <= static_cast<size_t>(gCanvasBatchPool->GetBlockSize()))
        if (void* block = gCanvasBatchPool->Allocate())
            return block;
    void* block = VORLA_MALLOC(kMemLabelRenderer, size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void IntermediateRenderer::operator delete(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (gCanvasBatchPool != nullptr && size <= static_cast<size_t>(gCanvasBatchPool->GetBlockSize()))
        gCanvasBatchPool->Deallocate(block);
    else
        VORLA_FREE(kMemLabelRenderer, block);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material,
                                      int32_t layer, uint32_t castShadows, uint32_t receiveShadows)
{
    m_Material = material;
    m_Layer = static_cast<uint32_t>(layer) <= 31u ? layer : 0;
    SetCastShadows(castShadows & 3u);
    SetFlagField(8, 1u, receiveShadows & 1u);
    SetFlagField(10, 1u, 0u);
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.prevWorldMatrix = matrix;
    m_TransformInfo.transformType = ComputeTransformType(matrix, 1e-5f);
    m_TransformInfo.localAABB = localBounds;
    TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
    RendererBecameVisible();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

// --- shared buffers ---

SharedGfxBuffer::~SharedGfxBuffer()
{
    if (m_Buffer != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteBuffer(m_Buffer);
}

SharedGfxBuffer* SharedGfxBuffer::MakeUnique(SharedGfxBuffer* buffer)
{
    if (buffer == nullptr || buffer->GetRefCount() <= 1)
        return buffer;
    const GfxBufferKind kind = buffer->GetBuffer() != nullptr ? buffer->GetBuffer()->GetKind() : kGfxBufferKindVertex;
    buffer->Release();
    if (!IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* created = kind == kGfxBufferKindIndex ? static_cast<GfxBuffer*>(device.CreateIndexBuffer())
                                                     : static_cast<GfxBuffer*>(device.CreateVertexBuffer());
    return new SharedGfxBuffer(created);
}

// --- canvas batch ---

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer()
    : IntermediateRenderer(kRendererTypeCanvasBatch), m_VertexBuffer(nullptr), m_IndexBuffer(nullptr), m_Stride(0),
      m_VertexDeclaration(nullptr), m_DrawOrder(0), m_SubBatches(kMemLabelDynamicArray)
{
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    OnGeometryReleased();
}

void CanvasBatchIntermediateRenderer::OnGeometryReleased()
{
    ReleaseBuffer(m_VertexBuffer);
    ReleaseBuffer(m_IndexBuffer);
    for (CanvasSubBatch& subBatch : m_SubBatches)
        ReleaseSheet(subBatch.properties);
    m_SubBatches.clear();
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* properties)
{
    if (properties != nullptr)
        properties->AddRef();
    m_SubBatches.push_back(CanvasSubBatch{range, properties});
}

uint32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    if (m_SubBatches.empty())
        return static_cast<uint32_t>(-1);
    const uint32_t index = FillRenderNode(nodes, entry);
    RenderNode& node = nodes[index];
    CanvasBatchRenderData* data =
        static_cast<CanvasBatchRenderData*>(AllocateFromPageBuffer(*entry.allocator, sizeof(CanvasBatchRenderData)));
    CanvasSubBatch* copies = static_cast<CanvasSubBatch*>(
        AllocateFromPageBuffer(*entry.allocator, sizeof(CanvasSubBatch) * m_SubBatches.size()));
    node.drawOrder = m_DrawOrder;
    if (data == nullptr || copies == nullptr) {
        node.rendererData = nullptr;
        return index;
    }
    data->vertexBuffer = m_VertexBuffer;
    data->indexBuffer = m_IndexBuffer;
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->AddRef();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->AddRef();
    data->stride = m_Stride;
    data->vertexDeclaration = m_VertexDeclaration;
    data->subBatchCount = static_cast<int32_t>(m_SubBatches.size());
    data->subBatches = copies;
    for (size_t i = 0; i < m_SubBatches.size(); ++i) {
        copies[i] = m_SubBatches[i];
        if (copies[i].properties != nullptr)
            copies[i].properties->AddRef();
    }
    node.rendererData = data;
    node.drawCallback = &DrawCanvasBatch;
    node.cleanupCallback = &CleanupCanvasBatch;
    return index;
}

CanvasBatchIntermediateRenderer* CreateCanvasBatchIntermediateRenderer(
    GeometryUserList& geometryOwner, SharedGfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
    int32_t stride, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix, uint16_t drawOrder, const AABB& localBounds,
    int32_t material, int32_t layer, uint32_t castShadows, uint32_t receiveShadows, Camera* camera)
{
    CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer();
    renderer->LinkToGeometryOwner(geometryOwner);
    renderer->m_DrawOrder = drawOrder;
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_IndexBuffer = indexBuffer;
    if (vertexBuffer != nullptr)
        vertexBuffer->AddRef();
    if (indexBuffer != nullptr)
        indexBuffer->AddRef();
    renderer->m_Stride = stride;
    renderer->m_VertexDeclaration = vertexDeclaration;
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    if (camera != nullptr)
        GetCameraIntermediateRenderers(camera->GetInstanceID()).Add(*renderer);
    else
        GetRendererScene().GetIntermediateRenderers().Add(*renderer);
    return renderer;
}
