// BaseRenderer: the abstract base of everything a camera can draw. It holds the render
// data culling and the render loops read (placement and bounds, sorting key, lightmap,
// shadow and probe settings, the per-renderer property sheet) and the operations through
// which a renderer answers for its materials and turns itself into a RenderNode.
#pragma once

#include <cstdint>

#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector4.h"

class ShaderPropertySheet;
struct LightProbeContext;
struct PageBuffer;
struct RenderNode;
struct RenderNodePrepareEntry;

struct TransformInfo
{
    Matrix4x4f worldMatrix;     // local-to-world matrix used for drawing
    Matrix4x4f prevWorldMatrix; // world matrix of the previous frame
    AABB worldAABB;             // always localAABB transformed by worldMatrix
    AABB localAABB;             // bounds in the renderer's local space
    uint32_t transformType;     // transform-type bits of worldMatrix
};

class BaseRenderer
{
public:
    explicit BaseRenderer(uint32_t rendererType = kRendererTypeDefault);
    virtual ~BaseRenderer();

    // Fills the entry's node (the default is FillRenderNode); returns its index, or
    // uint32_t(-1) for no node.
    virtual uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry);
    // The visible-renderer callbacks of this renderer's type, with this renderer alone.
    virtual void InvokeTypeCallbacks();
    virtual void RendererBecameVisible() { m_RendererFlags |= kRendererFlagVisible; }
    virtual void RendererBecameInvisible() { m_RendererFlags &= ~kRendererFlagVisible; }
    virtual int32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    // Instance id of the slot's material, 0 for none.
    virtual int32_t GetMaterial(int32_t index) const = 0;
    virtual int32_t GetSubsetIndex(int32_t index) const { return index; }
    virtual int32_t GetStaticBatchIndex() const { return 0; }
    virtual void UpdatePreviousWorldMatrix() { m_TransformInfo.prevWorldMatrix = m_TransformInfo.worldMatrix; }
    // Recomputes the world matrix when m_TransformDirty, the local box when m_BoundsDirty,
    // and always the world box from both.
    virtual void UpdateTransformInfo() = 0;

    // The world-space box, brought up to date first when either flag is set.
    void GetWorldAABB(AABB& out);
    const AABB& GetWorldAABB();
    const AABB& GetLocalAABB();

    // The default node fill.
    uint32_t FillRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry);
    // Transform info, key, property sheet (one more reference), lightmap data, flags, layer,
    // instance id and renderer into the node.
    void FillRenderNodeCommon(RenderNode& node, float lodFade);
    // With the layer the renderer's scene node keeps (a node job reads it beside the
    // renderer pointer instead of the game object's line).
    void FillRenderNodeCommon(RenderNode& node, float lodFade, int32_t layer);
    void FillProbeData(RenderNode& node, const LightProbeContext& context);
    // Main thread: every slot resolves (the default material for what does not); true.
    bool FlattenMaterials(PageBuffer& allocator, RenderNode& node);
    // Worker thread: never loads or rebuilds; false (holding no reference) when a slot
    // cannot be flattened there.
    bool FlattenMaterialsThreaded(PageBuffer& allocator, RenderNode& node);

    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    uint32_t GetRendererType() const { return m_RendererFlags & kRendererFlagTypeMask; }
    uint32_t GetRendererFlags() const { return m_RendererFlags; }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    int32_t GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
    // The static lightmap index (0xFFFE and above: not lightmapped).
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    // The realtime lightmap index (0xFFFE and above: none).
    uint16_t GetLightmapIndexDynamic() const { return m_LightmapIndexDynamic; }
    void SetLightmapIndexDynamic(uint16_t index) { m_LightmapIndexDynamic = index; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }
    const Vector4f& GetLightmapTilingOffsetDynamic() const { return m_LightmapTilingOffsetDynamic; }
    void SetLightmapTilingOffsetDynamic(const Vector4f& value) { m_LightmapTilingOffsetDynamic = value; }
    // The instance id of a component renderer, 0 for the others.
    virtual int32_t GetRendererInstanceID() const { return 0; }

    uint32_t GetCastShadows() const
    {
        return (m_RendererFlags & kRendererFlagCastShadowsMask) >> kRendererFlagCastShadowsShift;
    }
    void SetCastShadows(uint32_t value) { SetFlagField(kRendererFlagCastShadowsShift, 3u, value); }
    bool GetReceiveShadows() const { return (m_RendererFlags & kRendererFlagReceiveShadows) != 0; }
    void SetReceiveShadows(bool value) { SetFlagField(8, 1u, value ? 1u : 0u); }
    bool GetMotionVectors() const { return (m_RendererFlags & kRendererFlagMotionVectors) != 0; }
    void SetMotionVectors(bool value) { SetFlagField(10, 1u, value ? 1u : 0u); }
    uint32_t GetLightProbeUsage() const
    {
        return (m_RendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift;
    }
    void SetLightProbeUsage(uint32_t value) { SetFlagField(kRendererFlagLightProbeShift, 3u, value); }
    uint32_t GetReflectionProbeUsage() const
    {
        return (m_RendererFlags & kRendererFlagReflectionProbeMask) >> kRendererFlagReflectionProbeShift;
    }
    void SetReflectionProbeUsage(uint32_t value) { SetFlagField(kRendererFlagReflectionProbeShift, 3u, value); }

    bool m_TransformDirty; // the world matrix must be recomputed
    bool m_BoundsDirty;    // the local bounds must be recomputed

protected:
    // Stores value & mask at the shift, leaving the other bits.
    void SetFlagField(uint32_t shift, uint32_t mask, uint32_t value)
    {
        m_RendererFlags = (m_RendererFlags & ~(mask << shift)) | ((value & mask) << shift);
    }
    // The game object whose proxy volume a node uses (own object for components).
    virtual const class GameObject* GetProbeVolumeGameObject() const;

    TransformInfo m_TransformInfo;
    uint32_t m_SortingKey;
    ShaderPropertySheet* m_CustomProperties;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    int32_t m_LastLightProbeTetIndex;
    uint32_t m_RendererFlags;
    int32_t m_LightProbeVolumeOverride; // PPtr<GameObject>
    int32_t m_ProbeAnchor;              // PPtr<Transform>
};

// Sets the node's reflection- and light-probe usage to 0 and both probe indices to -1.
void ClearRenderNodeProbes(RenderNode& node);
