#include "Scripting/UI/layout/LayoutGroup.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/ActiveLayoutComponents.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

LayoutGroup::LayoutGroup()
    : m_Padding(TarnicNew<RectOffset>()), m_ChildAnchor(TextAnchor::UpperLeft), m_TotalMin(0, 0),
      m_TotalPreferred(0, 0), m_TotalFlexible(0, 0), m_LayoutChildren(TarnicNew<RectList>())
{
}

void LayoutGroup::set_padding(Ref<RectOffset> value)
{
    if (SetPropertyUtility::SetClass(m_Padding, value))
        SetDirty();
}

Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    if (!Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void LayoutGroup::ComputeHorizontalInput()
{
    m_LayoutChildren->Clear();
    Ref<System::Collections::Generic::List<Ref<ILayoutIgnorable>>> ignorables = ListPool<Ref<ILayoutIgnorable>>::Get();
    Ref<RectTransform> rect = get_rectTransform();
    const int32_t count = rect->get_childCount();
    for (int32_t i = 0; i < count; ++i) {
        Ref<RectTransform> child = TarnicIsInst<RectTransform>(rect->GetChild(i).Get());
        if (!Object::op_Implicit(child) || !child->get_gameObject()->get_activeInHierarchy())
            continue;
        // Whether an ignorable is itself enabled is not looked at.
        FillLayoutComponents<ILayoutIgnorable>(child, ignorables, false);
        bool included = ignorables->get_Count() == 0;
        for (int32_t j = 0; j < ignorables->get_Count() && !included; ++j)
            included = !ignorables->get_Item(j)->get_ignoreLayout();
        if (included)
            m_LayoutChildren->Add(child);
    }
    ListPool<Ref<ILayoutIgnorable>>::Release(ignorables);
}

void LayoutGroup::StoreTotals(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    if (axis == 0) {
        m_TotalMin.x = totalMin;
        m_TotalPreferred.x = totalPreferred;
        m_TotalFlexible.x = totalFlexible;
    } else {
        m_TotalMin.y = totalMin;
        m_TotalPreferred.y = totalPreferred;
        m_TotalFlexible.y = totalFlexible;
    }
}

float LayoutGroup::AlignedStart(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float required = requiredSpaceWithoutPadding +
                           static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    const float surplus = get_rectTransform()->get_rect().get_size().get_Item(axis) - required;
    const int32_t anchor = static_cast<int32_t>(m_ChildAnchor);
    const float alignment = static_cast<float>(axis == 0 ? anchor % 3 : anchor / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top()) + surplus * alignment;
}

void LayoutGroup::PlaceChild(Ref<RectTransform> child, int32_t axis, float pos, float size)
{
    if (!Object::op_Implicit(child))
        return;
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, size);
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

bool LayoutGroup::get_isOutermostGroup()
{
    Ref<Transform> parent = Component::get_transform()->get_parent();
    if (!Object::op_Implicit(parent))
        return true;
    return !parent->GetComponent<ILayoutChildDriver>();
}

void LayoutGroup::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    // A nested group is laid out again by its parent.
    if (get_isOutermostGroup())
        SetDirty();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::LayoutGroup;

TARNIC_DEFINE_CLASS(LayoutGroup, "VorlaEngine.UI", "LayoutGroup", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, LayoutGroup, VorlaEngine::UI::ILayoutSizeSource);
    TARNIC_IMPLEMENTS(b, LayoutGroup, VorlaEngine::UI::ILayoutChildDriver);
    TARNIC_IMPLEMENTS(b, LayoutGroup, VorlaEngine::UI::ILayoutDriver);
    b.Field("m_Padding", &LayoutGroup::m_Padding);
    b.Field("m_ChildAnchor", &LayoutGroup::m_ChildAnchor);
    b.FieldAttribute("m_ChildAnchor", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass,
                     []() -> TarnicObject* {
                         return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
                             tarnic_string_new("m_Alignment"));
                     });
    b.Field("m_Rect", &LayoutGroup::m_Rect, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_TotalMin", &LayoutGroup::m_TotalMin, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_TotalPreferred", &LayoutGroup::m_TotalPreferred, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_TotalFlexible", &LayoutGroup::m_TotalFlexible, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LayoutChildren", &LayoutGroup::m_LayoutChildren, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, LayoutGroup, get_padding);
    TARNIC_METHOD(b, LayoutGroup, set_padding);
    TARNIC_METHOD(b, LayoutGroup, get_childAnchor);
    TARNIC_METHOD(b, LayoutGroup, set_childAnchor);
    TARNIC_METHOD(b, LayoutGroup, get_rectTransform);
    TARNIC_METHOD(b, LayoutGroup, get_layoutChildren);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, get_minWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, get_preferredWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, get_flexibleWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, get_minHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, get_preferredHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, get_flexibleHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, get_layoutPriority);
    TARNIC_METHOD(b, LayoutGroup, GetTotalMin);
    TARNIC_METHOD(b, LayoutGroup, GetTotalPreferred);
    TARNIC_METHOD(b, LayoutGroup, GetTotalFlexible);
    TARNIC_METHOD(b, LayoutGroup, StoreTotals);
    TARNIC_METHOD(b, LayoutGroup, AlignedStart);
    TARNIC_METHOD(b, LayoutGroup, PlaceChild);
    TARNIC_METHOD(b, LayoutGroup, SetDirty);
    TARNIC_METHOD(b, LayoutGroup, get_isOutermostGroup);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, OnDidApplyAnimationProperties);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, OnRectTransformDimensionsChange);
    TARNIC_VIRTUAL_METHOD(b, LayoutGroup, OnTransformChildrenChanged);
})
