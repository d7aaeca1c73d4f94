// VorlaEngine.UI.RectMask2D ("UI/Rect Mask 2D"): clips every clippable graphic below it to
// its rectangle intersected with the enclosing rect masks' (in the outermost canvas's space)
// and culls the graphics wholly outside, once a frame through the clipper registry. Its
// targets are kept in insertion order, so they are clipped and culled in one order on every
// run. Raycasts outside its rectangle are refused for the graphics below it.
#pragma once

#include "Scripting/UI/core/ClipperRegistry.h"
#include "Scripting/UI/core/IndexedUniqueList.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/graphics/MaskingInterfaces.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/ui/IRaycastLocationFilter.h"

namespace VorlaEngine::UI {

class CanvasRectMapper;

class RectMask2D : public EventSystems::UIComponent, public virtual IRectClipper, public virtual IRaycastLocationFilter
{
    TARNIC_CLASS_WITH_CTORS(RectMask2D, EventSystems::UIComponent)
    RectMask2D();

    typedef IndexedUniqueList<Ref<IRectClippable>> Targets;

    // The zero rectangle when no canvas is above.
    Rect get_canvasSpaceRect();
    Ref<RectTransform> get_rectTransform();
    // Null targets are ignored.
    void AddTarget(Ref<IRectClippable> clippable);
    void RemoveTarget(Ref<IRectClippable> clippable);
    void RunClipping() override;
    bool IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera) override;
    // The current targets (for inspection).
    Ref<Targets> get_targets() const { return m_Targets; }

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    Ref<CanvasRectMapper> m_CanvasMapper;
    Ref<RectTransform> m_RectTransform;
    Ref<Targets> m_Targets;
    bool m_ChainDirty;
    Ref<System::Collections::Generic::List<Ref<RectMask2D>>> m_ClipChain;
    Rect m_LastClipRect;
    bool m_LastClipValid;
    bool m_PushClip;
};

} // namespace VorlaEngine::UI
