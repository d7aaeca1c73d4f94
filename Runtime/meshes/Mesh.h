// Mesh (class 43): the geometry asset of scripts and level files. Its geometry lives in a
// SharedMeshData that render, culling and skinning jobs read while the main thread keeps
// working (copy on write); its GPU copy in a SharedMeshRenderingData refreshed lazily from
// the dirty bits.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/meshes/MeshCollisionData.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/objects/NamedObject.h"

struct EngineMessage;
class Mesh;

// A node of the mesh's object-user list, owned by the object that uses the mesh (a mesh
// renderer links its own); the mesh sends its engine messages to the owner.
struct MeshUserNode
{
    Object* owner = nullptr;
    Mesh* mesh = nullptr;
    MeshUserNode* previous = nullptr;
    MeshUserNode* next = nullptr;
    bool IsLinked() const { return mesh != nullptr; }
};

// The place of intermediate renderers (renderers without a component that draw a mesh):
// the renderers' code derives its intermediate renderer from this link. The mesh calls
// OnMeshDeleted when it goes away (and unlinks the node) and OnMeshBoundsChanged when its
// bounds change.
class MeshIntermediateRendererLink
{
public:
    virtual ~MeshIntermediateRendererLink();
    virtual void OnMeshDeleted() = 0;
    virtual void OnMeshBoundsChanged() = 0;

    Mesh* m_LinkedMesh = nullptr;
    MeshIntermediateRendererLink* m_PreviousLink = nullptr;
    MeshIntermediateRendererLink* m_NextLink = nullptr;
};

class Mesh : public NamedObject
{
    VORLA_OBJECT_CLASS(Mesh, NamedObject, 43)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum StateFlags : uint8_t
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamic = 1 << 2,
        kStreamUsage = 1 << 3,
        kColorsInDeviceOrder = 1 << 4,
    };
    enum SetTrianglesFlags : uint32_t
    {
        kIndices16Bit = 1,
        kMarkCollisionDirty = 4,
        kSkipBounds = 32,
    };
    static const uint32_t kMaxVertexCount = 65535;

    Mesh(MemoryLabel label, CreationMode mode);
    ~Mesh() override;

    void AwakeAfterLoad(int mode) override;
    // Cooks the physics meshes the usage flags ask for (on the loading thread).
    void AwakeOnLoadingThread() override { m_CollisionData.CreatePhysicsMeshes(*this); }
    void CleanupOnMainThread() override;

    // Sharing with jobs: the caller releases the reference with Release().
    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireSharedRenderingData() const;
    void UnshareMeshData();
    void UnshareRenderingData();
    const SharedMeshData& GetSharedData() const { return *m_SharedData; }
    SharedMeshData& GetSharedDataForWrite() { return *m_SharedData; }
    const SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }
    const VertexData& GetVertexData() const { return m_SharedData->m_VertexData; }
    uint32_t GetVertexCount() const { return m_SharedData->GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_SharedData->m_VertexData.GetChannelMask(); }

    // Vertex channels.
    void SetVertices(const Vector3f* data, uint32_t count);
    void SetNormals(const Vector3f* data, uint32_t count);
    void SetTangents(const float* data, uint32_t count);
    void SetUVs(int uvIndex, const float* data, int dimension, uint32_t count);
    void SetChannelChecked(const ColorRGBA32* data, uint32_t count);
    void SetColors(const ColorRGBA* data, uint32_t count);
    void GetVertices(Vector3f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBA* out) const;
    void GetUVs(int uvIndex, float* out, int dimension) const;
    // {pointer, stride} at vertex 0, null unless the channel has exactly that format and at
    // least that dimension.
    ChannelPointer GetChannelBegin(int channel, int format, int minimumDimension) const;

    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat, const ChannelFormats& formats,
                        const StreamAssignments& streams);
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat = 0,
                        const ChannelFormats& formats = kDefaultChannelFormats)
    {
        ResizeVertices(count, channels, reformat, formats, GetStreamLayout());
    }
    void SetChannelFormat(int channel, int format, int dimension);
    void RemoveChannel(int channel);
    StreamAssignments GetStreamLayout() const;
    void ConvertUnsupportedChannelFormats();

    // Indices and submeshes.
    uint32_t GetSubMeshCount() const { return static_cast<uint32_t>(m_SharedData->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SharedData->m_SubMeshes[index]; }
    const uint16_t* GetSubMeshIndices(uint32_t subMesh) const;
    void GetIndices(dynamic_array<uint32_t>& out, uint32_t subMesh) const;
    bool SetTriangles(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags);
    bool SetIndices(const uint32_t* indices, uint32_t count, uint32_t subMesh, int topology, bool calculateBounds);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void RecalculateSubMeshVertexRange(uint32_t subMesh);
    SubMeshDrawRange GetSubMeshDrawRange(uint32_t subMesh, bool tessellationActive) const;
    void SwapIndexByteOrder();

    // Bounds.
    void RecalculateBounds();
    void RecalculateMeshBounds();
    void RecalculateSubMeshBounds(uint32_t subMesh);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds) { m_LocalAABB = bounds; }

    // Whole-mesh operations.
    void Clear(bool keepVertexLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // The private copy of shared for owner (shared may be null).
    static Mesh* CopyForOwner(Mesh* shared, Object& owner);
    void MarkDynamic() { m_StateFlags |= kDynamic; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    void UploadMeshData(bool markNoLongerReadable);
    // When dirty bits 0-1 are set, uploads the vertex and index data (without a device,
    // nothing: the bits stay set).
    void UploadIfDirty()
    {
        if ((m_StateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
            UpdateGpuBuffers();
    }
    void UpdateGpuBuffers();
    bool GetMeshBuffers(MeshDrawBuffers& out, uint32_t neededChannels, const Mesh* additional, uint32_t flags);
    void SetChannelsDirty(uint32_t channels, bool indices);
    void NotifyObjectUsers(const EngineMessage& message);
    uint8_t GetStateFlags() const { return m_StateFlags; }
    void SetStateFlags(uint8_t flags) { m_StateFlags = flags; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    MeshCollisionData& GetCollisionData() { return m_CollisionData; }
    uint32_t GetRenderID() const { return m_RenderID; }
    int32_t GetInstanceOwner() const { return m_InstanceOwner; }

    // Device colour order of the 8-bit colour channel (flag bit 4).
    void SwizzleColorsToDevice(bool convert);
    void SwizzleColorsFromDevice(bool convert);

    // Skinning data.
    const void* GetBoneInfluences(int bonesPerVertex);
    VertexBuffer* GetSkinBuffer(int bonesPerVertex);
    bool CheckBoneIndices(int boneCount);
    void ClearSkinCache();
    void SetBindPoses(const Matrix4x4f* poses, uint32_t count);
    void SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }
    BlendShapeData& GetBlendShapesForWrite() { return m_Shapes; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count)
    {
        m_BoneNameHashes.AssignRange(hashes, hashes + count);
    }

    // Object users and intermediate renderers.
    void AddObjectUser(MeshUserNode& node);
    static void RemoveObjectUser(MeshUserNode& node);
    void AddIntermediateRenderer(MeshIntermediateRendererLink& link);
    static void RemoveIntermediateRenderer(MeshIntermediateRendererLink& link);

private:
    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    uint8_t m_MeshCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    uint8_t m_StateFlags;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes{kMemLabelVertexData};
    // The mesh's second array: derived per-position data (none is derived yet); emptied
    // whenever positions or indices change.
    dynamic_array<uint32_t> m_DerivedData{kMemLabelVertexData};
    uint32_t m_RootBoneNameHash;
    int32_t m_MaxBoneIndex;
    VertexBuffer* m_SkinBuffers[3];
    // Collision data comes with the mesh collision module; until then the mesh keeps only
    // the flag that it changed.
    MeshCollisionData m_CollisionData;
    int32_t m_MeshUsageFlags;
    uint32_t m_RenderID;
    MeshUserNode* m_ObjectUsers;
    MeshIntermediateRendererLink* m_IntermediateRenderers;
    int32_t m_InstanceOwner;

    bool SetIndexData(uint32_t subMesh, const void* indices, uint32_t count, bool sixteenBit, int topology);
    void NotifyBoundsChanged();
    void DeleteSkinBuffers();
    void ClearGeometryAfterDamage(const char* what);
    template <class TransferFunction> void TransferGeometry(TransferFunction& transfer);
    friend class CompressedMesh;
    friend struct MeshTransferAccess;
};
