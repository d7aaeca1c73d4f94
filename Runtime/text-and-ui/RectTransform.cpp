#include "Runtime/text-and-ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/TransformHierarchy.h"
#include "Runtime/text-and-ui/RectTransformAnimationBinding.h"
#include "Runtime/textures/sprites/Sprite.h"

namespace UI {

namespace {

// Position changed, marked as a change made by a rect transform.
constexpr uint32_t kRectTransformMoved = kTransformChangedPosition | kTransformChangedLoaded;
// Set in a changed notification whose position is to be taken as it stands.
constexpr int kTransformChangedKeepAnchor = 0x20;
// Awake modes that recompute without messages.
constexpr int kQuietAwakeModes = 0x1 | 0x4 | 0x8;

ReapplyDrivenPropertiesFunction gReapplyDrivenProperties = nullptr;

void OnTransformChanged(Object* receiver, int, MessagePayload* data)
{
    static_cast<RectTransform*>(receiver)->HandleTransformChanged(data != nullptr ? data->intValue : 0);
}

bool CompareApproximately(float a, float b)
{
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8e-5f);
    return std::fabs(b - a) < tolerance;
}

} // namespace

void SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function)
{
    gReapplyDrivenProperties = function;
}

bool CompareApproximately(const Vector2f& a, const Vector2f& b)
{
    return CompareApproximately(a.x, b.x) && CompareApproximately(a.y, b.y);
}

VORLA_IMPLEMENT_OBJECT_CLASS(RectTransform)
VORLA_REGISTER_ENGINE_CLASS(RectTransform, &RectTransform::InitializeClass, nullptr, &RectTransform::CleanupClass);

RectTransform::RectTransform(MemoryLabel label, CreationMode mode)
    : Transform(label, mode), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_AnchoredPosition(0.0f, 0.0f),
      m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f), m_NotYetComputed(true)
{
}

RectTransform::~RectTransform() = default;

void RectTransform::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChanged, kOnTransformChanged.parameterClassID);
    RegisterRectTransformAnimationBinding();
}

void RectTransform::CleanupClass()
{
    UnregisterRectTransformAnimationBinding();
}

void RectTransform::AwakeAfterLoad(int mode)
{
    Transform::AwakeAfterLoad(mode);
    RefreshAndNotify((mode & kQuietAwakeModes) == 0);
    RequestReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::Deactivate(int mode)
{
    Transform::Deactivate(mode);
    if (mode == 1)
        BroadcastMessage(kOnRectTransformRemoved, nullptr);
    RequestReapplyDrivenProperties();
}

void RectTransform::RequestReapplyDrivenProperties()
{
    if (gReapplyDrivenProperties != nullptr &&
        GetManagerPtrFromContext(ManagerContext::kScriptAssemblyManager) != nullptr)
        gReapplyDrivenProperties(*this);
}

void RectTransform::ResetFromContext()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(gameObject->FindComponentOfType(SpriteRenderer::kClassID));
    if (renderer == nullptr)
        return;
    Object* object = PPtrToObject(renderer->GetSprite());
    if (object == nullptr || !IsDerivedFrom(object, Sprite::kClassID)) {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    const Sprite& sprite = *static_cast<Sprite*>(object);
    const Rectf& rect = sprite.GetRect();
    const Vector2f size(rect.width / sprite.GetPixelsToUnits(), rect.height / sprite.GetPixelsToUnits());
    SetSizeDelta(size);
    if (size.x != 0.0f && size.y != 0.0f) {
        const AABB bounds = sprite.GetBounds(Vector2f(0.0f, 0.0f), false, false);
        SetPivot(Vector2f(-(bounds.m_Center.x - bounds.m_Extent.x) / size.x,
                          -(bounds.m_Center.y - bounds.m_Extent.y) / size.y));
    }
}

Rectf RectTransform::GetRect()
{
    if (m_NotYetComputed)
        RefreshAndNotify(true);
    return m_Rect;
}

void RectTransform::SetValue(Vector2f& field, const Vector2f& value)
{
    if (CompareApproximately(field, value))
        return;
    field = value;
    RefreshAndNotify(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetValue(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetValue(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetValue(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetValue(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetValue(m_Pivot, value);
}

Rectf RectTransform::CalculateRectInParent()
{
    Rectf parentRect;
    Transform* parent = GetParent();
    if (parent != nullptr && parent->GetClassIDVirtual() == kClassID)
        parentRect = static_cast<RectTransform*>(parent)->GetRect();
    const float minX = parentRect.x + parentRect.width * m_AnchorMin.x;
    const float minY = parentRect.y + parentRect.height * m_AnchorMin.y;
    const float maxX = parentRect.x + parentRect.width * m_AnchorMax.x;
    const float maxY = parentRect.y + parentRect.height * m_AnchorMax.y;
    return Rectf(minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, maxX - minX + m_SizeDelta.x,
                 maxY - minY + m_SizeDelta.y);
}

Vector3f RectTransform::CalculateLocalPosition(const Rectf& inParent) const
{
    return Vector3f(inParent.x + inParent.width * m_Pivot.x, inParent.y + inParent.height * m_Pivot.y,
                    GetLocalPosition().z);
}

int RectTransform::UpdateRectTransform(bool notify)
{
    int result = 0;
    const Rectf inParent = CalculateRectInParent();
    const Vector3f local = CalculateLocalPosition(inParent);
    const Vector3f current = GetLocalPosition();
    if (current.x != local.x || current.y != local.y || current.z != local.z) {
        SetLocalPositionNoNotify(local);
        if (notify)
            NotifyTransformChanged(kRectTransformMoved);
        result |= kLocalPositionChanged;
    }
    const Rectf rect(inParent.x - local.x, inParent.y - local.y, inParent.width, inParent.height);
    if (rect.x != m_Rect.x || rect.y != m_Rect.y || rect.width != m_Rect.width || rect.height != m_Rect.height) {
        m_Rect = rect;
        result |= kRectChanged;
    }
    m_NotYetComputed = false;
    return result;
}

bool RectTransform::RefreshChildren(bool notify)
{
    // A dimension message may destroy the child, this transform or an ancestor: the walk
    // goes on only while this transform still resolves by its instance id.
    const LiveObject<RectTransform> self(*this);
    const size_t count = GetChildCount();
    for (size_t i = 0; i < count && i < GetChildCount(); ++i) {
        Transform* child = GetChild(i);
        if (child == nullptr || child->GetClassIDVirtual() != kClassID)
            continue;
        RectTransform& rectChild = *static_cast<RectTransform*>(child);
        if ((rectChild.UpdateRectTransform(true) & kRectChanged) == 0)
            continue;
        const bool childAlive = rectChild.RefreshChildren(notify);
        if (!self.Alive())
            return false;
        if (notify && childAlive) {
            rectChild.SendMessage(kOnRectTransformDimensionsChange, nullptr);
            if (!self.Alive())
                return false;
        }
    }
    return true;
}

void RectTransform::RefreshAndNotify(bool notify)
{
    if ((UpdateRectTransform(notify) & kRectChanged) == 0)
        return;
    if (!RefreshChildren(notify))
        return;
    if (notify)
        SendMessage(kOnRectTransformDimensionsChange, nullptr);
}

void RectTransform::HandleTransformChanged(int flags)
{
    if (flags & kTransformChangedParent) {
        RefreshAndNotify(true);
        return;
    }
    if ((flags & (kTransformChangedPosition | kTransformChangedLoaded | kTransformChangedSiblingOrder)) !=
        kTransformChangedPosition)
        return;
    const Rectf inParent = CalculateRectInParent();
    const Vector3f current = GetLocalPosition();
    const Vector2f anchored(m_AnchoredPosition.x + (current.x - (inParent.x + inParent.width * m_Pivot.x)),
                            m_AnchoredPosition.y + (current.y - (inParent.y + inParent.height * m_Pivot.y)));
    if (flags & kTransformChangedKeepAnchor)
        m_AnchoredPosition = anchored;
    else
        SetAnchoredPosition(anchored);
}

void RectTransform::BeforeParentChange(Vector3f& worldPosition, Rectf& rect)
{
    rect = GetRect();
    worldPosition = GetPosition();
}

void RectTransform::AfterParentChange(const Vector3f& worldPosition, const Rectf& rect, bool notify)
{
    UpdateRectTransform(notify);
    m_SizeDelta.x += rect.width - m_Rect.width;
    m_SizeDelta.y += rect.height - m_Rect.height;
    UpdateRectTransform(notify);
    const Vector3f d = worldPosition - GetPosition();
    const Matrix4x4f m = GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    RefreshAndNotify(notify);
}

template <class TransferFunction> void RectTransform::TransferFields(TransferFunction& transfer)
{
    Transform::TransferFields(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", 0x200000);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", 0x200000);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", 0x200000);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", 0x200000);
    transfer.Transfer(m_Pivot, "m_Pivot", 0x200000);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(RectTransform)

} // namespace UI
