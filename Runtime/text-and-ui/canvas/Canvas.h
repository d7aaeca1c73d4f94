// UI::Canvas: the component that roots a tree of UI elements. A root canvas (no parent
// canvas) decides how the tree is placed and drawn: render mode, camera, scale factor and
// target display; a nested canvas lives in its root's space and may take its own place in
// the drawing order (override sorting). The canvas keeps its parent link and its child
// canvases, fits a root's rect transform to its screen, and owns the dirty state that
// batching consumes. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/camera/renderers/IntermediateRenderer.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/text-and-ui/canvas/CanvasBatching.h"
#include "Runtime/text-and-ui/canvas/CanvasElementList.h"

class Camera;
class Material;
class Transform;

namespace UI {

class RectTransform;

// Canvas-space box: minimum and maximum corners; empty = (+inf..., -inf...).
struct CanvasBounds
{
    Vector3f min;
    Vector3f max;
    static CanvasBounds Empty();
    void Encapsulate(const CanvasBounds& other);
};

class Canvas : public Behaviour
{
    VORLA_OBJECT_CLASS(Canvas, Behaviour, 223)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum RenderMode
    {
        kScreenSpaceOverlay = 0,
        kScreenSpaceCamera = 1,
        kWorldSpace = 2
    };

    Canvas(MemoryLabel label, CreationMode mode);
    ~Canvas() override;

    // Message handlers, the canvas manager and the graphics-reset callback.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // Derived values (the root's, or the sorting root's, as named).
    int GetRenderMode() const;
    int GetStoredRenderMode() const { return m_RenderMode; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    Canvas& GetSortingRoot();
    const Canvas& GetSortingRoot() const;
    Camera* GetCamera() const;
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    bool GetPixelPerfect() const;
    int32_t GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }
    int32_t GetSortingOrder() const { return GetSortingRoot().m_SortingOrder; }
    // The tag manager's ordinal of the sorting root's layer.
    int32_t GetSortingLayerValue() const { return GetSortingRoot().m_SortingLayerValue; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    int GetTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }
    // Index in the manager's root list; the list length when absent.
    int GetRenderOrder() const;
    float GetPlaneDistance() const { return m_PlaneDistance; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    // Product of the groups from this canvas up to its parent canvas, times the parent's
    // alpha (1 for a root); a group ignoring its parents cuts the chain.
    float GetCanvasAlpha() const;

    // Setters; the values that do not apply to this canvas are ignored.
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetWorldCamera(Camera* camera);
    void SetOverrideSorting(bool on);
    void SetSortingLayerID(int32_t id);
    void SetSortingOrder(int order);
    void SetRenderMode(int mode);
    void SetPlaneDistance(float distance);
    void SetTargetDisplay(int display);
    void SetPixelPerfect(bool on);
    void SetOverridePixelPerfect(bool on);
    void SetReceivesEvents(bool on) { m_ReceivesEvents = on; }
    void SetSortingBucketNormalizedSize(float size);

    // Fits a root's rect transform to its screen; child canvases are visited with forcing.
    // False when a dimension message of the refit destroyed this canvas.
    bool UpdateCanvasRectTransform(bool force);
    // Places an effective camera-mode root in front of its camera; the change flags.
    uint32_t AlignToCamera();
    // Finds the nearest active (or joined) ancestor canvas and moves into its place.
    void UpdateParentCanvas();
    void OnOverrideSortingChanged(bool on);
    // Batch set bounds united with the children's, cached until marked dirty.
    CanvasBounds GetBounds();
    void SetBoundsDirty() { m_BoundsDirty = true; }
    // Orthographic over the target display's size (near -1000, far 1000) times the root's
    // local-to-world matrix.
    Matrix4x4f GetOverlayProjection() const;

    // The element list's state that batching consumes.
    void SetOrderDirty() { m_OrderDirty = true; }
    void SetBatchDirty() { m_BatchDirty = true; }
    // Only element colours changed (every element as visible as before): the next update
    // may keep the last build's batches.
    void SetColorDirty() { m_ColorDirty = true; }
    bool IsOrderDirty() const { return m_OrderDirty; }
    // Also true once a geometry job found its buffers unmapped, until the rebuild is scheduled.
    bool IsBatchDirty() const;
    const Matrix4x4f& GetElementMatrix() const { return m_ElementList.matrix; }
    // Order-dirty on this canvas and, recursively, on its child canvases.
    void SetOrderDirtyRecursive();

    CanvasElementList& GetElementList() { return m_ElementList; }
    CanvasBatchSet& GetBatchSet() { return m_BatchSet; }
    // Waits for the last batch job and geometry fence (before records or batches change).
    void WaitForBatchJobs() { m_BatchSet.Sync(); }
    // The depth-grid cell size of the settings: 120 without a rect transform, else the
    // larger side of the size delta times the root's bucket size (0 counts as 0.1),
    // truncated, and 1 below 2.
    int32_t GetDepthCellSize() const;
    // Re-registers every renderer of this canvas in hierarchy order (placeholders for the
    // child canvases met on the way), then numbers the absolute depths.
    void RebuildElementOrder();

    // Batching and drawing; the batch jobs and the drawing are filled by their own code.
    void UpdateBatches(bool forceRectRefit);
    void ReleaseBatchBuffers();
    // Waits for the batch job, then the geometry fence.
    void WaitForBatches();
    // Gives the camera one intermediate renderer per batch (nested canvases at their
    // placeholders), counting the batches in batchCounter; a camera not enabled and active
    // is skipped unless standalone.
    void RenderForCamera(Camera* camera, int& batchCounter, bool standalone);
    // Draws the batches through the device with the overlay projection, nested canvases at
    // their placeholders.
    void RenderOverlay();
    // Every pass of the batch's material, each drawing all the batch's draw calls.
    void DrawBatch(const CanvasBatch& batch);

    // Removal from the child list (order-dirty on this canvas, the child's pending
    // renderers dropped); false when the child was not listed.
    bool RemoveNestedCanvas(Canvas& child);
    void AddNestedCanvas(Canvas& child);

    static Material* GetDefaultCanvasMaterial();
    static Material* GetETC1SupportedCanvasMaterial();

    // The screen size the target display gives: a display above 0 and below the display
    // count answers its own size, everything else the screen manager's.
    static void GetDisplaySize(int display, float& width, float& height);

protected:
    void JoinUpdateManager() override;
    void LeaveUpdateManager() override;

private:
    friend void HandleCanvasTransformChanged(Canvas& canvas, uint32_t flags);
    friend void HandleCanvasHierarchyChanged(Canvas& canvas);

    RectTransform* GetRectTransform() const;
    // Refits the nested canvases; false when one of them destroyed this canvas.
    bool RefitNestedCanvases();
    // Leaves every list and parent link (destruction): children become roots.
    void DetachFromRelatives();
    void RefreshElementMatrix();
    void AddBatchToCamera(const CanvasBatch& batch, Camera* camera, const Matrix4x4f& rootMatrix, int32_t layer,
                          int counter);
    void RegisterRenderersBelow(Transform& transform, int& counter);
    int NumberDepths(Canvas& canvas, int counter);
    void SendDimensionsChangedUnder();
    void OnTransformChanged(uint32_t flags);
    void RefreshSortingLayerValue();
    void SanitizeStoredValues();
    // Leaves the root list or the parent's child list, whichever holds the canvas.
    void LeavePlace(Canvas* parent, bool overrideSorting);
    void TakePlace(Canvas* parent, bool overrideSorting);

    // Stored.
    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    float m_SortingBucketNormalizedSize;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int8_t m_TargetDisplay;

    // Run-time.
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    Canvas* m_ParentCanvas;
    dynamic_array<Canvas*> m_NestedCanvases;
    float m_NestedSortKey;
    CanvasElementList m_ElementList;
    CanvasBatchSet m_BatchSet;
    bool m_OrderDirty;
    bool m_BatchDirty;
    bool m_ColorDirty;
    bool m_BoundsDirty;
    CanvasBounds m_Bounds;
    float m_CachedPlaneDistance;
    bool m_CachedPixelPerfect;
    bool m_CachedOverrideSorting;
    float m_CachedBucketSize;
    int32_t m_SortingLayerValue;
    // The intermediate renderers drawing this canvas's buffers this frame.
    GeometryUserList m_GeometryUsers;
};

// Sort key of a camera canvas's batch renderer: ((layer value << 16) XOR 0x80000000) OR
// (order + 32768).
uint32_t CanvasSortingKey(int32_t sortingLayerValue, int32_t sortingOrder);

// The canvas on the transform's GameObject or on its nearest ancestor that has one.
Canvas* FindCanvasInParents(Transform* transform);

// The product of the enabled groups' alphas from start up to stop (exclusive; null = to
// the top), times base; a group ignoring its parents returns the product at once.
float ComputeGroupAlpha(Transform* start, Transform* stop, float base);

} // namespace UI
