#include "Scripting/UI/layout/ContentSizeFitter.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/core/LayoutSizeQuery.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

ContentSizeFitter::ContentSizeFitter() : m_WidthFit(FitMode::Unconstrained), m_HeightFit(FitMode::Unconstrained) {}

void ContentSizeFitter::set_widthFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_WidthFit, value))
        SetDirty();
}

void ContentSizeFitter::set_heightFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_HeightFit, value))
        SetDirty();
}

Ref<RectTransform> ContentSizeFitter::get_rectTransform()
{
    if (!Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void ContentSizeFitter::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::FitAlongAxis(int32_t axis)
{
    const FitMode fit = axis == 0 ? m_WidthFit : m_HeightFit;
    if (fit == FitMode::Unconstrained)
        return;
    Ref<RectTransform> rect = get_rectTransform();
    const float size =
        fit == FitMode::MinSize ? LayoutSizeQuery::MinSizeOf(rect, axis) : LayoutSizeQuery::PreferredSizeOf(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis, size);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::ContentSizeFitter;

TARNIC_DEFINE_ENUM(ContentSizeFitter::FitMode, "VorlaEngine.UI", "ContentSizeFitter/FitMode",
                   TARNIC_ENUM_VALUE(ContentSizeFitter::FitMode, Unconstrained),
                   TARNIC_ENUM_VALUE(ContentSizeFitter::FitMode, MinSize),
                   TARNIC_ENUM_VALUE(ContentSizeFitter::FitMode, PreferredSize))
TARNIC_DEFINE_CLASS(ContentSizeFitter, "VorlaEngine.UI", "ContentSizeFitter", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ContentSizeFitter, VorlaEngine::UI::ILayoutSelfDriver);
    TARNIC_IMPLEMENTS(b, ContentSizeFitter, VorlaEngine::UI::ILayoutDriver);
    b.Field("m_WidthFit", &ContentSizeFitter::m_WidthFit);
    b.Field("m_HeightFit", &ContentSizeFitter::m_HeightFit);
    b.Field("m_Rect", &ContentSizeFitter::m_Rect, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, ContentSizeFitter, get_widthFit);
    TARNIC_METHOD(b, ContentSizeFitter, set_widthFit);
    TARNIC_METHOD(b, ContentSizeFitter, get_heightFit);
    TARNIC_METHOD(b, ContentSizeFitter, set_heightFit);
    TARNIC_METHOD(b, ContentSizeFitter, get_rectTransform);
    TARNIC_VIRTUAL_METHOD(b, ContentSizeFitter, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, ContentSizeFitter, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, ContentSizeFitter, OnRectTransformDimensionsChange);
    TARNIC_VIRTUAL_METHOD(b, ContentSizeFitter, ApplyHorizontalLayout);
    TARNIC_VIRTUAL_METHOD(b, ContentSizeFitter, ApplyVerticalLayout);
    TARNIC_METHOD(b, ContentSizeFitter, FitAlongAxis);
    TARNIC_METHOD(b, ContentSizeFitter, SetDirty);
})
