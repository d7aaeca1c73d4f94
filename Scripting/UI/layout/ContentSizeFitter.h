// VorlaEngine.UI.ContentSizeFitter ("Layout/Content Size Fitter"): in the layout pass, sizes its
// own rectangle along each fitted axis to the minimum or preferred size of its content.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"

#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/core/UIComponent.h"

namespace VorlaEngine {
class RectTransform;
}

namespace VorlaEngine::UI {

class ContentSizeFitter : public EventSystems::UIComponent, public virtual ILayoutSelfDriver
{
    TARNIC_CLASS_WITH_CTORS(ContentSizeFitter, EventSystems::UIComponent)
    ContentSizeFitter();

    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };

    FitMode get_widthFit() { return m_WidthFit; }
    void set_widthFit(FitMode value);
    FitMode get_heightFit() { return m_HeightFit; }
    void set_heightFit(FitMode value);
    Ref<RectTransform> get_rectTransform();

    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void ApplyHorizontalLayout() override { FitAlongAxis(0); }
    void ApplyVerticalLayout() override { FitAlongAxis(1); }
    void FitAlongAxis(int32_t axis);
    void SetDirty();

    FitMode m_WidthFit;
    FitMode m_HeightFit;
    Ref<RectTransform> m_Rect;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::ContentSizeFitter::FitMode)
