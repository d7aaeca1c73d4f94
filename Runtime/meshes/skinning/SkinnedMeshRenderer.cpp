#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/renderers/IntermediateRenderer.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PhysicsInterface.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/skinning/SkinMesh.h"
#include "Runtime/meshes/skinning/SkinningKernels.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/Cloth.h"
#include "Runtime/settings/PlayerSettings.h"

namespace {

const int32_t kAnimatorClassID = 95;
// The Animator's events: its bindings cleared (3), the object going (2).
const int kAnimatorClearedBindingsEvent = 3;

dynamic_array<SkinnedMeshRenderer*>& SkinnedList()
{
    static dynamic_array<SkinnedMeshRenderer*>* list =
        new dynamic_array<SkinnedMeshRenderer*>(kMemLabelDynamicGeometry);
    return *list;
}

Transform* ResolveTransform(int32_t id)
{
    Object* object = PPtrToObject(id);
    return object != nullptr && IsDerivedFrom(object, Transform::kClassID) ? static_cast<Transform*>(object) : nullptr;
}

Mesh* ResolveMesh(int32_t id)
{
    Object* object = PPtrToObject(id);
    return object != nullptr && IsDerivedFrom(object, Mesh::kClassID) ? static_cast<Mesh*>(object) : nullptr;
}

int QualityBonesPerVertex(int quality)
{
    if (quality == 0) {
        QualitySettings* settings = GetQualitySettingsPtr();
        quality = settings != nullptr ? settings->GetCurrent().blendWeights : 4;
    }
    return quality <= 1 ? 1 : quality == 2 ? 2 : 4;
}

// Dynamic buffers for job-written skins: every device kind but the GLES and GL ones, which
// need the capability flag.
int CPUSkinBufferMode(const GfxDevice& device)
{
    const int kind = device.GetRenderer();
    if (kind == 0)
        return 2;
    if (kind == kGfxRendererOpenGLES20 || kind == kGfxRendererOpenGLES3x || kind == kGfxRendererOpenGLCore)
        return GetGraphicsCapabilities().hasDynamicSkinnedBuffers ? 2 : 1;
    return 1;
}

// A float channel of stream 0 with at least the given components, and its offset.
bool StreamZeroChannel(const VertexData& vertices, int channel, int dimension, int& offset)
{
    if (!vertices.HasChannel(channel))
        return false;
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (info.stream != 0 || info.format != kChannelFormatFloat32 || info.dimension < dimension)
        return false;
    offset = info.offset;
    return true;
}

// The animator that drives a renderer's skeleton: on its GameObject or the nearest parent.
Object* FindAnimator(const GameObject& gameObject)
{
    if (FindTypeInfoByClassID(kAnimatorClassID) == nullptr)
        return nullptr;
    for (Transform* t = gameObject.GetTransform(); t != nullptr; t = t->GetParent()) {
        const GameObject& owner = t->GetGameObject();
        for (size_t i = 0; i < owner.GetComponentCount(); ++i) {
            Component* component = owner.GetComponentAtIndex(i);
            if (component != nullptr && IsDerivedFrom(component, kAnimatorClassID))
                return component;
        }
    }
    return nullptr;
}

// The CRC-32 of the path of names from below `top` down to `bottom` ("Body/Skin"); 0
// when `bottom` is not below `top`.
uint32_t TransformPathHash(const Transform& top, const Transform& bottom)
{
    dynamic_array<const Transform*> chain(kMemLabelTempAlloc);
    for (const Transform* t = &bottom; t != &top; t = t->GetParent()) {
        if (t == nullptr)
            return 0;
        chain.push_back(t);
    }
    uint32_t crc = CRC32Begin();
    for (size_t i = chain.size(); i-- > 0;) {
        const char* name = chain[i]->GetGameObject().GetName();
        if (i + 1 != chain.size())
            crc = CRC32Update(crc, "/", 1);
        crc = CRC32Update(crc, name, std::strlen(name));
    }
    return CRC32Finish(crc);
}

void OnMeshDelete(Object* receiver, int, MessagePayload*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}

// The buffer for this renderer alone: the same one when nobody else holds it, else a new
// buffer of the same kind (the old reference is released).
SharedGfxBuffer* UnshareSkinBuffer(SharedGfxBuffer* buffer)
{
    if (buffer == nullptr || buffer->GetRefCount() == 1)
        return buffer;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* old = buffer->GetBuffer();
    GfxBuffer* fresh = old != nullptr && old->GetKind() == kGfxBufferKindIndex
                           ? static_cast<GfxBuffer*>(device.CreateIndexBuffer())
                           : static_cast<GfxBuffer*>(device.CreateVertexBuffer());
    SharedGfxBuffer* result = new SharedGfxBuffer(fresh);
    buffer->Release();
    return result;
}

} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode), m_Bones(kMemLabelGeometry), m_BlendShapeWeights(kMemLabelGeometry),
      m_SkeletonIndices(kMemLabelGeometry), m_CPUVertices(kMemLabelGeometry)
{
    m_MeshUser.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    SetInSkinnedList(false);
    ReleaseDeviceData();
    ClearAnimatorBinding();
    Mesh::RemoveObjectUser(m_MeshUser);
}

void SkinnedMeshRenderer::CleanupOnMainThread()
{
    SetInSkinnedList(false);
    ReleaseDeviceData();
    ClearAnimatorBinding();
    Mesh::RemoveObjectUser(m_MeshUser);
    Renderer::CleanupOnMainThread();
}

void SkinnedMeshRenderer::RegisterMeshMessageHandlers(int32_t classID)
{
    RegisterMessageHandler(classID, kOnDidModifyMeshDelete, &OnMeshDelete, kOnDidModifyMeshDelete.parameterClassID);
}

void SkinnedMeshRenderer::SetInSkinnedList(bool inList)
{
    dynamic_array<SkinnedMeshRenderer*>& list = SkinnedList();
    if (inList == IsInSkinnedList())
        return;
    if (inList) {
        m_ListIndex = static_cast<int32_t>(list.size());
        list.push_back(this);
        if (m_PoseBuffer == nullptr && IsGfxDevicePresent())
            m_PoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
        return;
    }
    SkinnedMeshRenderer* last = list.back();
    list[static_cast<size_t>(m_ListIndex)] = last;
    last->m_ListIndex = m_ListIndex;
    list.pop_back();
    m_ListIndex = -1;
    ReleaseDeviceData();
}

size_t SkinnedMeshRenderer::GetSkinnedListSize()
{
    return SkinnedList().size();
}

void SkinnedMeshRenderer::ReleaseDeviceData()
{
    if (!m_SkinMatrixFence.IsEmpty())
        WaitForJobGroup(m_SkinMatrixFence);
    FinishOutputWrite();
    // The destructor runs on the deletion thread after the main thread's clean-up has
    // released everything: with nothing left it reads no device state.
    if (m_PoseBuffer != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteGPUSkinPoseBuffer(m_PoseBuffer);
    m_PoseBuffer = nullptr;
    if (m_OutputBuffer != nullptr)
        m_OutputBuffer->Release();
    m_OutputBuffer = nullptr;
}

void SkinnedMeshRenderer::FinishOutputWrite()
{
    if (m_OutputFence != 0 && IsGfxDevicePresent())
        GetGfxDevice().PutGeometryJobFence(m_OutputFence);
    m_OutputFence = 0;
}

void SkinnedMeshRenderer::SetMesh(int32_t meshID)
{
    m_Mesh = meshID;
    RefreshCachedMesh();
}

void SkinnedMeshRenderer::RefreshCachedMesh()
{
    Mesh* mesh = ResolveMesh(m_Mesh);
    if (mesh != GetMesh()) {
        Mesh::RemoveObjectUser(m_MeshUser);
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshUser);
        ClearAnimatorBinding();
    } else if (mesh == nullptr && m_Animator != nullptr) {
        // The mesh went without telling (no handler for this class): its mapping goes too.
        ClearAnimatorBinding();
    }
}

void SkinnedMeshRenderer::OnMeshDeleted()
{
    // A skin-matrix job may still read the mapping made from the mesh.
    if (!m_SkinMatrixFence.IsEmpty())
        WaitForJobGroup(m_SkinMatrixFence);
    ClearAnimatorBinding();
    Mesh::RemoveObjectUser(m_MeshUser);
}

void SkinnedMeshRenderer::SetBones(const int32_t* transformIDs, size_t count)
{
    m_Bones.AssignRange(transformIDs, transformIDs + count);
}

Transform& SkinnedMeshRenderer::GetRootBoneTransform() const
{
    if (Transform* root = ResolveTransform(m_RootBone))
        return *root;
    return *GetGameObject().GetTransform();
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int channel, float weight)
{
    if (channel < 0)
        return;
    if (static_cast<size_t>(channel) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(static_cast<size_t>(channel) + 1);
    m_BlendShapeWeights[static_cast<size_t>(channel)] = weight;
    m_BlendShapeCount = static_cast<uint32_t>(m_BlendShapeWeights.size());
}

GfxBuffer* SkinnedMeshRenderer::GetOutputBuffer() const
{
    return m_OutputBuffer != nullptr ? m_OutputBuffer->GetBuffer() : nullptr;
}

bool SkinnedMeshRenderer::ShouldUseGPUSkinning() const
{
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    return m_Cloth == nullptr && m_PoseBuffer != nullptr && settings != nullptr && settings->m_GPUSkinning &&
           GetGraphicsCapabilities().hasGPUSkinning;
}

bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int count) const
{
    if (m_Bones.empty()) {
        // The skeleton's pose, run here and now after the Animator's jobs; only a mapped
        // Animator has one.
        IAnimation* animation = GetAnimationInterface();
        if (GetMesh() == nullptr || m_Animator == nullptr || animation == nullptr ||
            animation->GetSkeletonPoseJobFunction() == nullptr || count < 1 ||
            m_SkeletonIndices.size() < static_cast<size_t>(count))
            return false;
        JobGroupHandle fence = animation->GetAnimatorJobFence(m_Animator);
        if (!fence.IsEmpty())
            WaitForJobGroup(fence);
        SkeletonPoseJobRecord record;
        record.animator = m_Animator;
        record.skeletonIndices = m_SkeletonIndices.data();
        record.rootIndex = m_RootSkeletonIndex;
        record.count = count;
        record.meshData = &GetMesh()->GetSharedData();
        record.flag = true;
        record.output = out;
        animation->GetSkeletonPoseJobFunction()(&record);
        return true;
    }
    if (count < 1 || static_cast<size_t>(count) > m_Bones.size())
        return false;
    bool resolved = false;
    for (int i = 0; i < count; ++i) {
        if (Transform* bone = ResolveTransform(m_Bones[static_cast<size_t>(i)])) {
            out[i] = bone->GetLocalToWorldMatrix();
            resolved = true;
        } else {
            out[i].SetIdentity();
        }
    }
    return resolved;
}

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count) const
{
    const Mesh* mesh = GetMesh();
    if (mesh == nullptr || mesh->GetSharedData().m_BindPose.size() < static_cast<size_t>(count))
        return false;
    if (!GetBoneWorldMatrices(out, count))
        return false;
    MultiplySkinMatrices(root, out, mesh->GetSharedData().m_BindPose.data(), out, count);
    return true;
}

void SkinnedMeshRenderer::ClearAnimatorBinding()
{
    if (m_Animator != nullptr)
        m_Animator->RemoveEvent(&SkinnedMeshRenderer::OnAnimatorEvent, this);
    m_Animator = nullptr;
    m_SkeletonIndices.clear();
    m_RootSkeletonIndex = 0;
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object* sender, int eventType)
{
    (void)sender;
    if (eventType != kAnimatorClearedBindingsEvent && eventType != kObjectEventBeingDestroyed)
        return;
    SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(userData);
    // A skin-matrix job may still read the Animator's pose.
    if (!renderer.m_SkinMatrixFence.IsEmpty())
        WaitForJobGroup(renderer.m_SkinMatrixFence);
    renderer.ClearAnimatorBinding();
}

void SkinnedMeshRenderer::BindToAnimatorSkeleton()
{
    ClearAnimatorBinding();
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (hashes.size() != mesh->GetSharedData().m_BindPose.size()) {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    Object* animator = GetGameObjectPtr() != nullptr ? FindAnimator(GetGameObject()) : nullptr;
    IAnimation* animation = GetAnimationInterface();
    if (animator == nullptr || animation == nullptr)
        return;
    if (!m_SkinMatrixFence.IsEmpty())
        WaitForJobGroup(m_SkinMatrixFence);
    // Listening from here on: the Animator is never held past its clearing or its end, and
    // a mapping that fails is not tried (and reported) again until the Animator rebinds.
    m_Animator = animator;
    animator->AddEvent(&SkinnedMeshRenderer::OnAnimatorEvent, this);

    uint16_t root = 0;
    const Component& animatorComponent = *static_cast<Component*>(animator);
    if (animatorComponent.GetGameObjectPtr() != GetGameObjectPtr()) {
        uint32_t hash = mesh->GetRootBoneNameHash();
        if (hash == 0)
            hash =
                TransformPathHash(*animatorComponent.GetGameObject().GetTransform(), *GetGameObject().GetTransform());
        if (hash == 0 || !animation->MapBonesToSkeleton(animator, &hash, 1, &root))
            return;
    }
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    if (!animation->MapBonesToSkeleton(animator, hashes.data(), static_cast<int>(hashes.size()),
                                       m_SkeletonIndices.data())) {
        m_SkeletonIndices.clear();
        return;
    }
    m_RootSkeletonIndex = root;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkin(SkinnedMeshRenderer& r, uint32_t flags, JobGroupHandle* jobGroup)
{
    (void)jobGroup;
    r.m_SkinnedThisFrame = false;
    r.RefreshCachedMesh();
    Mesh* mesh = r.GetMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const SharedMeshData& data = mesh->GetSharedData();
    const VertexData& vertices = data.m_VertexData;
    int positionOffset = -1;
    if (!StreamZeroChannel(vertices, kShaderChannelVertex, 3, positionOffset) || positionOffset != 0 ||
        vertices.GetDataPtr() == nullptr)
        return nullptr;

    int bones = static_cast<int>(data.m_BindPose.size());
    const BlendShapeData& shapes = mesh->GetBlendShapes();
    const size_t channels = std::min<size_t>(shapes.channels.size(), r.m_BlendShapeCount);
    int blendCount = 0;
    for (size_t i = 0; i < std::min(channels, r.m_BlendShapeWeights.size()); ++i)
        if (r.m_BlendShapeWeights[i] > kBlendShapeWeightEpsilon)
            blendCount = static_cast<int>(i) + 1;

    bool applyBlend = false;
    bool gpu = false;
    if (bones > 0) {
        if (!mesh->CheckBoneIndices(bones)) {
            ErrorStringObject("Bone influences do not match bones.", r.GetInstanceID());
            return nullptr;
        }
        if (data.m_Skin.empty()) {
            bones = 0;
        } else if (r.m_Bones.empty()) {
            if (r.m_Animator == nullptr)
                r.BindToAnimatorSkeleton();
            // Without a mapping (none made, or it failed) the mesh is not skinned.
            if (r.m_Animator == nullptr || r.m_SkeletonIndices.empty())
                bones = 0;
        }
    }
    const int bonesPerVertex = QualityBonesPerVertex(r.m_Quality);
    if (bones > 0) {
        applyBlend = blendCount > 0;
        // The GPU path also needs the mesh's influences on the device.
        gpu = (flags & kPrepareAllowGPUSkinning) != 0 && !applyBlend && r.ShouldUseGPUSkinning();
        if (gpu) {
            mesh->UploadIfDirty();
            gpu = mesh->GetSkinBuffer(bonesPerVertex) != nullptr;
        }
    } else {
        applyBlend = channels != 0;
    }

    const bool oneMatrix = bones == 0 && r.m_Cloth != nullptr;
    SkinMeshInfo* info = SkinMeshInfo::Allocate(bones, applyBlend ? blendCount : 0, oneMatrix);
    info->vertexCount = static_cast<int32_t>(vertices.GetVertexCount());
    info->gpuSkinning = gpu;
    r.m_ChannelMask = mesh->GetChannelMask();

    if (bones > 0) {
        info->bonesPerVertex = bonesPerVertex;
        info->influences = mesh->GetBoneInfluences(info->bonesPerVertex);
        const Matrix4x4f root = r.GetRootBoneTransform().GetWorldToLocalMatrixWithoutScale();
        // Without a bone list the skeleton pose runs now, after the Animator's jobs.
        if (info->influences == nullptr || !r.CalculateSkinMatrices(root, info->skinMatrices, bones)) {
            SkinMeshInfo::Free(info);
            return nullptr;
        }
    } else if (oneMatrix) {
        Matrix4x4f rotationAndScale = r.GetRootBoneTransform().GetLocalToWorldMatrix();
        rotationAndScale.Get(0, 3) = rotationAndScale.Get(1, 3) = rotationAndScale.Get(2, 3) = 0.0f;
        info->skinMatrices[0] = rotationAndScale;
    }
    if (applyBlend) {
        for (int i = 0; i < info->blendCount; ++i)
            info->blendWeights[i] = r.m_BlendShapeWeights[static_cast<size_t>(i)];
        info->blendShapes = &shapes;
    }

    info->meshData = mesh->AcquireSharedMeshData();
    const VertexStreamInfo& stream = info->meshData->m_VertexData.GetStream(0);
    info->source = info->meshData->m_VertexData.GetDataPtr() + stream.offset;
    info->sourceStride = info->destinationStride = stream.stride;
    const size_t bytes = static_cast<size_t>(info->vertexCount) * stream.stride;

    if ((flags & kPrepareNoOutputBuffer) == 0) {
        GfxDevice& device = GetGfxDevice();
        // The previous frame's job may still write the buffer.
        r.FinishOutputWrite();
        if (r.m_OutputBuffer != nullptr)
            r.m_OutputBuffer = UnshareSkinBuffer(r.m_OutputBuffer);
        else
            r.m_OutputBuffer = new SharedGfxBuffer(device.CreateVertexBuffer());
        GfxBuffer* buffer = r.m_OutputBuffer->GetBuffer();
        const int mode = gpu ? 3 : CPUSkinBufferMode(device);
        if (buffer != nullptr && (buffer->GetUsageMode() != mode || buffer->GetSize() != bytes))
            device.UpdateBuffer(buffer, mode, 0, bytes, nullptr, 0);
    }
    if (gpu)
        return info;
    info->hasNormals = StreamZeroChannel(vertices, kShaderChannelNormal, 3, info->normalOffset);
    info->hasTangents = StreamZeroChannel(vertices, kShaderChannelTangent, 4, info->tangentOffset);
    if ((flags & kPrepareCPUCopy) != 0) {
        r.m_CPUVertices.resize_uninitialized(bytes);
        info->destination = r.m_CPUVertices.data();
    }
    return info;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinWithGPUData(SkinnedMeshRenderer& r, uint32_t flags,
                                                          JobGroupHandle* jobGroup)
{
    SkinMeshInfo* info = PrepareSkin(r, flags, jobGroup);
    if (info != nullptr && info->gpuSkinning)
        info->gpuInfluences = r.GetMesh()->GetSkinBuffer(info->bonesPerVertex);
    return info;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinForSampling(SkinnedMeshRenderer& r, const Matrix4x4f& root)
{
    r.RefreshCachedMesh();
    Mesh* mesh = r.GetMesh();
    if (mesh == nullptr || r.m_Bones.empty())
        return nullptr;
    const int bones = static_cast<int>(mesh->GetSharedData().m_BindPose.size());
    if (bones == 0 || mesh->GetSharedData().m_Skin.empty())
        return nullptr;
    if (!mesh->CheckBoneIndices(bones)) {
        ErrorStringObject("Bone influences do not match bones.", r.GetInstanceID());
        return nullptr;
    }
    SkinMeshInfo* info = SkinMeshInfo::Allocate(bones, 0, false);
    info->bonesPerVertex = QualityBonesPerVertex(r.m_Quality);
    info->influences = mesh->GetBoneInfluences(info->bonesPerVertex);
    info->vertexCount = static_cast<int32_t>(mesh->GetVertexCount());
    info->meshData = mesh->AcquireSharedMeshData();
    if (info->influences == nullptr || !r.CalculateSkinMatrices(root, info->skinMatrices, bones)) {
        SkinMeshInfo::Free(info);
        return nullptr;
    }
    return info;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool renderPass, dynamic_array<SkinnedMeshRenderer*>* outList)
{
    dynamic_array<SkinnedMeshRenderer*>& list = SkinnedList();
    if (outList != nullptr)
        outList->AssignRange(list.data(), list.data() + list.size());
    if (list.empty() || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    JobGroupHandle group;
    dynamic_array<SkinMeshInfo*> infos(kMemLabelTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> owners(kMemLabelTempAlloc);
    SkinMeshInfo* lastGPU = nullptr;
    for (SkinnedMeshRenderer* r : list) {
        if ((r->m_Cloth != nullptr) == renderPass)
            continue;
        SkinMeshInfo* info =
            PrepareSkinWithGPUData(*r, renderPass ? kPrepareAllowGPUSkinning : kPrepareCPUCopy, &group);
        if (info == nullptr)
            continue;
        if (r->m_Cloth == nullptr)
            info->freeAfterSkinning = true;
        if (info->gpuSkinning)
            lastGPU = info;
        infos.push_back(info);
        owners.push_back(r);
    }

    if (renderPass) {
        dynamic_array<GeometryJobInstruction> instructions(kMemLabelTempAlloc);
        for (size_t i = 0; i < infos.size(); ++i) {
            SkinMeshInfo* info = infos[i];
            SkinnedMeshRenderer& r = *owners[i];
            r.FinishOutputWrite();
            GfxBuffer* output = r.GetOutputBuffer();
            if (info->gpuSkinning) {
                if (!info->skinMatrixFence.IsEmpty())
                    WaitForJobGroup(info->skinMatrixFence);
                const uint32_t streamChannels = info->meshData->m_VertexData.GetStream(0).channelMask;
                MeshDrawBuffers buffers;
                r.GetMesh()->GetMeshBuffers(buffers, streamChannels, nullptr, 1);
                device.UpdateSkinPoseBuffer(r.m_PoseBuffer, info->skinMatrices, info->boneCount);
                device.SkinOnGPU(buffers.streams[0], info->gpuInfluences, r.m_PoseBuffer, output, info->vertexCount,
                                 info->bonesPerVertex, streamChannels, info == lastGPU);
                r.m_SkinnedThisFrame = true;
                SkinMeshInfo::Free(info);
                continue;
            }
            GeometryJobInstruction instruction;
            instruction.fence = device.AllocateGeometryJobFence();
            instruction.output = &info->jobData;
            instruction.vertexBuffer = output;
            instruction.vertexSize = static_cast<uint32_t>(static_cast<size_t>(info->vertexCount) * info->sourceStride);
            r.m_OutputFence = instruction.fence;
            r.m_SkinnedThisFrame = true;
            instructions.push_back(instruction);
        }
        if (!instructions.empty())
            device.ScheduleGeometryJobs(&SkinMeshJob, instructions.data(), static_cast<int>(instructions.size()));
        return;
    }

    dynamic_array<JobGroupHandle> jobs(kMemLabelTempAlloc);
    jobs.resize(infos.size());
    for (size_t i = 0; i < infos.size(); ++i)
        ScheduleJob(jobs[i], &SkinMeshJob, infos[i], 0);
    IPhysics* physics = GetPhysicsInterface();
    for (size_t i = 0; i < infos.size(); ++i) {
        WaitForJobGroup(jobs[i]);
        SkinMeshInfo* info = infos[i];
        SkinnedMeshRenderer& r = *owners[i];
        if (physics != nullptr && r.m_Cloth != nullptr && !r.m_CPUVertices.empty()) {
            uint8_t* v = r.m_CPUVertices.data();
            physics->SetClothSkinnedVertices(
                *r.m_Cloth, reinterpret_cast<Vector3f*>(v),
                info->hasNormals ? reinterpret_cast<Vector3f*>(v + info->normalOffset) : nullptr,
                info->hasTangents ? v + info->tangentOffset : nullptr, info->sourceStride, false);
        }
        SkinMeshInfo::Free(info);
    }
}

void SkinnedMeshRenderer::UploadClothResults(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    for (SkinnedMeshRenderer* r : renderers) {
        if (r == nullptr || r->m_CPUVertices.empty() || r->m_OutputBuffer == nullptr)
            continue;
        r->FinishOutputWrite();
        r->m_OutputBuffer = UnshareSkinBuffer(r->m_OutputBuffer);
        GfxBuffer* buffer = r->m_OutputBuffer->GetBuffer();
        const size_t bytes = r->m_CPUVertices.size();
        if (buffer != nullptr && buffer->GetSize() != bytes)
            device.UpdateBuffer(buffer, CPUSkinBufferMode(device), 0, bytes, nullptr, 0);
        if (void* mapped = buffer != nullptr ? device.BeginBufferWrite(buffer, 0, bytes) : nullptr) {
            std::memcpy(mapped, r->m_CPUVertices.data(), bytes);
            device.EndBufferWrite(buffer, bytes);
        }
        if (r->m_Cloth != nullptr)
            TransformAABB(r->m_Cloth->GetBounds(), r->GetRootBoneTransform().GetWorldToLocalMatrix(),
                          r->m_SkinnedLocalBounds);
        r->m_SkinnedBoundsDirty = false;
        r->TransformChanged();
    }
}
