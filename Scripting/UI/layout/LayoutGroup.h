// VorlaEngine.UI.LayoutGroup: the base of the components that arrange the child rectangles of
// their own rectangle. A group is both a size source (the combined size of its children, cached
// between the compute and apply sweeps) and a child driver (it places its children) in the
// layout pass; any change marks the layout for a rebuild.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/text/TextGenerationSettings.h"

namespace VorlaEngine {
class RectOffset;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class LayoutGroup : public EventSystems::UIComponent,
                    public virtual ILayoutSizeSource,
                    public virtual ILayoutChildDriver
{
    TARNIC_CLASS_WITH_CTORS(LayoutGroup, EventSystems::UIComponent)
    LayoutGroup();

    typedef System::Collections::Generic::List<Ref<RectTransform>> RectList;

    Ref<RectOffset> get_padding() { return m_Padding; }
    void set_padding(Ref<RectOffset> value);
    TextAnchor get_childAnchor() { return m_ChildAnchor; }
    void set_childAnchor(TextAnchor value) { SetAndDirty(m_ChildAnchor, value); }
    // The own rectangle, looked up again when the cached one is gone.
    Ref<RectTransform> get_rectTransform();
    Ref<RectList> get_layoutChildren() { return m_LayoutChildren; }

    // Gathers the children the group lays out; subclasses call it first, then compute.
    void ComputeHorizontalInput() override;
    float get_minWidth() override { return GetTotalMin(0); }
    float get_preferredWidth() override { return GetTotalPreferred(0); }
    float get_flexibleWidth() override { return GetTotalFlexible(0); }
    float get_minHeight() override { return GetTotalMin(1); }
    float get_preferredHeight() override { return GetTotalPreferred(1); }
    float get_flexibleHeight() override { return GetTotalFlexible(1); }
    int32_t get_layoutPriority() override { return 0; }

    float GetTotalMin(int32_t axis) { return m_TotalMin.get_Item(axis); }
    float GetTotalPreferred(int32_t axis) { return m_TotalPreferred.get_Item(axis); }
    float GetTotalFlexible(int32_t axis) { return m_TotalFlexible.get_Item(axis); }
    void StoreTotals(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // Where content of the given size (without padding) starts on the axis, from the child anchor.
    float AlignedStart(int32_t axis, float requiredSpaceWithoutPadding);
    // Places child at inset pos from the parent's left (axis 0) or top edge with length size.
    void PlaceChild(Ref<RectTransform> child, int32_t axis, float pos, float size);
    void SetDirty();
    template <class T> void SetAndDirty(T& field, T value)
    {
        if (SetPropertyUtility::SetStruct(field, value))
            SetDirty();
    }
    // No group on the parent: the group's layout is a root of its own.
    bool get_isOutermostGroup();

    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { SetDirty(); }

    Ref<RectOffset> m_Padding;
    TextAnchor m_ChildAnchor;
    Ref<RectTransform> m_Rect;
    Vector2 m_TotalMin;
    Vector2 m_TotalPreferred;
    Vector2 m_TotalFlexible;
    Ref<RectList> m_LayoutChildren;
};

} // namespace VorlaEngine::UI
