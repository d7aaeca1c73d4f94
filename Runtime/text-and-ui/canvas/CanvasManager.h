// UI::CanvasManager: the one object that draws the UI canvases. It keeps the ordered list
// of root canvases (every canvas without a parent canvas, and every nested canvas with
// override sorting) and the canvas renderers changed since their canvas last synchronised
// them, and runs the per-frame canvas phases from player-loop hooks 6, 30 and 39-43 and
// from the per-camera callback of a camera rendered alone. Main thread only; it owns
// neither canvases nor renderers.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class Camera;

namespace UI {

class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // A canvas's pending renderers in the order they were recorded, each once (a renderer
    // knows the list it is in). Lists keep their memory from frame to frame.
    typedef dynamic_array<CanvasRenderer*> RendererList;
    typedef std::map<Canvas*, RendererList, std::less<Canvas*>,
                     LabelledStlAllocator<std::pair<Canvas* const, RendererList>, kMemLabelRenderer>>
        PendingMap;

    // Allocates the manager, fills the hook slots and registers the per-camera callback.
    static void Create();
    // Frees the manager, clears the global slot and unregisters the per-camera callback.
    static void Destroy();

    CanvasManager();
    ~CanvasManager();
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    // Inserted before the first canvas of a greater effective sorting order when overlay,
    // else appended; nothing when already listed.
    void AddRootCanvas(Canvas& canvas);
    // Removes the first occurrence and the canvas's pending renderers.
    void RemoveRootCanvas(Canvas& canvas);
    void SortRootCanvases();
    // Index in the root list; the list length when absent.
    int GetRenderOrder(const Canvas& canvas) const;
    const dynamic_array<Canvas*>& GetRootCanvases() const { return m_RootCanvases; }
    void SetAllCanvasesOrderDirty();

    // Pending renderers; null canvases do nothing. A canvas whose GameObject is missing or
    // inactive records nothing.
    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveCanvasEntry(Canvas* canvas);
    bool IsDirtyRenderer(const Canvas* canvas, const CanvasRenderer* renderer) const;
    // Applies the pending changes of the canvas's renderers, in the order they were
    // recorded; the list is emptied first (a synchronisation may record renderers again,
    // which are left for the next time).
    void SyncDirtyRenderers(Canvas& canvas);

    // The phases.
    void UpdateRootCanvasRects();
    void AlignCameraCanvases();
    void WillRenderCanvases();
    void RenderWorldSpaceCanvases();
    void RenderCameraCanvases();
    void RenderCanvasesForCamera(Camera* camera);
    void RenderOverlays(int display);

    // The canvases the overlay passes drew since the last pass of display 0 began, in
    // drawing order, with the display of each pass.
    struct OverlayVisit
    {
        int display;
        int32_t canvasInstanceID;
    };
    const dynamic_array<OverlayVisit>& GetOverlayVisits() const { return m_OverlayVisits; }

private:
    dynamic_array<Canvas*> m_RootCanvases;
    // Swaps the canvas's list with the empty one given, the renderers no longer pending.
    void TakeDirtyRenderers(Canvas* canvas, RendererList& taken);
    // Drops the canvas's list, the renderers no longer pending.
    void DropPending(PendingMap::iterator it);

    PendingMap m_Pending;
    dynamic_array<OverlayVisit> m_OverlayVisits;
};

// Null before the Canvas class is initialised and after its clean-up.
CanvasManager* GetCanvasManagerPtr();

// The scripts' will-render-canvases event (the managed Canvas's "SendWillRenderCanvases").
// Unset (nothing is sent) until the scripting side installs it.
typedef void (*WillRenderCanvasesFunction)();
void SetWillRenderCanvasesFunction(WillRenderCanvasesFunction function);

} // namespace UI
