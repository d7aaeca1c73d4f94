#include "Runtime/particles/rendering/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/geometry/TriangleStrip.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/rendering/ParticleMeshGeometry.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer)
VORLA_REGISTER_ENGINE_CLASS(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr,
                            &ParticleSystemRenderer::CleanupClass);

namespace {

const uint32_t kNoNode = 0xFFFFFFFFu;
const uint32_t kPivotMetaFlag = 0x200000;
const size_t kStackListBytes = 2000;

StaticVertexFormat s_BillboardFormat(kParticleBillboardChannels);

struct StoredMeshReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return "PPtr<Mesh>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

Mesh* ResolveMesh(int32_t id)
{
    Object* object = id != 0 ? PPtrToObject(id) : nullptr;
    return object != nullptr && IsDerivedFrom(object, Mesh::kClassID) ? static_cast<Mesh*>(object) : nullptr;
}

ParticleSystem* SystemOf(const Renderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObjectPtr();
    Component* found = gameObject != nullptr ? gameObject->FindComponentOfType(ParticleSystem::kClassID) : nullptr;
    return static_cast<ParticleSystem*>(found);
}

void OnDidModifyMeshDeleteMessage(Object* receiver, int, MessagePayload* payload)
{
    Object* mesh = payload != nullptr ? static_cast<Object*>(payload->pointerValue) : nullptr;
    if (mesh != nullptr && IsDerivedFrom(mesh, Mesh::kClassID))
        static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(static_cast<Mesh*>(mesh));
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

// A list of count entries on the stack while small, else in temporary memory.
template <class T, size_t StackCount> class ScratchList
{
public:
    explicit ScratchList(size_t count)
        : m_Data(count * sizeof(T) < kStackListBytes
                     ? m_Stack
                     : static_cast<T*>(VORLA_MALLOC(kMemLabelTempAlloc, (count > 0 ? count : 1) * sizeof(T)))),
          m_Size(0)
    {
    }
    ~ScratchList()
    {
        if (m_Data != m_Stack)
            VORLA_FREE(kMemLabelTempAlloc, m_Data);
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    void push_back(const T& value) { m_Data[m_Size++] = value; }
    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    size_t size() const { return m_Size; }

private:
    T m_Stack[StackCount];
    T* m_Data;
    size_t m_Size;
};

GeometryJobInstruction MakeRecord(GeometryJobFence fence, ParticleGeometryJobData* job, uint32_t stride,
                                  uint32_t vertexCount, uint32_t indexCount)
{
    GeometryJobInstruction record;
    record.fence = fence;
    record.output = job;
    record.vertexStride = stride;
    record.vertexCount = vertexCount;
    record.indexCount = indexCount;
    return record;
}

ParticleGeometryJobData* NewJobData()
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, sizeof(ParticleGeometryJobData), 16);
    return new (memory) ParticleGeometryJobData();
}

// Schedules the records into one chunk and hands its handle to every renderer of them; the
// device waits for the jobs (or its render thread does) when the fence is put.
void ScheduleRecords(GfxDevice& device, GeometryJobInstruction* records, DynamicVBOChunkHandle** targets, int count,
                     GfxPrimitiveType topology, GeometryJobFence fence)
{
    if (count > 0) {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&ParticleSystemGeometryJob, records, count, topology, &chunk);
        for (int i = 0; i < count; ++i)
            if (targets[i] != nullptr)
                *targets[i] = chunk;
    }
    device.PutGeometryJobFence(fence);
}

} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode, kRendererTypeParticleSystem), m_VertexByteOffset(0), m_IndexByteOffset(0),
      m_ParticleCount(0), m_KeyCullingMask(0), m_MeshTriangles{dynamic_array<uint16_t>(kMemLabelDynamicArray),
                                                               dynamic_array<uint16_t>(kMemLabelDynamicArray),
                                                               dynamic_array<uint16_t>(kMemLabelDynamicArray),
                                                               dynamic_array<uint16_t>(kMemLabelDynamicArray)},
      m_MeshIDs{0, 0, 0, 0}, m_WorldBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
    for (MeshUserNode& node : m_MeshUserNodes)
        node.owner = this;
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    UnlinkMeshNodes();
}

void ParticleSystemRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &OnDidModifyMeshDeleteMessage,
                           kOnDidModifyMeshDelete.parameterClassID);
}

void ParticleSystemRenderer::CleanupClass() {}

template <class TransferFunction> void ParticleSystemRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::TransferFields(transfer);
    transfer.Transfer(m_Settings.m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Settings.m_SortMode, "m_SortMode");
    transfer.Transfer(m_Settings.m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_Settings.m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Settings.m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Settings.m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_Settings.m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_Settings.m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Settings.m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_Settings.m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Settings.m_Pivot, "m_Pivot", kPivotMetaFlag);
    const char* const names[kParticleMaxMeshes] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    for (int i = 0; i < kParticleMaxMeshes; ++i) {
        StoredMeshReference mesh{m_MeshIDs[i]};
        transfer.Transfer(mesh, names[i]);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(ParticleSystemRenderer)

void ParticleSystemRenderer::CleanupOnMainThread()
{
    UnlinkMeshNodes();
    Renderer::CleanupOnMainThread();
}

void ParticleSystemRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    RebuildMeshCache();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    s.m_MinParticleSize = std::max(s.m_MinParticleSize, 0.0f);
    s.m_MaxParticleSize = std::max(s.m_MinParticleSize, s.m_MaxParticleSize);
    s.m_NormalDirection = std::clamp(s.m_NormalDirection, 0.0f, 1.0f);
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    UnlinkMeshNodes();
    m_Settings = ParticleRendererSettings();
    for (int32_t& id : m_MeshIDs)
        id = 0;
    m_WorldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty && m_GameObject != nullptr && m_GameObject->GetTransform() != nullptr) {
        m_TransformInfo.worldMatrix = GetTransformToUse().GetLocalToWorldMatrix();
        m_TransformInfo.transformType = ComputeTransformType(m_TransformInfo.worldMatrix, 1e-5f);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    m_TransformInfo.worldAABB = m_WorldBounds;
}

AABB ParticleSystemRenderer::ComputeLocalAABB() const
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return m_WorldBounds;
    AABB local;
    TransformAABB(m_WorldBounds, transform->GetWorldToLocalMatrix(), local);
    return local;
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = ComputeLocalAABB();
}

void ParticleSystemRenderer::UpdateRenderer()
{
    const bool hasSystem = SystemOf(*this) != nullptr;
    SetVisible(hasSystem);
    if (hasSystem)
        TransformChanged();
    Renderer::UpdateRenderer();
}

void ParticleSystemRenderer::SetWorldBounds(const AABB& bounds)
{
    m_WorldBounds = bounds;
    BoundsChanged();
}

void ParticleSystemRenderer::UnlinkMeshNodes()
{
    for (MeshUserNode& node : m_MeshUserNodes)
        if (node.IsLinked())
            Mesh::RemoveObjectUser(node);
}

void ParticleSystemRenderer::RebuildMeshCache()
{
    // Every node is let go first; then each distinct cached mesh links the node of the first
    // slot it is cached in. A node kept from the last rebuild could be moved to another mesh
    // by a later slot, leaving a cached mesh that no longer reaches this renderer when it is
    // destroyed.
    UnlinkMeshNodes();
    m_Settings.maxMeshExtent = 0.0f;
    int packed = 0;
    for (int j = 0; j < kParticleMaxMeshes; ++j) {
        m_Settings.cachedMeshes[j] = nullptr;
        Mesh* mesh = ResolveMesh(m_MeshIDs[j]);
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1) {
            m_MeshTriangles[j].clear();
            continue;
        }
        const int i = packed++;
        m_Settings.cachedMeshes[i] = mesh;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        dynamic_array<uint16_t>& triangles = m_MeshTriangles[i];
        triangles.clear();
        const uint16_t* strip = mesh->GetSubMeshIndices(0);
        if (subMesh.topology == kPrimitiveTriangleStrip && strip != nullptr) {
            const size_t stored = (mesh->GetSharedData().m_IndexBuffer.size() - subMesh.firstByte) / 2;
            const size_t count = std::min<size_t>(subMesh.indexCount, stored);
            triangles.resize_uninitialized(3 * CountTrianglesInStrip(strip, count));
            StripToTriangleList(strip, count, triangles.data());
        }
        Mesh* const* cached = m_Settings.cachedMeshes;
        if (std::find(cached, cached + i, mesh) == cached + i)
            mesh->AddObjectUser(m_MeshUserNodes[i]);
        m_Settings.maxMeshExtent = std::max(m_Settings.maxMeshExtent, Magnitude(mesh->GetLocalAABB().m_Extent));
    }
}

void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    for (Mesh*& cached : m_Settings.cachedMeshes)
        if (cached == mesh)
            cached = nullptr;
    for (MeshUserNode& node : m_MeshUserNodes)
        if (node.mesh == mesh)
            Mesh::RemoveObjectUser(node);
}

uint32_t ParticleSystemRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    const uint32_t index = FillRenderNode(nodes, entry);
    if (index == kNoNode)
        return kNoNode;
    RenderNode& node = nodes[index];
    void* memory = AllocateFromPageBuffer(*entry.allocator, sizeof(ParticleRenderNodeData));
    ParticleRenderNodeData* data = memory != nullptr ? new (memory) ParticleRenderNodeData() : nullptr;
    if (data != nullptr) {
        Camera* camera = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCamera() : nullptr;
        data->cameraToWorld = camera != nullptr ? camera->GetCameraToWorldMatrix() : Matrix4x4f();
        data->chunk = m_Chunk;
        data->vertexByteOffset = m_VertexByteOffset;
        data->indexByteOffset = m_IndexByteOffset;
        data->particleCount = m_ParticleCount;
        data->drawMatrix = m_DrawMatrix;
        data->meshLayout = m_MeshLayout;
        data->keyViewMatrix = m_KeyViewMatrix;
        data->keyWorldToClip = m_KeyWorldToClip;
        data->keyCullingMask = m_KeyCullingMask;
        data->renderMode = m_Settings.m_RenderMode;
    }
    node.rendererData = data;
    node.typeValue = m_Settings.m_SortingFudge;
    node.drawCallback = &ParticleSystemRenderer::DrawNode;
    node.drawBatchedCallback = &ParticleSystemRenderer::DrawNodes;
    node.typeFlags = kRenderNodeTypeBatchable;
    return index;
}

void ParticleSystemRenderer::ScheduleGeometryJobs(BaseRenderer* const* renderers, int32_t count, Camera* camera,
                                                  const Matrix4x4f& worldToCamera)
{
    ParticleSystem::SyncJobs(false);
    if (count <= 0 || camera == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const size_t n = static_cast<size_t>(count);
    ScratchList<GeometryJobInstruction, kStackListBytes / sizeof(GeometryJobInstruction) + 1> billboards(n + 1);
    ScratchList<GeometryJobInstruction, kStackListBytes / sizeof(GeometryJobInstruction) + 1> meshes(n);
    ScratchList<DynamicVBOChunkHandle*, kStackListBytes / sizeof(void*) + 1> billboardTargets(n + 1);
    ScratchList<DynamicVBOChunkHandle*, kStackListBytes / sizeof(void*) + 1> meshTargets(n);

    const GeometryJobFence billboardFence = device.AllocateGeometryJobFence();
    const GeometryJobFence meshFence = device.AllocateGeometryJobFence();
    const Matrix4x4f worldToClip = camera->GetWorldToClipMatrix();
    const int32_t cullingMask = static_cast<int32_t>(camera->GetCullingMask());
    const float farWidth = camera->GetFarPlaneWorldWidth();
    const bool orthographic = camera->GetOrthographic();
    const float farPlane = camera->GetFar();
    const Vector3f cameraVelocity = camera->GetVelocity();

    uint64_t billboardBytes = 0, meshBytes = 0;
    uint32_t meshIndexBytes = 0;
    uint32_t largest = 0;
    for (int32_t r = 0; r < count; ++r) {
        ParticleSystemRenderer* renderer = dynamic_cast<ParticleSystemRenderer*>(renderers[r]);
        if (renderer == nullptr)
            continue;
        if (DynamicVBO::IsHandleValid(*vbo, renderer->m_Chunk) && renderer->m_KeyCullingMask == cullingMask &&
            SameMatrix(renderer->m_KeyViewMatrix, worldToCamera) && SameMatrix(renderer->m_KeyWorldToClip, worldToClip))
            continue;
        ParticleSystem* system = SystemOf(*renderer);
        const uint64_t particles = system != nullptr ? system->GetParticles().GetParticleCount() : 0;
        renderer->m_ParticleCount = static_cast<uint32_t>(particles);
        renderer->m_KeyViewMatrix = worldToCamera;
        renderer->m_KeyWorldToClip = worldToClip;
        renderer->m_KeyCullingMask = cullingMask;
        const ParticleRendererSettings& settings = renderer->m_Settings;
        const bool meshMode = settings.m_RenderMode == kParticleMeshInstances;
        if (meshMode) {
            renderer->m_MeshLayout = MeshParticleLayout();
            const Mesh* first = settings.cachedMeshes[0];
            if (first == nullptr || first->GetVertexCount() == 0) {
                renderer->m_ParticleCount = 0;
                continue;
            }
        }
        if (particles == 0 || settings.m_RenderMode > kParticleMeshInstances) {
            renderer->m_ParticleCount = 0;
            continue;
        }
        ParticleGeometryJobData* job = NewJobData();
        ParticleArrays& arrays = system->GetParticles();
        const bool sheet = system->GetUVModule().enabled;
        job->particleCount = particles;
        job->arrays.Allocate(particles, arrays.size3D, sheet);
        job->particles = system->RetainParticles();
        job->modules[0] = &system->GetColorModule();
        job->modules[1] = &system->GetColorBySpeedModule();
        job->modules[2] = &system->GetInitialModule();
        job->modules[3] = &system->GetRotationModule();
        job->modules[4] = &system->GetRotationBySpeedModule();
        job->modules[5] = &system->GetSizeModule();
        job->modules[6] = &system->GetSizeBySpeedModule();
        job->modules[7] = &system->GetUVModule();
        job->settings.localSpace = system->GetSettings().moveWithTransform;
        MakeParticleSnapshot(job->settings, *system, settings, worldToCamera, orthographic, farWidth, farPlane,
                             cameraVelocity);
        job->renderer = settings;

        renderer->m_DrawMatrix = job->settings.localToWorld;
        if (meshMode) {
            MeshParticleLayout& layout = job->meshLayout;
            BuildMeshParticleLayout(layout, settings, renderer->m_MeshTriangles, arrays);
            const uint32_t stride = layout.vertexStride;
            const uint32_t vertices = static_cast<uint32_t>(layout.chunkEndVertex[layout.chunkCount - 1]);
            const uint32_t indices = static_cast<uint32_t>(layout.chunkEndIndex[layout.chunkCount - 1]);
            meshBytes = (meshBytes + stride - 1) / stride * stride;
            renderer->m_VertexByteOffset = static_cast<uint32_t>(meshBytes);
            renderer->m_IndexByteOffset = meshIndexBytes;
            meshes.push_back(MakeRecord(meshFence, job, stride, vertices, indices));
            meshTargets.push_back(&renderer->m_Chunk);
            meshBytes += static_cast<uint64_t>(vertices) * stride;
            meshIndexBytes += 2 * indices;
            // The renderer keeps the counts; the meshes' data belongs to the job.
            renderer->m_MeshLayout = layout;
            for (MeshParticleSource& source : renderer->m_MeshLayout.meshes)
                source = MeshParticleSource();
            continue;
        }
        renderer->m_VertexByteOffset = static_cast<uint32_t>(billboardBytes);
        renderer->m_IndexByteOffset = 0;
        billboards.push_back(
            MakeRecord(billboardFence, job, kParticleBillboardStride, static_cast<uint32_t>(4 * particles), 0));
        billboardTargets.push_back(&renderer->m_Chunk);
        billboardBytes += 4 * kParticleBillboardStride * particles;
        largest = std::max(largest, static_cast<uint32_t>(particles));
    }

    const bool nativeQuads = GetGraphicsCapabilities().hasQuads;
    if (largest > 0 && !nativeQuads) {
        billboards.push_back(
            MakeRecord(billboardFence, NewJobData(), 1, 0, 6 * std::min(largest, kParticleMaxQuadsPerRun)));
        billboardTargets.push_back(nullptr);
    }
    ScheduleRecords(device, meshes.data(), meshTargets.data(), static_cast<int>(meshes.size()), kPrimitiveTriangles,
                    meshFence);
    ScheduleRecords(device, billboards.data(), billboardTargets.data(), static_cast<int>(billboards.size()),
                    nativeQuads ? kPrimitiveQuads : kPrimitiveTriangles, billboardFence);
    if (meshes.size() + billboards.size() > 0)
        ParticleSystem::SetGeometryFence(device.InsertCPUFence());
}

void ParticleSystemRenderer::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state,
                                      int32_t subsetIndex)
{
    const RenderNodeBatchEntry entry{nodeIndex, subsetIndex};
    RenderNodeBatchDescriptor batch;
    batch.entries = &entry;
    batch.count = 1;
    batch.mergeGeometry = false;
    batch.reserved = 0;
    DrawNodes(queue, batch, state);
}

void ParticleSystemRenderer::DrawNodes(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch,
                                       const ShaderPassState&)
{
    if (batch.count <= 0 || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const RenderNode* nodes = queue.GetNodes();
    const ChannelAssigns channels = device.GetAppliedChannels();
    // Mesh nodes first: one draw per chunk of their layout, with their own world matrix.
    for (int32_t i = 0; i < batch.count; ++i) {
        const ParticleRenderNodeData* data =
            static_cast<const ParticleRenderNodeData*>(nodes[batch.entries[i].nodeIndex].rendererData);
        if (data == nullptr || data->renderMode != kParticleMeshInstances || data->particleCount == 0 ||
            !DynamicVBO::IsHandleValid(*vbo, data->chunk))
            continue;
        const MeshParticleLayout& layout = data->meshLayout;
        device.SetWorldMatrixAndType(data->drawMatrix, 0);
        for (int k = 0; k < layout.chunkCount; ++k) {
            const int32_t vertexStart = k > 0 ? layout.chunkEndVertex[k - 1] : 0;
            const int32_t indexStart = k > 0 ? layout.chunkEndIndex[k - 1] : 0;
            DynamicVBOChunkRange range;
            range.stride = layout.vertexStride;
            range.vertexByteOffset = data->vertexByteOffset + static_cast<uint32_t>(vertexStart) * layout.vertexStride;
            range.vertexCount = static_cast<uint32_t>(layout.chunkEndVertex[k] - vertexStart);
            range.firstIndexByte = data->indexByteOffset + 2 * static_cast<uint32_t>(indexStart);
            range.indexCount = static_cast<uint32_t>(layout.chunkEndIndex[k] - indexStart);
            if (range.vertexCount != 0 && range.indexCount != 0)
                vbo->DrawChunk(data->chunk, channels, layout.channelMask, layout.vertexDeclaration, &range, 1);
        }
    }

    device.SetWorldMatrix(Matrix4x4f());
    VertexFormat* format = s_BillboardFormat.Get();
    if (format == nullptr)
        return;
    VertexDeclaration* declaration = format->GetVertexDeclaration(channels.channelMask);

    // Billboard ranges grouped by chunk: renderers that kept an earlier camera's geometry sit
    // in another chunk than those regenerated for this one.
    dynamic_array<DynamicVBOChunkRange> ranges(kMemLabelTempAlloc);
    dynamic_array<const ParticleRenderNodeData*> pending(kMemLabelTempAlloc);
    for (int32_t i = 0; i < batch.count; ++i) {
        const ParticleRenderNodeData* data =
            static_cast<const ParticleRenderNodeData*>(nodes[batch.entries[i].nodeIndex].rendererData);
        if (data == nullptr || data->renderMode >= kParticleMeshInstances || data->particleCount == 0 ||
            !DynamicVBO::IsHandleValid(*vbo, data->chunk))
            continue;
        pending.push_back(data);
    }
    while (!pending.empty()) {
        const DynamicVBOChunkHandle chunk = pending[0]->chunk;
        ranges.clear();
        size_t kept = 0;
        for (size_t i = 0; i < pending.size(); ++i) {
            const ParticleRenderNodeData* data = pending[i];
            if (data->chunk.id != chunk.id || data->chunk.frame != chunk.frame ||
                data->chunk.vertexData != chunk.vertexData) {
                pending[kept++] = data;
                continue;
            }
            for (uint32_t first = 0; first < data->particleCount; first += kParticleMaxQuadsPerRun) {
                const uint32_t run = std::min(kParticleMaxQuadsPerRun, data->particleCount - first);
                DynamicVBOChunkRange range;
                range.stride = kParticleBillboardStride;
                range.vertexByteOffset = data->vertexByteOffset + 4 * kParticleBillboardStride * first;
                range.vertexCount = 4 * run;
                range.firstIndexByte = 0;
                range.indexCount = 6 * run;
                ranges.push_back(range);
            }
        }
        pending.resize_uninitialized(kept);
        if (!ranges.empty())
            vbo->DrawChunk(chunk, channels, kParticleBillboardChannels, declaration, ranges.data(),
                           static_cast<int>(ranges.size()));
    }
}
