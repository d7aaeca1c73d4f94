// The state of a skinned renderer and the per-frame skinning pass over every renderer in
// the skinned list: skin matrices from the bone transforms and the mesh's bind poses,
// blend shapes, then the vertices skinned on jobs straight into the renderer's output
// buffer, on the GPU through the device's skinning, or into a CPU copy for cloth. The
// renderer component (registration, storage, render nodes) comes later; it joins and
// leaves the list through SetInSkinnedList.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/meshes/Mesh.h"

class GPUSkinPoseBuffer;
class Cloth;
class SharedGfxBuffer;
struct SkinMeshInfo;

class SkinnedMeshRenderer : public Renderer
{
public:
    enum PrepareFlags : uint32_t
    {
        kPrepareNoOutputBuffer = 1 << 0,
        kPrepareCPUCopy = 1 << 1,
        kPrepareAllowGPUSkinning = 1 << 3,
    };

    SkinnedMeshRenderer(MemoryLabel label, CreationMode mode);
    ~SkinnedMeshRenderer() override;
    void CleanupOnMainThread() override;

    // Joins (true) or leaves the skinned list. Joining makes the GPU pose buffer when the
    // device has one; leaving ends the pending output write and frees the device data.
    void SetInSkinnedList(bool inList);
    bool IsInSkinnedList() const { return m_ListIndex >= 0; }
    static size_t GetSkinnedListSize();

    void SetMesh(int32_t meshID);
    // The resolved mesh, kept in the mesh's user list: a mesh that goes away unlinks the
    // renderer, so this is null from then on.
    Mesh* GetMesh() const { return m_MeshUser.mesh; }
    // The mesh's "OnDidModifyMeshDelete": the mesh and the skeleton mapping made from it
    // are forgotten.
    void OnMeshDeleted();
    // Registers the mesh messages for the class that produces skinned renderers.
    static void RegisterMeshMessageHandlers(int32_t classID);
    // Bone transforms by instance id, one per bind pose; empty: the animator's skeleton.
    void SetBones(const int32_t* transformIDs, size_t count);
    void SetRootBone(int32_t transformID) { m_RootBone = transformID; }
    Transform& GetRootBoneTransform() const;
    void SetBlendShapeWeight(int channel, float weight);
    void SetQuality(int bonesPerVertex) { m_Quality = bonesPerVertex; }
    // The cloth sets and clears itself.
    void SetCloth(Cloth* cloth) { m_Cloth = cloth; }
    Cloth* GetCloth() const { return m_Cloth; }

    GfxBuffer* GetOutputBuffer() const;
    GPUSkinPoseBuffer* GetPoseBuffer() const { return m_PoseBuffer; }
    const dynamic_array<uint8_t>& GetCPUVertices() const { return m_CPUVertices; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // The cloth result's bounds in the root's frame, after UploadClothResults.
    const AABB& GetSkinnedLocalBounds() const { return m_SkinnedLocalBounds; }
    bool HasAnimatorBinding() const { return m_Animator != nullptr; }
    // Ends the pending job write into the output buffer (it is then ready to draw).
    void FinishOutputWrite();

    // The per-frame pass: the renderers without cloth in the render pass, those with
    // cloth otherwise; the list is copied into outList when one is given.
    static void UpdateAllSkinnedMeshes(bool renderPass, dynamic_array<SkinnedMeshRenderer*>* outList = nullptr);
    static void UploadClothResults(const dynamic_array<SkinnedMeshRenderer*>& renderers);
    // Null when the renderer cannot be skinned this frame.
    static SkinMeshInfo* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags, JobGroupHandle* jobGroup);
    static SkinMeshInfo* PrepareSkinWithGPUData(SkinnedMeshRenderer& renderer, uint32_t flags,
                                                JobGroupHandle* jobGroup);
    // Skin matrices (in the frame of root) and influences only, for sampling skinned
    // positions; null without bones. Freed with SkinMeshInfo::Free.
    static SkinMeshInfo* PrepareSkinForSampling(SkinnedMeshRenderer& renderer, const Matrix4x4f& root);
    bool ShouldUseGPUSkinning() const;
    // Bone world matrices (identity for an unresolved bone); true when one resolved.
    bool GetBoneWorldMatrices(Matrix4x4f* out, int count) const;
    bool CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count) const;
    // Maps the mesh's root bone and bones onto the skeleton of the Animator above (an
    // optimised one) and listens on it: when it clears its bindings or goes, the mapping is
    // dropped and made again on next use.
    void BindToAnimatorSkeleton();
    void ClearAnimatorBinding();
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }

private:
    void RefreshCachedMesh();
    void ReleaseDeviceData();
    static void OnAnimatorEvent(void* userData, Object* sender, int eventType);

    int32_t m_Mesh = 0;
    // The cached mesh is the link's mesh (owner: this renderer).
    MeshUserNode m_MeshUser;
    dynamic_array<int32_t> m_Bones;
    int32_t m_RootBone = 0;
    dynamic_array<float> m_BlendShapeWeights;
    uint32_t m_BlendShapeCount = 0;
    int32_t m_Quality = 0;
    Object* m_Animator = nullptr;
    dynamic_array<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    JobGroupHandle m_SkinMatrixFence;
    SharedGfxBuffer* m_OutputBuffer = nullptr;
    GeometryJobFence m_OutputFence = 0;
    dynamic_array<uint8_t> m_CPUVertices;
    uint32_t m_ChannelMask = 0;
    AABB m_SkinnedLocalBounds;
    bool m_SkinnedBoundsDirty = true;
    bool m_SkinnedThisFrame = false;
    Cloth* m_Cloth = nullptr;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    int32_t m_ListIndex = -1;
};
