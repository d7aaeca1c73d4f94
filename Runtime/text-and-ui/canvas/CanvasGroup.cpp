#include "Runtime/text-and-ui/canvas/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"

namespace UI {

namespace {

void OnHierarchyMessage(Object* receiver, int, MessagePayload*)
{
    static_cast<CanvasGroup*>(receiver)->Notify();
}

float ClampAlpha(float alpha)
{
    return std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(CanvasGroup)
VORLA_REGISTER_ENGINE_CLASS(CanvasGroup, &CanvasGroup::InitializeClass, nullptr, nullptr);

CanvasGroup::CanvasGroup(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
    SetEnabled(true);
}

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformParentChanged, &OnHierarchyMessage,
                           kOnTransformParentChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnTransformChildrenChanged, &OnHierarchyMessage,
                           kOnTransformChildrenChanged.parameterClassID);
}

void CanvasGroup::Reset()
{
    Behaviour::Reset();
    m_Alpha = 1.0f;
    m_Interactable = true;
    m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

template <class TransferFunction> void CanvasGroup::TransferFields(TransferFunction& transfer)
{
    Behaviour::TransferFields(transfer);
    if constexpr (!TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Alpha, "m_Alpha");
        transfer.Transfer(m_Interactable, "m_Interactable");
        transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
        transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
        transfer.Align();
        // Stored data is not trusted: NaN becomes 0 before the clamp.
        if constexpr (TransferFunction::IsReading())
            m_Alpha = ClampAlpha(m_Alpha);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(CanvasGroup)

void CanvasGroup::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if ((mode & 0x5) != 0x5)
        Notify();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_Alpha = ClampAlpha(m_Alpha);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    const float stored = ClampAlpha(alpha);
    // NaN never equals the stored value; once stored as 0 a second NaN tells nothing new.
    if (std::isnan(alpha) && stored == m_Alpha)
        return;
    m_Alpha = stored;
    Notify();
}

void CanvasGroup::SetIgnoreParentGroups(bool on)
{
    if (on == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = on;
    Notify();
}

void CanvasGroup::Notify()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (Transform* transform = GetTransformPtr())
        transform->BroadcastMessage(kOnCanvasGroupChanged, nullptr);
}

float ComputeGroupAlpha(Transform* start, Transform* stop, float base)
{
    float product = 1.0f;
    for (Transform* t = start; t != nullptr && t != stop; t = t->GetParent()) {
        GameObject* gameObject = t->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        Component* found = gameObject->FindComponentOfType(CanvasGroup::kClassID);
        if (found == nullptr)
            continue;
        const CanvasGroup& group = *static_cast<CanvasGroup*>(found);
        if (!group.GetEnabled())
            continue;
        product *= group.GetAlpha();
        if (group.GetIgnoreParentGroups())
            return product;
    }
    return product * base;
}

} // namespace UI
