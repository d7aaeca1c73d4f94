#include "Scripting/UI/layout/LayoutElement.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

LayoutElement::LayoutElement()
    : m_IgnoreLayout(false), m_MinWidth(-1.0f), m_MinHeight(-1.0f), m_PreferredWidth(-1.0f), m_PreferredHeight(-1.0f),
      m_FlexibleWidth(-1.0f), m_FlexibleHeight(-1.0f)
{
}

void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(TarnicIsInst<RectTransform>(Component::get_transform().Get()));
}

void LayoutElement::set_ignoreLayout(bool value)
{
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
        SetDirty();
}

#define VORLA_LAYOUT_ELEMENT_SETTER(name, field)                                                                       \
    void LayoutElement::set_##name(float value)                                                                        \
    {                                                                                                                  \
        if (SetPropertyUtility::SetStruct(field, value))                                                               \
            SetDirty();                                                                                                \
    }
VORLA_LAYOUT_ELEMENT_SETTER(minWidth, m_MinWidth)
VORLA_LAYOUT_ELEMENT_SETTER(minHeight, m_MinHeight)
VORLA_LAYOUT_ELEMENT_SETTER(preferredWidth, m_PreferredWidth)
VORLA_LAYOUT_ELEMENT_SETTER(preferredHeight, m_PreferredHeight)
VORLA_LAYOUT_ELEMENT_SETTER(flexibleWidth, m_FlexibleWidth)
VORLA_LAYOUT_ELEMENT_SETTER(flexibleHeight, m_FlexibleHeight)
#undef VORLA_LAYOUT_ELEMENT_SETTER

} // namespace VorlaEngine::UI

using VorlaEngine::UI::LayoutElement;

TARNIC_DEFINE_CLASS(LayoutElement, "VorlaEngine.UI", "LayoutElement", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, LayoutElement, VorlaEngine::UI::ILayoutSizeSource);
    TARNIC_IMPLEMENTS(b, LayoutElement, VorlaEngine::UI::ILayoutIgnorable);
    TARNIC_FIELD(b, LayoutElement, m_IgnoreLayout);
    TARNIC_FIELD(b, LayoutElement, m_MinWidth);
    TARNIC_FIELD(b, LayoutElement, m_MinHeight);
    TARNIC_FIELD(b, LayoutElement, m_PreferredWidth);
    TARNIC_FIELD(b, LayoutElement, m_PreferredHeight);
    TARNIC_FIELD(b, LayoutElement, m_FlexibleWidth);
    TARNIC_FIELD(b, LayoutElement, m_FlexibleHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_ignoreLayout);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, set_ignoreLayout);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_minWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, set_minWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_minHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, set_minHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_preferredWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, set_preferredWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_preferredHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, set_preferredHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_flexibleWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, set_flexibleWidth);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_flexibleHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, set_flexibleHeight);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, get_layoutPriority);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, ComputeVerticalInput);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, OnBeforeTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, OnTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, LayoutElement, OnDidApplyAnimationProperties);
    TARNIC_METHOD(b, LayoutElement, SetDirty);
})
