#include "Runtime/meshes/MeshRenderer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <typeinfo>

#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/camera/lod/LODGroupManager.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/meshes/MeshBatchSubmission.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

VORLA_IMPLEMENT_OBJECT_CLASS(MeshRenderer)
VORLA_REGISTER_ENGINE_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr);

namespace {

// The renderer as a MeshRenderer, or null: renderer type 1 also covers other classes. The
// exact class is compared first, which costs far less than the cast.
MeshRenderer* AsMeshRenderer(BaseRenderer* renderer)
{
    if (renderer != nullptr && typeid(*renderer) == typeid(MeshRenderer))
        return static_cast<MeshRenderer*>(renderer);
    return dynamic_cast<MeshRenderer*>(renderer);
}

const uint32_t kNoNode = std::numeric_limits<uint32_t>::max();
// typeFlags of a mesh node: batchable, plus "not statically batched".
const uint32_t kMeshNodeBatchable = 1;
const uint32_t kMeshNodeNotStaticBatched = 2;

Mesh* ResolveMesh(int32_t id)
{
    Object* object = PPtrToObject(id);
    return object != nullptr && IsDerivedFrom(object, Mesh::kClassID) ? static_cast<Mesh*>(object) : nullptr;
}

void OnMeshModified(Object* receiver, int, MessagePayload*)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshChanged();
}

void OnMeshDelete(Object* receiver, int, MessagePayload*)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

// Appends the rendering data's streams up to the first empty one; a stream past the
// draw's slots is dropped with an error. Returns how many were appended.
int AppendStreams(const SharedMeshRenderingData& from, MeshDrawBuffers& out)
{
    int appended = 0;
    for (int k = 0; k < kMaxVertexStreams && from.m_Streams[k].buffer != nullptr; ++k) {
        if (out.streamCount >= MeshDrawBuffers::kMaxStreams) {
            ErrorString("A mesh draw has more than four vertex streams; the others are not drawn");
            break;
        }
        out.streams[out.streamCount].buffer = from.m_Streams[k].buffer;
        out.streams[out.streamCount].stride = from.m_Streams[k].stride;
        ++out.streamCount;
        ++appended;
    }
    return appended;
}

} // namespace

// ---------------------------------------------------------------------------------------
// MeshRenderNodeData

void MeshRenderNodeData::Init(const Mesh& mesh, const Mesh* additional, int32_t instanceID)
{
    meshData = mesh.AcquireSharedMeshData();
    renderingData = mesh.AcquireSharedRenderingData();
    additionalMeshData = additional != nullptr ? additional->AcquireSharedMeshData() : nullptr;
    additionalRenderingData = additional != nullptr ? additional->AcquireSharedRenderingData() : nullptr;
    rendererInstanceID = instanceID;
    ownsReferences = true;
}

bool MeshRenderNodeData::InitBorrowed(const MeshRenderNodeData& owner, const Mesh& mesh, const Mesh* additional,
                                      int32_t instanceID)
{
    if (owner.meshData != &mesh.GetSharedData() || owner.renderingData != &mesh.GetRenderingData())
        return false;
    if (additional != nullptr ? owner.additionalMeshData != &additional->GetSharedData() ||
                                    owner.additionalRenderingData != &additional->GetRenderingData()
                              : owner.additionalMeshData != nullptr || owner.additionalRenderingData != nullptr)
        return false;
    *this = owner;
    rendererInstanceID = instanceID;
    ownsReferences = false;
    return true;
}

void MeshRenderNodeData::Release()
{
    if (!ownsReferences) {
        meshData = additionalMeshData = nullptr;
        renderingData = additionalRenderingData = nullptr;
        return;
    }
    for (ThreadSharedObject** shared :
         {reinterpret_cast<ThreadSharedObject**>(&meshData), reinterpret_cast<ThreadSharedObject**>(&renderingData),
          reinterpret_cast<ThreadSharedObject**>(&additionalMeshData),
          reinterpret_cast<ThreadSharedObject**>(&additionalRenderingData)}) {
        if (*shared != nullptr)
            (*shared)->Release();
        *shared = nullptr;
    }
}

bool MeshRenderNodeData::GetDrawBuffers(uint32_t shaderChannels, MeshDrawBuffers& out) const
{
    out = MeshDrawBuffers();
    // The rendering record's count and channels: a mesh no longer readable keeps no CPU copy.
    if (renderingData == nullptr || renderingData->m_VertexFormat == nullptr || meshData == nullptr ||
        renderingData->m_VertexCount == 0)
        return false;
    uint32_t meshChannels = renderingData->m_ChannelMask;
    out.indexBuffer = renderingData->m_IndexBuffer;
    AppendStreams(*renderingData, out);
    const VertexFormat* second = nullptr;
    if (additionalRenderingData != nullptr && AppendStreams(*additionalRenderingData, out) > 0) {
        meshChannels |= additionalRenderingData->m_ChannelMask;
        second = additionalRenderingData->m_VertexFormat;
    }
    VertexFormat::AddDefaultStreams(GetGfxDevice(), out, renderingData->m_VertexCount, shaderChannels, meshChannels);
    out.vertexDeclaration = renderingData->m_VertexFormat->GetVertexDeclaration(shaderChannels, second);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

bool MeshRenderNodeData::GetDrawBuffersAndRange(uint32_t shaderChannels, int32_t subMeshIndex, MeshDrawBuffers& out,
                                                SubMeshDrawRange& range) const
{
    if (!GetDrawBuffers(shaderChannels, out))
        return false;
    const size_t count = meshData->m_SubMeshes.size();
    if (count == 0)
        return false; // vertices without submeshes: nothing to draw
    const size_t index = std::min(static_cast<size_t>(std::max(subMeshIndex, 0)), count - 1);
    range = GetSubMeshDrawRange(meshData->m_SubMeshes[index], IsTessellationActive(GetGfxDevice()));
    return true;
}

// ---------------------------------------------------------------------------------------
// Node callbacks

namespace {

// The draw inputs of the last mesh node drawn on this thread. Renderers that share a mesh
// draw from the same blocks: the next node of the same queue with those blocks, the same
// shader channels and submesh (and the same tessellation state, for a range that depends
// on it) draws with what was found for the last one. The queue's nodes hold references on
// the blocks for as long as it lives, and a mesh copies a block that others reference
// before it changes it, so within one queue the blocks stay as they were looked at.
// Draws that take the device's default streams (which the device may replace) or that
// logged an error are looked up every time.
struct LastMeshDraw
{
    uint64_t queueSerial = 0; // 0: nothing kept
    const GfxDevice* device = nullptr;
    const SharedMeshData* meshData = nullptr;
    const SharedMeshData* additionalMeshData = nullptr;
    const SharedMeshRenderingData* renderingData = nullptr;
    const SharedMeshRenderingData* additionalRenderingData = nullptr;
    uint32_t shaderChannels = 0;
    int32_t subMeshIndex = 0;
    bool rangeUsesTessellation = false;
    bool tessellation = false;
    MeshDrawBuffers buffers;
    SubMeshDrawRange range;
};
thread_local LastMeshDraw t_LastMeshDraw;

int CountStreams(const SharedMeshRenderingData* data)
{
    int count = 0;
    while (data != nullptr && count < kMaxVertexStreams && data->m_Streams[count].buffer != nullptr)
        ++count;
    return count;
}

bool IsLastMeshDraw(const LastMeshDraw& last, const RenderNodeQueue& queue, const GfxDevice& device,
                    const MeshRenderNodeData& data, uint32_t shaderChannels, int32_t subMeshIndex)
{
    return last.queueSerial == queue.GetSerial() && last.meshData == data.meshData &&
           last.renderingData == data.renderingData && last.shaderChannels == shaderChannels &&
           last.subMeshIndex == subMeshIndex && last.additionalMeshData == data.additionalMeshData &&
           last.additionalRenderingData == data.additionalRenderingData && last.device == &device &&
           (!last.rangeUsesTessellation || last.tessellation == IsTessellationActive(device));
}

// Looks the draw up and keeps it as the thread's last one when it may be kept; false when
// the node draws nothing.
bool LookUpMeshDraw(LastMeshDraw& last, const RenderNodeQueue& queue, const GfxDevice& device,
                    const MeshRenderNodeData& data, uint32_t shaderChannels, int32_t subMeshIndex)
{
    last.queueSerial = 0;
    if (!data.GetDrawBuffersAndRange(shaderChannels, subMeshIndex, last.buffers, last.range))
        return false;
    const int meshStreams = CountStreams(data.renderingData) + CountStreams(data.additionalRenderingData);
    if (meshStreams != last.buffers.streamCount)
        return true;
    const dynamic_array<SubMesh>& subMeshes = data.meshData->m_SubMeshes;
    const int32_t topology =
        subMeshes[std::min(static_cast<size_t>(std::max(subMeshIndex, 0)), subMeshes.size() - 1)].topology;
    last.rangeUsesTessellation = topology == kMeshTopologyTriangleStrip || topology == kMeshTopologyQuads;
    last.tessellation = last.rangeUsesTessellation && IsTessellationActive(device);
    last.device = &device;
    last.meshData = data.meshData;
    last.additionalMeshData = data.additionalMeshData;
    last.renderingData = data.renderingData;
    last.additionalRenderingData = data.additionalRenderingData;
    last.shaderChannels = shaderChannels;
    last.subMeshIndex = subMeshIndex;
    last.queueSerial = queue.GetSerial();
    return true;
}

} // namespace

VORLA_DRAW_PATH void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state,
                                        int32_t subsetIndex)
{
    const RenderNode& node = queue.GetNodes()[nodeIndex];
    const MeshRenderNodeData* data = static_cast<const MeshRenderNodeData*>(node.rendererData);
    if (data == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const ChannelAssigns& channels = device.GetAppliedChannels();
    LastMeshDraw& last = t_LastMeshDraw;
    if (!IsLastMeshDraw(last, queue, device, *data, channels.channelMask, subsetIndex) &&
        !LookUpMeshDraw(last, queue, device, *data, channels.channelMask, subsetIndex))
        return;
    if (node.customProperties != nullptr)
        device.SetRendererProperties(state, *node.customProperties);
    const MeshDrawBuffers& buffers = last.buffers;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &last.range, 1,
                       buffers.vertexDeclaration, channels);
}

void ReleaseMeshRenderNode(RenderNode* nodes, uint32_t nodeIndex)
{
    MeshRenderNodeData* data = static_cast<MeshRenderNodeData*>(nodes[nodeIndex].rendererData);
    if (data != nullptr)
        data->Release();
    nodes[nodeIndex].rendererData = nullptr;
}

// ---------------------------------------------------------------------------------------
// MeshRenderer

MeshRenderer::MeshRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode, kRendererTypeMesh), m_CachedMesh(nullptr), m_CachedAdditionalMesh(nullptr), m_Mesh(0),
      m_AdditionalVertexStreams(0)
{
    m_MeshUser.owner = this;
    m_AdditionalMeshUser.owner = this;
}

MeshRenderer::~MeshRenderer()
{
    Mesh::RemoveObjectUser(m_MeshUser);
    Mesh::RemoveObjectUser(m_AdditionalMeshUser);
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, &OnMeshModified, kOnDidModifyMeshBounds.parameterClassID);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &OnMeshModified, kOnDidModifyMesh.parameterClassID);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &OnMeshDelete, kOnDidModifyMeshDelete.parameterClassID);
    RegisterRenderNodePrepare(kRendererTypeMesh, &MeshRenderer::PrepareRenderNode, &MeshRenderer::PrepareRenderNodesJob,
                              nullptr, nullptr);
}

template <class TransferFunction> void MeshRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::TransferFields(transfer);
    MeshReference streams{m_AdditionalVertexStreams};
    transfer.Transfer(streams, "m_AdditionalVertexStreams", 1);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(MeshRenderer)

void MeshRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    RefreshCachedMeshes();
}

void MeshRenderer::CleanupOnMainThread()
{
    Mesh::RemoveObjectUser(m_MeshUser);
    Mesh::RemoveObjectUser(m_AdditionalMeshUser);
    Renderer::CleanupOnMainThread();
}

void MeshRenderer::SetSharedMesh(int32_t meshID)
{
    m_Mesh = meshID;
    RefreshCachedMeshes();
}

void MeshRenderer::SetAdditionalVertexStreams(int32_t meshID)
{
    m_AdditionalVertexStreams = meshID;
    RefreshCachedMeshes();
}

void MeshRenderer::RefreshCachedMeshes()
{
    Mesh* mesh = ResolveMesh(m_Mesh);
    if (mesh != m_CachedMesh) {
        if (m_CachedMesh != nullptr)
            ClearSubsetIndices();
        m_CachedMesh = mesh;
        TransformChanged();
        Mesh::RemoveObjectUser(m_MeshUser);
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshUser);
    }
    Mesh* additional = ResolveMesh(m_AdditionalVertexStreams);
    if (additional != m_CachedAdditionalMesh) {
        m_CachedAdditionalMesh = additional;
        Mesh::RemoveObjectUser(m_AdditionalMeshUser);
        if (additional != nullptr)
            additional->AddObjectUser(m_AdditionalMeshUser);
    }
}

void MeshRenderer::OnMeshChanged()
{
    TransformChanged();
}

void MeshRenderer::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    m_CachedAdditionalMesh = nullptr;
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    if (GetSubsetIndices().empty() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& bounds = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr) {
        bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const dynamic_array<uint32_t>& subsets = GetSubsetIndices();
    const uint32_t subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (subsets.empty() || subMeshCount == 0) {
        bounds = m_CachedMesh->GetLocalAABB();
        return;
    }
    auto subMeshBounds = [&](int32_t slot) -> const AABB& {
        const uint32_t index = std::min(static_cast<uint32_t>(GetSubsetIndex(slot)), subMeshCount - 1);
        return m_CachedMesh->GetSubMesh(index).localAABB;
    };
    const int32_t materials = GetMaterialCount();
    if (materials == 1) {
        bounds = subMeshBounds(0);
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f low(inf, inf, inf);
    Vector3f high(-inf, -inf, -inf);
    for (int32_t i = 0; i < materials; ++i) {
        const AABB& box = subMeshBounds(i);
        const Vector3f boxLow = box.GetMin();
        const Vector3f boxHigh = box.GetMax();
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], boxLow[a]);
            high[a] = std::max(high[a], boxHigh[a]);
        }
    }
    if (materials <= 0)
        low = high = Vector3f(0, 0, 0);
    bounds = AABB((high + low) * 0.5f, (high - low) * 0.5f);
}

MeshRenderNodeData* MeshRenderer::FillMeshNode(RenderNode& node, PageBuffer& allocator,
                                               const MeshRenderNodeData* share) const
{
    node.nodeKind = kRenderNodeKindRenderer;
    node.meshSortID = m_CachedMesh->GetRenderID();
    node.staticBatchIndex = static_cast<uint32_t>(GetStaticBatchMeshID());
    node.typeValue = 0.0f;
    node.drawOrder = 0;
    void* memory = AllocateFromPageBuffer(allocator, sizeof(MeshRenderNodeData));
    MeshRenderNodeData* data = memory != nullptr ? new (memory) MeshRenderNodeData() : nullptr;
    if (data != nullptr &&
        (share == nullptr || !data->InitBorrowed(*share, *m_CachedMesh, m_CachedAdditionalMesh, GetInstanceID())))
        data->Init(*m_CachedMesh, m_CachedAdditionalMesh, GetInstanceID());
    node.rendererData = data;
    node.typeFlags = kMeshNodeBatchable | (node.staticBatchIndex == 0 ? kMeshNodeNotStaticBatched : 0);
    node.drawCallback = &DrawMeshRenderNode;
    node.drawMotionVectorsCallback = nullptr;
    node.drawBatchedCallback = &DrawMeshRenderNodeBatch;
    node.cleanupCallback = &ReleaseMeshRenderNode;
    return data;
}

uint32_t MeshRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    if (m_CachedMesh == nullptr)
        return kNoNode;
    m_CachedMesh->UploadIfDirty();
    if (m_CachedAdditionalMesh != nullptr)
        m_CachedAdditionalMesh->UploadIfDirty();
    const uint32_t index = FillRenderNode(nodes, entry);
    FillMeshNode(nodes[index], *entry.allocator);
    return index;
}

uint32_t MeshRenderer::PrepareRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    // Renderer type 1 also covers renderers of other classes: those fill their own node.
    MeshRenderer* mesh = AsMeshRenderer(entry.renderer);
    if (mesh == nullptr)
        return entry.renderer->AddAsRenderNode(nodes, entry);
    MeshRenderer& renderer = *mesh;
    if (renderer.m_CachedMesh == nullptr)
        return kNoNode;
    renderer.m_CachedMesh->UploadIfDirty();
    if (renderer.m_CachedAdditionalMesh != nullptr)
        renderer.m_CachedAdditionalMesh->UploadIfDirty();
    if (renderer.m_TransformDirty || renderer.m_BoundsDirty) {
        renderer.UpdateTransformInfo();
        renderer.m_TransformDirty = false;
        renderer.m_BoundsDirty = false;
    }
    RenderNode& node = nodes[entry.nodeIndex];
    node.lightProbeProxyVolumeIndex = -1;
    node.reflectionProbeIndex0 = -1;
    node.reflectionProbeIndex1 = -1;
    renderer.FillRenderNodeCommon(node, entry.lodFade);
    renderer.FillProbeData(node, MakeLightProbeContext());
    renderer.FlattenMaterials(*entry.allocator, node);
    // The node before belongs to the same queue: its mesh blocks may be shared.
    const RenderNode* previous = entry.nodeIndex > 0 ? &nodes[entry.nodeIndex - 1] : nullptr;
    const MeshRenderNodeData* share = previous != nullptr && previous->cleanupCallback == &ReleaseMeshRenderNode
                                          ? static_cast<const MeshRenderNodeData*>(previous->rendererData)
                                          : nullptr;
    renderer.FillMeshNode(node, *entry.allocator, share);
    return entry.nodeIndex;
}

int32_t MeshRenderer::PrepareRenderNodesJob(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end)
{
    const RenderNodeVisibleList& visible = job.cullResults->lists[list];
    // Renderers of one mesh share its blocks: the first node of the run takes the
    // references, the others borrow them (one count change per run instead of per node).
    const MeshRenderNodeData* last = nullptr;
    // The renderers lie anywhere and the fill reads most of each: the whole object of the
    // renderer a few entries ahead is fetched (where a mesh renderer's object starts, seen
    // from its renderer part, is taken from the first one met).
    const size_t kPrefetchAhead = 4;
    ptrdiff_t rendererPart = -1;
    int32_t entry = first;
    for (; entry < end; ++entry) {
        if (rendererPart >= 0 && entry + int32_t(kPrefetchAhead) < end) {
            const SceneNode& ahead = visible.nodes[visible.indices[entry + int32_t(kPrefetchAhead)]];
            if (!ahead.pendingRemoval && ahead.renderer != nullptr) {
                const char* object = reinterpret_cast<const char*>(ahead.renderer) - rendererPart;
                for (size_t offset = 0; offset < sizeof(MeshRenderer); offset += 64)
                    __builtin_prefetch(object + offset);
                __builtin_prefetch(object + sizeof(MeshRenderer) - 1);
            }
        }
        const SceneNode& sceneNode = visible.nodes[visible.indices[entry]];
        // A renderer destroyed since culling may be freed: its node is passed over unread.
        if (sceneNode.pendingRemoval || sceneNode.renderer == nullptr)
            continue;
        if (sceneNode.renderer->GetRendererType() != kRendererTypeMesh)
            break;
        MeshRenderer* meshRenderer = AsMeshRenderer(sceneNode.renderer);
        if (meshRenderer == nullptr) {
            job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
            continue;
        }
        MeshRenderer& renderer = *meshRenderer;
        if (rendererPart < 0)
            rendererPart = reinterpret_cast<const char*>(static_cast<BaseRenderer*>(meshRenderer)) -
                           reinterpret_cast<const char*>(meshRenderer);
        if ((job.options & kPrepareShadowCastersOnly) != 0 && renderer.GetCastShadows() == 0)
            continue;
        Mesh* mesh = renderer.m_CachedMesh;
        if (mesh == nullptr)
            continue;
        const uint8_t kGpuDirty = Mesh::kVerticesDirty | Mesh::kIndicesDirty;
        Mesh* additional = renderer.m_CachedAdditionalMesh;
        if ((mesh->GetStateFlags() & kGpuDirty) != 0 ||
            (additional != nullptr && (additional->GetStateFlags() & kGpuDirty) != 0) || renderer.m_TransformDirty ||
            renderer.m_BoundsDirty) {
            job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
            continue;
        }
        RenderNode& node = job.nodes[job.nodeWrite];
        node.lightProbeProxyVolumeIndex = -1;
        node.reflectionProbeIndex0 = -1;
        node.reflectionProbeIndex1 = -1;
        renderer.FillRenderNodeCommon(node, visible.lodFades != nullptr ? visible.lodFades[entry] : 0.0f,
                                      sceneNode.layer);
        if ((job.options & kPrepareProbeData) != 0)
            renderer.FillProbeData(node, *job.lightProbeContext);
        if (!renderer.FlattenMaterialsThreaded(job.allocator, node)) {
            if (node.customProperties != nullptr)
                node.customProperties->Release();
            node.customProperties = nullptr;
            job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
            continue;
        }
        last = renderer.FillMeshNode(node, job.allocator, last);
        ++job.nodeWrite;
    }
    return entry > first ? entry - first : 1;
}
