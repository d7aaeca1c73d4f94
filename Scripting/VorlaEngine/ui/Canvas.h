// VorlaEngine.Canvas and VorlaEngine.CanvasGroup: the scripts' faces of the engine's UI
// canvas and canvas group. The members forward to the engine components; the canvas also
// keeps the static will-render event the engine raises once per frame before batching.
#pragma once

#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/ui/IRaycastLocationFilter.h"

namespace VorlaEngine {

class Camera;
class Material;

class Canvas final : public Behaviour
{
    TARNIC_CLASS(Canvas, Behaviour)

    class WillRenderCanvases final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(WillRenderCanvases, void())
    };
    struct Statics
    {
        Ref<WillRenderCanvases> willRenderCanvases;
    };
    static Statics& GetStatics();

    int32_t get_renderMode();
    bool get_isRootCanvas();
    Ref<Camera> get_worldCamera();
    void set_worldCamera(Ref<Camera> camera);
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t get_targetDisplay();
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    Ref<Canvas> get_rootCanvas();
    static Ref<Material> GetDefaultCanvasMaterial();
    static Ref<Material> GetETC1SupportedCanvasMaterial();

    static void add_willRenderCanvases(Ref<WillRenderCanvases> handler);
    static void remove_willRenderCanvases(Ref<WillRenderCanvases> handler);
    // Called by the engine before the canvases of a frame are batched.
    static void SendWillRenderCanvases();
    // Runs the will-render handlers now, outside the frame's batching.
    static void ForceUpdateCanvases();
};

class CanvasGroup final : public Behaviour, public virtual IRaycastLocationFilter
{
    TARNIC_CLASS(CanvasGroup, Behaviour)

    float get_alpha();
    void set_alpha(float value);
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // The UI framework's raycast filter: a group lets rays through unless it blocks them.
    bool RaycastFilter(Vector2 screenPoint, Ref<Camera> eventCamera);
    bool IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera) override
    {
        return RaycastFilter(screenPoint, eventCamera);
    }
};

} // namespace VorlaEngine
