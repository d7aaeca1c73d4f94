// VorlaEngine.UI.LinearLayoutGroup: children in a row (main axis 0) or a column (main axis 1),
// a gap between neighbours; along the other axis each child fills the inner size within its
// minimum and maximum. The expand flags give every child a flexible size of at least 1.
#pragma once

#include "Scripting/UI/layout/LayoutGroup.h"

namespace VorlaEngine::UI {

class LinearLayoutGroup : public LayoutGroup
{
    TARNIC_CLASS_WITH_CTORS(LinearLayoutGroup, LayoutGroup)
    LinearLayoutGroup();

    float get_spacing() { return m_Spacing; }
    void set_spacing(float value) { SetAndDirty(m_Spacing, value); }
    bool get_expandChildWidth() { return m_ExpandChildWidth; }
    void set_expandChildWidth(bool value) { SetAndDirty(m_ExpandChildWidth, value); }
    bool get_expandChildHeight() { return m_ExpandChildHeight; }
    void set_expandChildHeight(bool value) { SetAndDirty(m_ExpandChildHeight, value); }

    void ComputeTotalsOnAxis(int32_t axis, bool isVertical);
    void PlaceChildrenOnAxis(int32_t axis, bool isVertical);

    float m_Spacing;
    bool m_ExpandChildWidth;
    bool m_ExpandChildHeight;

private:
    void ChildSizes(Ref<RectTransform> child, int32_t axis, float& min, float& preferred, float& flexible);
};

} // namespace VorlaEngine::UI
