// VorlaEngine.UI.LayoutElement ("Layout/Layout Element"): overrides the sizes its rectangle
// reports to layout. Its priority 1 beats the 0 of graphics and groups, so any non-negative
// value it holds wins; -1 sets nothing. A changed value marks the layout for a rebuild.
#pragma once

#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/core/UIComponent.h"

namespace VorlaEngine::UI {

class LayoutElement : public EventSystems::UIComponent,
                      public virtual ILayoutSizeSource,
                      public virtual ILayoutIgnorable
{
    TARNIC_CLASS_WITH_CTORS(LayoutElement, EventSystems::UIComponent)
    LayoutElement();

    bool get_ignoreLayout() override { return m_IgnoreLayout; }
    virtual void set_ignoreLayout(bool value);
    float get_minWidth() override { return m_MinWidth; }
    virtual void set_minWidth(float value);
    float get_minHeight() override { return m_MinHeight; }
    virtual void set_minHeight(float value);
    float get_preferredWidth() override { return m_PreferredWidth; }
    virtual void set_preferredWidth(float value);
    float get_preferredHeight() override { return m_PreferredHeight; }
    virtual void set_preferredHeight(float value);
    float get_flexibleWidth() override { return m_FlexibleWidth; }
    virtual void set_flexibleWidth(float value);
    float get_flexibleHeight() override { return m_FlexibleHeight; }
    virtual void set_flexibleHeight(float value);
    int32_t get_layoutPriority() override { return 1; }
    void ComputeHorizontalInput() override {}
    void ComputeVerticalInput() override {}

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnBeforeTransformParentChanged() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    // Marks the layout holding this rectangle, while the component is active.
    void SetDirty();

    bool m_IgnoreLayout;
    float m_MinWidth;
    float m_MinHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;
};

} // namespace VorlaEngine::UI
