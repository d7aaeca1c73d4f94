// MeshRenderer (class 23): draws the mesh its GameObject's MeshFilter names, one material
// per submesh, optionally with the vertex streams of a second mesh beside it. It keeps
// resolved pointers to its meshes, supplies its local bounds and, for every visible node,
// writes a reference-counted MeshRenderNodeData and the draw callbacks into the camera's
// render-node queue; the callbacks fetch the mesh's GPU buffers through that record.
#pragma once

#include "Runtime/camera/Renderer.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

class RenderNodeQueue;
class ShaderPassState;
struct RenderNodeBatchDescriptor;
struct RenderNodePrepareJob;

// A stored mesh reference kept as a bare instance id.
struct MeshReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return "PPtr<Mesh>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// What a mesh render node draws from. Each pointer holds one reference, unless the data
// borrows them from another node of the same queue (nodes of one queue are released
// together, so the owner outlives every use of the borrowed pointers).
struct MeshRenderNodeData
{
    SharedMeshData* meshData;
    SharedMeshData* additionalMeshData;
    SharedMeshRenderingData* renderingData;
    SharedMeshRenderingData* additionalRenderingData;
    int32_t rendererInstanceID; // -1 for a mesh drawn without renderer
    bool ownsReferences;

    // Takes one reference on each shared block of the meshes (additional may be null).
    void Init(const Mesh& mesh, const Mesh* additional, int32_t instanceID);
    // The blocks of another node's data of the same queue when they are the meshes'
    // current ones (no reference taken); false, leaving the data untouched, when not.
    bool InitBorrowed(const MeshRenderNodeData& owner, const Mesh& mesh, const Mesh* additional, int32_t instanceID);
    void Release();
    // The buffers and declaration of a draw with the shader's channels; false (out empty)
    // when the mesh has no vertex format or no vertices.
    bool GetDrawBuffers(uint32_t shaderChannels, MeshDrawBuffers& out) const;
    // GetDrawBuffers, then the range of the submesh (the last one for an index past it);
    // false for a mesh without submeshes.
    bool GetDrawBuffersAndRange(uint32_t shaderChannels, int32_t subMeshIndex, MeshDrawBuffers& out,
                                SubMeshDrawRange& range) const;
};

class MeshRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(MeshRenderer, Renderer, 23)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    MeshRenderer(MemoryLabel label, CreationMode mode);
    ~MeshRenderer() override;

    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void CleanupOnMainThread() override;

    void SetSharedMesh(int32_t meshID);
    int32_t GetSharedMesh() const { return m_Mesh; }
    void SetAdditionalVertexStreams(int32_t meshID);
    int32_t GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedAdditionalMesh() const { return m_CachedAdditionalMesh; }
    // Resolves both ids; a changed mesh (not the first) clears the subset indices.
    void RefreshCachedMeshes();

    // The cached mesh's instance id when the renderer is part of a static batch, else 0.
    int32_t GetStaticBatchMeshID() const;
    int32_t GetStaticBatchIndex() const override { return GetStaticBatchMeshID(); }
    void UpdateLocalAABB() override;
    // A node for callers outside the scene's preparation; uint32_t(-1) without a mesh.
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry) override;

    // The message handlers' work.
    void OnMeshChanged();
    void OnMeshDeleted();

    // Node preparation for renderer type 1 (main thread and job threads).
    static uint32_t PrepareRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry);
    static int32_t PrepareRenderNodesJob(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end);

private:
    // The mesh part of a filled node: ids, flags, record and callbacks.
    // The node's mesh data, borrowing the references of `share` (a node of the same queue)
    // when it draws from the same blocks. Returns the data written (null when out of memory).
    MeshRenderNodeData* FillMeshNode(RenderNode& node, PageBuffer& allocator,
                                     const MeshRenderNodeData* share = nullptr) const;

    Mesh* m_CachedMesh;
    Mesh* m_CachedAdditionalMesh;
    MeshUserNode m_MeshUser;
    MeshUserNode m_AdditionalMeshUser;
    int32_t m_Mesh;                    // PPtr<Mesh>, set by the filter
    int32_t m_AdditionalVertexStreams; // PPtr<Mesh>, stored
};

// The node callbacks of mesh render nodes.
void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state,
                        int32_t subsetIndex);
void DrawMeshRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch,
                             const ShaderPassState& state);
void ReleaseMeshRenderNode(RenderNode* nodes, uint32_t nodeIndex);
