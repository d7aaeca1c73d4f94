#include "Runtime/text-and-ui/RectTransform.h"

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/messages/EngineMessages.h"

VORLA_IMPLEMENT_OBJECT_CLASS(RectTransform)
VORLA_REGISTER_ENGINE_CLASS(RectTransform, nullptr, nullptr, nullptr);

RectTransform::RectTransform(MemoryLabel label, CreationMode mode) : Transform(label, mode) {}

void RectTransform::AwakeAfterLoad(int mode)
{
    Transform::AwakeAfterLoad(mode);
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
}

void RectTransform::Deactivate(int mode)
{
    Transform::Deactivate(mode);
    if (mode == 1)
        BroadcastMessage(kOnRectTransformRemoved, nullptr);
}

void RectTransform::SaveLayoutState()
{
    m_SavedWorldPosition = GetPosition();
}

void RectTransform::RestoreLayoutState(int mode)
{
    (void)mode;
    // The anchored position follows the local position that puts the element back at its
    // saved world position under the new parent.
    const Vector3f local =
        GetParent() != nullptr ? GetParent()->InverseTransformPoint(m_SavedWorldPosition) : m_SavedWorldPosition;
    m_AnchoredPosition = Vector2f(local.x, local.y);
}

void RectTransform::OnMergedLocalPosition(const Vector3f& position)
{
    m_AnchoredPosition = Vector2f(position.x, position.y);
}

template <class TransferFunction> void RectTransform::TransferFields(TransferFunction& transfer)
{
    Transform::TransferFields(transfer);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(RectTransform)

