// Intermediate renderers: draw requests of one frame without a component, culled and
// drawn like any renderer and destroyed when their list is cleared. The UI canvas makes
// one CanvasBatchIntermediateRenderer per canvas batch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

class Camera;
class IntermediateRenderer;
class ShaderPropertySheet;
class VertexDeclaration;

// The list a renderer scene and each camera hold.
class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void Add(IntermediateRenderer& renderer);
    // Destroys the renderers from first to the end and shrinks the list to first.
    void Clear(size_t first = 0);
    size_t GetCount() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

// Membership of one renderer in the user list of the object owning the drawn geometry.
struct GeometryUserNode
{
    GeometryUserNode* previous = nullptr;
    GeometryUserNode* next = nullptr;
    IntermediateRenderer* owner = nullptr;
    bool IsLinked() const { return previous != nullptr; }
    void Unlink();
};

// The head of an owner's user list (a circular list through the head).
struct GeometryUserList
{
    GeometryUserNode head;
    GeometryUserList() { head.previous = head.next = &head; }
    ~GeometryUserList();
    GeometryUserList(const GeometryUserList&) = delete;
    GeometryUserList& operator=(const GeometryUserList&) = delete;
    void PushFront(GeometryUserNode& node);
    bool IsEmpty() const { return head.next == &head; }
};

enum GeometryNotification
{
    kGeometryReleased = 0,
    kGeometryChanged = 1,
};

// Tells every user of the list that the geometry was released (0) or changed (1).
void NotifyGeometryUsers(GeometryUserList& users, int kind);

class IntermediateRenderer : public BaseRenderer
{
public:
    explicit IntermediateRenderer(uint32_t rendererType);
    ~IntermediateRenderer() override;

    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterial(int32_t) const override { return m_Material; }
    // Fixed by Initialize.
    void UpdateTransformInfo() override {}

    virtual uint32_t GetLayerMask() const { return 1u << (m_Layer & 31); }
    virtual int32_t GetExtraValue() const { return 0; }
    virtual void OnGeometryReleased() = 0;
    virtual void OnGeometryChanged() {}
    virtual void Noop() {}

    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material, int32_t layer,
                    uint32_t castShadows, uint32_t receiveShadows);
    void LinkToGeometryOwner(GeometryUserList& users) { users.PushFront(m_GeometryUserNode); }

    // Renderers come from the canvas-batch pool (larger kinds from the heap); the deleting
    // destructor returns the block.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

protected:
    GeometryUserNode m_GeometryUserNode;
    int32_t m_Material;
    int32_t m_Layer;
};

// A reference-counted graphics buffer shared by a canvas batch and the nodes made from it.
class SharedGfxBuffer : public ThreadSharedObject
{
public:
    explicit SharedGfxBuffer(GfxBuffer* buffer) : m_Buffer(buffer) {}
    // Deletes the buffer through the graphics device, when there is one.
    ~SharedGfxBuffer() override;
    GfxBuffer* GetBuffer() const { return m_Buffer; }

    // The caller's reference made sole: the same wrapper when nobody else holds it, else
    // the caller's reference is released and a new wrapper of a new, empty device buffer of
    // the same kind is returned (so a buffer another holder still draws is never
    // overwritten). Null stays null, and so does the result without a device.
    static SharedGfxBuffer* MakeUnique(SharedGfxBuffer* buffer);

private:
    GfxBuffer* m_Buffer;
};

struct CanvasSubBatch
{
    DrawBuffersRange range;
    ShaderPropertySheet* properties; // one reference held, may be null
};

// The rendererData of a canvas-batch node, in the queue's page allocator.
struct CanvasBatchRenderData
{
    SharedGfxBuffer* vertexBuffer;
    SharedGfxBuffer* indexBuffer;
    int32_t stride;
    VertexDeclaration* vertexDeclaration;
    int32_t subBatchCount;
    CanvasSubBatch* subBatches;
};

class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    CanvasBatchIntermediateRenderer();
    ~CanvasBatchIntermediateRenderer() override;

    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry) override;
    void OnGeometryReleased() override;

    void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* properties);
    size_t GetSubBatchCount() const { return m_SubBatches.size(); }
    uint16_t GetDrawOrder() const { return m_DrawOrder; }
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }

private:
    friend CanvasBatchIntermediateRenderer* CreateCanvasBatchIntermediateRenderer(GeometryUserList&, SharedGfxBuffer*,
                                                                                  VertexDeclaration*, int32_t,
                                                                                  SharedGfxBuffer*, const Matrix4x4f&,
                                                                                  uint16_t, const AABB&, int32_t,
                                                                                  int32_t, uint32_t, uint32_t, Camera*);

    SharedGfxBuffer* m_VertexBuffer;
    SharedGfxBuffer* m_IndexBuffer;
    int32_t m_Stride;
    VertexDeclaration* m_VertexDeclaration;
    uint16_t m_DrawOrder;
    dynamic_array<CanvasSubBatch> m_SubBatches;
};

// Makes a batch renderer (from its pool), links it to the owner's users and adds it to
// the camera's list, or the renderer scene's without a camera. The caller adds the draws.
CanvasBatchIntermediateRenderer* CreateCanvasBatchIntermediateRenderer(
    GeometryUserList& geometryOwner, SharedGfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
    int32_t stride, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix, uint16_t drawOrder, const AABB& localBounds,
    int32_t material, int32_t layer, uint32_t castShadows, uint32_t receiveShadows, Camera* camera);

// Applying a sub-batch's property sheet before its draw belongs to the material code;
// the canvas draw skips the step while this is null.
struct CanvasDrawHooks
{
    void (*applyProperties)(const ShaderPropertySheet& sheet, const class ShaderPassState& state);
};
CanvasDrawHooks& GetCanvasDrawHooks();

// The pools intermediate renderers are allocated from (made at engine start).
class MemoryPool;
MemoryPool* GetCanvasBatchRendererPool();
MemoryPool* GetMeshIntermediateRendererPool();
void CreateIntermediateRendererPools();
void DestroyIntermediateRendererPools();
