#include "Scripting/UI/layout/AspectRatioFitter.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

namespace {

Vector2 ParentSize(const Ref<RectTransform>& rect)
{
    RectTransform* parent = TarnicIsInst<RectTransform>(rect->get_parent().Get());
    return parent != nullptr ? parent->get_rect().get_size() : Vector2(0.0f, 0.0f);
}

} // namespace

AspectRatioFitter::AspectRatioFitter() : m_RatioMode(RatioMode::None), m_Ratio(1.0f) {}

void AspectRatioFitter::set_ratioMode(RatioMode value)
{
    if (SetPropertyUtility::SetStruct(m_RatioMode, value))
        SetDirty();
}

void AspectRatioFitter::set_ratio(float value)
{
    if (SetPropertyUtility::SetStruct(m_Ratio, value))
        SetDirty();
}

Ref<RectTransform> AspectRatioFitter::get_rectTransform()
{
    if (!Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void AspectRatioFitter::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void AspectRatioFitter::SetDirty()
{
    if (IsActive())
        ApplyRatio();
}

float AspectRatioFitter::SizeDeltaFor(float size, int32_t axis)
{
    Ref<RectTransform> rect = get_rectTransform();
    return size - ParentSize(rect).get_Item(axis) *
                      (rect->get_anchorMax().get_Item(axis) - rect->get_anchorMin().get_Item(axis));
}

void AspectRatioFitter::ApplyRatio()
{
    if (!IsActive())
        return;
    Ref<RectTransform> rect = get_rectTransform();
    switch (m_RatioMode) {
    case RatioMode::WidthDrivesHeight:
        rect->SetSizeWithCurrentAnchors(1, rect->get_rect().get_width() / m_Ratio);
        break;
    case RatioMode::HeightDrivesWidth:
        rect->SetSizeWithCurrentAnchors(0, rect->get_rect().get_height() * m_Ratio);
        break;
    case RatioMode::FitInsideParent:
    case RatioMode::CoverParent: {
        rect->set_anchorMin(Vector2(0.0f, 0.0f));
        rect->set_anchorMax(Vector2(1.0f, 1.0f));
        rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        const Vector2 parent = ParentSize(rect);
        Vector2 sizeDelta(0.0f, 0.0f);
        // Fitting inside: the side the ratio makes too long for the parent is shortened;
        // covering: the other side is lengthened.
        if ((parent.y * m_Ratio < parent.x) != (m_RatioMode == RatioMode::FitInsideParent))
            sizeDelta.y = SizeDeltaFor(parent.x / m_Ratio, 1);
        else
            sizeDelta.x = SizeDeltaFor(parent.y * m_Ratio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    default:
        break;
    }
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::AspectRatioFitter;

TARNIC_DEFINE_ENUM(AspectRatioFitter::RatioMode, "VorlaEngine.UI", "AspectRatioFitter/RatioMode",
                   TARNIC_ENUM_VALUE(AspectRatioFitter::RatioMode, None),
                   TARNIC_ENUM_VALUE(AspectRatioFitter::RatioMode, WidthDrivesHeight),
                   TARNIC_ENUM_VALUE(AspectRatioFitter::RatioMode, HeightDrivesWidth),
                   TARNIC_ENUM_VALUE(AspectRatioFitter::RatioMode, FitInsideParent),
                   TARNIC_ENUM_VALUE(AspectRatioFitter::RatioMode, CoverParent))
TARNIC_DEFINE_CLASS(AspectRatioFitter, "VorlaEngine.UI", "AspectRatioFitter", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, AspectRatioFitter, VorlaEngine::UI::ILayoutSelfDriver);
    TARNIC_IMPLEMENTS(b, AspectRatioFitter, VorlaEngine::UI::ILayoutDriver);
    b.Field("m_RatioMode", &AspectRatioFitter::m_RatioMode);
    b.Field("m_Ratio", &AspectRatioFitter::m_Ratio);
    b.Field("m_Rect", &AspectRatioFitter::m_Rect, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, AspectRatioFitter, get_ratioMode);
    TARNIC_METHOD(b, AspectRatioFitter, set_ratioMode);
    TARNIC_METHOD(b, AspectRatioFitter, get_ratio);
    TARNIC_METHOD(b, AspectRatioFitter, set_ratio);
    TARNIC_METHOD(b, AspectRatioFitter, get_rectTransform);
    TARNIC_VIRTUAL_METHOD(b, AspectRatioFitter, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, AspectRatioFitter, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, AspectRatioFitter, OnRectTransformDimensionsChange);
    TARNIC_METHOD(b, AspectRatioFitter, ApplyRatio);
    TARNIC_METHOD(b, AspectRatioFitter, SizeDeltaFor);
    TARNIC_VIRTUAL_METHOD(b, AspectRatioFitter, ApplyHorizontalLayout);
    TARNIC_VIRTUAL_METHOD(b, AspectRatioFitter, ApplyVerticalLayout);
    TARNIC_METHOD(b, AspectRatioFitter, SetDirty);
})
