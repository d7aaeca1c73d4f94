// ParticleSystemRenderer (class 199): draws the particles of the ParticleSystem on its
// GameObject. It holds the drawing settings (render mode, sort mode, screen-size limits,
// stretching, normal bending, alignment, pivot, up to four meshes), receives its world
// bounds from the system and keeps, per camera, where the geometry job put its vertices in
// the frame's dynamic vertex buffer. After a camera has culled, ScheduleGeometryJobs
// rebuilds the geometry of every visible particle renderer whose camera changed: one job
// per renderer into one shared chunk, plus the shared quad index list. Main thread only.
#pragma once

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"

class Camera;
class RenderNodeQueue;
class ShaderPassState;
struct RenderNodeBatchDescriptor;

// What a particle render node draws: a copy of the renderer's geometry cache for the camera
// that renders.
struct ParticleRenderNodeData
{
    Matrix4x4f cameraToWorld;
    DynamicVBOChunkHandle chunk;
    uint32_t vertexByteOffset;
    uint32_t indexByteOffset;
    uint32_t particleCount;
    Matrix4x4f drawMatrix;
    MeshParticleLayout meshLayout;
    Matrix4x4f keyViewMatrix;
    Matrix4x4f keyWorldToClip;
    int32_t keyCullingMask;
    uint16_t renderMode;
};

class ParticleSystemRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(ParticleSystemRenderer, Renderer, 199)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    ParticleSystemRenderer(MemoryLabel label, CreationMode mode);
    ~ParticleSystemRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    // Minimum size at least 0, maximum at least the minimum, normal direction in [0, 1].
    void CheckConsistency() override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // Like the base, but the world bounds are the stored ones.
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // Draw-eligible exactly while the GameObject has a ParticleSystem.
    void UpdateRenderer() override;
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry) override;

    // The system's world bounds; the renderer scene learns that they changed.
    void SetWorldBounds(const AABB& bounds);
    const AABB& GetStoredWorldBounds() const { return m_WorldBounds; }
    // The stored world bounds in the transform's local space.
    AABB ComputeLocalAABB() const;

    // The meshes of m_Mesh .. m_Mesh3 that have exactly one submesh, packed to the front;
    // the renderer joins the user list of each, so that a destroyed mesh leaves the cache.
    void RebuildMeshCache();
    void OnMeshDeleted(Mesh* mesh);
    Mesh* GetCachedMesh(int index) const { return m_Settings.cachedMeshes[index]; }

    const ParticleRendererSettings& GetSettings() const { return m_Settings; }
    uint16_t GetRenderMode() const { return m_Settings.m_RenderMode; }
    void SetRenderMode(uint16_t mode) { m_Settings.m_RenderMode = mode; }
    void SetSortMode(uint16_t mode) { m_Settings.m_SortMode = mode; }
    void SetMinParticleSize(float value) { m_Settings.m_MinParticleSize = value; }
    void SetMaxParticleSize(float value) { m_Settings.m_MaxParticleSize = value; }
    void SetCameraVelocityScale(float value) { m_Settings.m_CameraVelocityScale = value; }
    void SetVelocityScale(float value) { m_Settings.m_VelocityScale = value; }
    void SetLengthScale(float value) { m_Settings.m_LengthScale = value; }
    void SetSortingFudge(float value) { m_Settings.m_SortingFudge = value; }
    void SetNormalDirection(float value) { m_Settings.m_NormalDirection = value; }
    void SetRenderAlignment(int32_t value) { m_Settings.m_RenderAlignment = value; }
    void SetPivot(const Vector3f& value) { m_Settings.m_Pivot = value; }
    void SetMesh(int index, int32_t meshID) { m_MeshIDs[index] = meshID; }
    int32_t GetMeshID(int index) const { return m_MeshIDs[index]; }

    // The visible particle renderers of a camera: those whose geometry was made for other
    // matrices get a job each in one chunk of the dynamic vertex buffer.
    static void ScheduleGeometryJobs(BaseRenderer* const* renderers, int32_t count, Camera* camera,
                                     const Matrix4x4f& worldToCamera);
    // The render loop's draw of a batch of particle nodes, and of one node.
    static void DrawNodes(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch,
                          const ShaderPassState& state);
    static void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state,
                         int32_t subsetIndex);

    // The geometry cache: where this renderer's geometry is in the frame, and for which camera.
    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_VertexByteOffset;
    uint32_t m_IndexByteOffset;
    uint32_t m_ParticleCount;
    Matrix4x4f m_DrawMatrix;
    MeshParticleLayout m_MeshLayout;
    Matrix4x4f m_KeyViewMatrix;
    Matrix4x4f m_KeyWorldToClip;
    int32_t m_KeyCullingMask;

private:
    void UnlinkMeshNodes();

    ParticleRendererSettings m_Settings;
    // Node i is in the user list of cachedMeshes[i] when slot i is the mesh's first slot.
    MeshUserNode m_MeshUserNodes[kParticleMaxMeshes];
    dynamic_array<uint16_t> m_MeshTriangles[kParticleMaxMeshes]; // label 68
    int32_t m_MeshIDs[kParticleMaxMeshes];
    AABB m_WorldBounds;
};
