#include "Scripting/UI/layout/LinearLayoutGroup.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/LayoutSizeQuery.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

LinearLayoutGroup::LinearLayoutGroup() : m_Spacing(0.0f), m_ExpandChildWidth(true), m_ExpandChildHeight(true) {}

void LinearLayoutGroup::ChildSizes(Ref<RectTransform> child, int32_t axis, float& min, float& preferred,
                                   float& flexible)
{
    LayoutSizeQuery::SizesOf(child, axis, min, preferred, flexible);
    if (axis == 0 ? m_ExpandChildWidth : m_ExpandChildHeight)
        flexible = Mathf::Max(flexible, 1.0f);
}

void LinearLayoutGroup::ComputeTotalsOnAxis(int32_t axis, bool isVertical)
{
    const float pad = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0.0f;
    const bool alongOtherAxis = isVertical != (axis == 1);
    const int32_t count = m_LayoutChildren->get_Count();
    for (int32_t i = 0; i < count; ++i) {
        float min, preferred, flexible;
        ChildSizes(m_LayoutChildren->get_Item(i), axis, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = Mathf::Max(min + pad, totalMin);
            totalPreferred = Mathf::Max(preferred + pad, totalPreferred);
            totalFlexible = Mathf::Max(flexible, totalFlexible);
        } else {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && count > 0) {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    totalPreferred = Mathf::Max(totalMin, totalPreferred);
    StoreTotals(totalMin, totalPreferred, totalFlexible, axis);
}

void LinearLayoutGroup::PlaceChildrenOnAxis(int32_t axis, bool isVertical)
{
    const float size = get_rectTransform()->get_rect().get_size().get_Item(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    const float pad = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    const int32_t count = m_LayoutChildren->get_Count();
    if (alongOtherAxis) {
        const float innerSize = size - pad;
        for (int32_t i = 0; i < count; ++i) {
            Ref<RectTransform> child = m_LayoutChildren->get_Item(i);
            float min, preferred, flexible;
            ChildSizes(child, axis, min, preferred, flexible);
            const float max = flexible > 0.0f ? size : preferred;
            const float required = innerSize < min ? min : (innerSize > max ? max : innerSize);
            PlaceChild(child, axis, AlignedStart(axis, required), required);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    if (GetTotalFlexible(axis) == 0.0f && GetTotalPreferred(axis) < size)
        pos = AlignedStart(axis, GetTotalPreferred(axis) - pad);
    float factor = 0.0f;
    if (GetTotalMin(axis) != GetTotalPreferred(axis))
        factor = Mathf::Clamp01((size - GetTotalMin(axis)) / (GetTotalPreferred(axis) - GetTotalMin(axis)));
    float multiplier = 0.0f;
    if (size > GetTotalPreferred(axis) && GetTotalFlexible(axis) > 0.0f)
        multiplier = (size - GetTotalPreferred(axis)) / GetTotalFlexible(axis);
    for (int32_t i = 0; i < count; ++i) {
        Ref<RectTransform> child = m_LayoutChildren->get_Item(i);
        float min, preferred, flexible;
        ChildSizes(child, axis, min, preferred, flexible);
        const float childSize = Mathf::Lerp(min, preferred, factor) + flexible * multiplier;
        PlaceChild(child, axis, pos, childSize);
        pos += childSize + m_Spacing;
    }
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::LinearLayoutGroup;

TARNIC_DEFINE_CLASS(LinearLayoutGroup, "VorlaEngine.UI", "LinearLayoutGroup", [](TarnicClassBuilder& b) {
    b.Field("m_Spacing", &LinearLayoutGroup::m_Spacing);
    b.Field("m_ExpandChildWidth", &LinearLayoutGroup::m_ExpandChildWidth);
    b.Field("m_ExpandChildHeight", &LinearLayoutGroup::m_ExpandChildHeight);
    TARNIC_METHOD(b, LinearLayoutGroup, get_spacing);
    TARNIC_METHOD(b, LinearLayoutGroup, set_spacing);
    TARNIC_METHOD(b, LinearLayoutGroup, get_expandChildWidth);
    TARNIC_METHOD(b, LinearLayoutGroup, set_expandChildWidth);
    TARNIC_METHOD(b, LinearLayoutGroup, get_expandChildHeight);
    TARNIC_METHOD(b, LinearLayoutGroup, set_expandChildHeight);
    TARNIC_METHOD(b, LinearLayoutGroup, ComputeTotalsOnAxis);
    TARNIC_METHOD(b, LinearLayoutGroup, PlaceChildrenOnAxis);
})
