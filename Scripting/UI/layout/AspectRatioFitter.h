// VorlaEngine.UI.AspectRatioFitter ("Layout/Aspect Ratio Fitter"): keeps its rectangle at a
// width-to-height ratio, at once on every change rather than in the layout pass: one side
// follows the other, or the rectangle fits inside or covers its parent.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"

#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/core/UIComponent.h"

namespace VorlaEngine {
class RectTransform;
}

namespace VorlaEngine::UI {

class AspectRatioFitter : public EventSystems::UIComponent, public virtual ILayoutSelfDriver
{
    TARNIC_CLASS_WITH_CTORS(AspectRatioFitter, EventSystems::UIComponent)
    AspectRatioFitter();

    enum class RatioMode : int32_t
    {
        None = 0,
        WidthDrivesHeight = 1,
        HeightDrivesWidth = 2,
        FitInsideParent = 3,
        CoverParent = 4,
    };

    RatioMode get_ratioMode() { return m_RatioMode; }
    void set_ratioMode(RatioMode value);
    float get_ratio() { return m_Ratio; }
    void set_ratio(float value);
    Ref<RectTransform> get_rectTransform();

    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { ApplyRatio(); }
    void ApplyRatio();
    // The size delta that gives the rectangle `size` on the axis under its current anchors.
    float SizeDeltaFor(float size, int32_t axis);
    void ApplyHorizontalLayout() override {}
    void ApplyVerticalLayout() override {}
    void SetDirty();

    RatioMode m_RatioMode;
    float m_Ratio;
    Ref<RectTransform> m_Rect;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::AspectRatioFitter::RatioMode)
