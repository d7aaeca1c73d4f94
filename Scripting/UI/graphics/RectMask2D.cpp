#include "Scripting/UI/graphics/RectMask2D.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/UI/graphics/ClipRectCalculator.h"
#include "Scripting/UI/graphics/MaskQueries.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

RectMask2D::RectMask2D() : m_ChainDirty(false), m_LastClipValid(false), m_PushClip(false)
{
    m_CanvasMapper = TarnicNew<CanvasRectMapper>();
    m_Targets = TarnicNew<Targets>();
    m_ClipChain = TarnicNew<System::Collections::Generic::List<Ref<RectMask2D>>>();
}

Rect RectMask2D::get_canvasSpaceRect()
{
    Ref<ComponentList<Canvas>> canvases = ListPool<Ref<Canvas>>::Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    Ref<Canvas> outermost = canvases->get_Count() > 0 ? canvases->get_Item(canvases->get_Count() - 1) : nullptr;
    ListPool<Ref<Canvas>>::Release(canvases);
    return m_CanvasMapper->RectInCanvas(get_rectTransform(), outermost);
}

Ref<RectTransform> RectMask2D::get_rectTransform()
{
    if (!m_RectTransform)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

void RectMask2D::AddTarget(Ref<IRectClippable> clippable)
{
    if (!clippable)
        return;
    m_ChainDirty = true;
    m_Targets->AddUnique(clippable);
    m_PushClip = true;
}

void RectMask2D::RemoveTarget(Ref<IRectClippable> clippable)
{
    if (!clippable)
        return;
    m_ChainDirty = true;
    clippable->ApplyClipRect(Rect(), false);
    m_Targets->Remove(clippable);
    m_PushClip = true;
}

void RectMask2D::RunClipping()
{
    if (m_ChainDirty) {
        MaskQueries::CollectClipChain(this, m_ClipChain);
        m_ChainDirty = false;
    }
    bool validRect = false;
    const Rect clipRect = ClipRectCalculator::IntersectClipChain(m_ClipChain, validRect);
    if (Rect::op_Inequality(clipRect, m_LastClipRect) || m_PushClip) {
        for (int32_t i = 0; i < m_Targets->get_Count(); ++i)
            m_Targets->get_Item(i)->ApplyClipRect(clipRect, validRect);
        m_LastClipRect = clipRect;
        m_LastClipValid = validRect;
    }
    for (int32_t i = 0; i < m_Targets->get_Count(); ++i)
        m_Targets->get_Item(i)->CullByClipRect(m_LastClipRect, m_LastClipValid);
}

bool RectMask2D::IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

void RectMask2D::OnEnable()
{
    UIComponent::OnEnable();
    m_ChainDirty = true;
    ClipperRegistry::Register(this);
    MaskQueries::NotifyRectMaskChanged(this);
}

void RectMask2D::OnDisable()
{
    UIComponent::OnDisable();
    m_Targets->Clear();
    m_ClipChain->Clear();
    ClipperRegistry::Unregister(this);
    MaskQueries::NotifyRectMaskChanged(this);
}

void RectMask2D::OnTransformParentChanged()
{
    UIComponent::OnTransformParentChanged();
    m_ChainDirty = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    UIComponent::OnCanvasHierarchyChanged();
    m_ChainDirty = true;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::RectMask2D;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::RectMask2D, "VorlaEngine.UI", "RectMask2D", [](TarnicClassBuilder& b) {
    b.Field("m_CanvasMapper", &RectMask2D::m_CanvasMapper, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_RectTransform", &RectMask2D::m_RectTransform, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Targets", &RectMask2D::m_Targets, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_ChainDirty", &RectMask2D::m_ChainDirty, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_ClipChain", &RectMask2D::m_ClipChain, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LastClipRect", &RectMask2D::m_LastClipRect, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LastClipValid", &RectMask2D::m_LastClipValid, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_PushClip", &RectMask2D::m_PushClip, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_IMPLEMENTS(b, RectMask2D, VorlaEngine::UI::IRectClipper);
    TARNIC_IMPLEMENTS(b, RectMask2D, VorlaEngine::IRaycastLocationFilter);
    TARNIC_METHOD(b, RectMask2D, get_canvasSpaceRect);
    TARNIC_METHOD(b, RectMask2D, get_rectTransform);
    TARNIC_METHOD(b, RectMask2D, AddTarget);
    TARNIC_METHOD(b, RectMask2D, RemoveTarget);
    TARNIC_VIRTUAL_METHOD(b, RectMask2D, RunClipping);
    TARNIC_VIRTUAL_METHOD(b, RectMask2D, IsLocationValid);
    TARNIC_VIRTUAL_METHOD(b, RectMask2D, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, RectMask2D, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, RectMask2D, OnTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, RectMask2D, OnCanvasHierarchyChanged);
})
