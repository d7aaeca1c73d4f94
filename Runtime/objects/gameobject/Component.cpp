#include "Runtime/objects/gameobject/Component.h"

#include "Runtime/objects/gameobject/BuiltinClassIDs.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/ObjectPointerTransfer.h"
#include "Runtime/objects/transform/Transform.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Component)
VORLA_REGISTER_ENGINE_CLASS(Component, nullptr, nullptr, nullptr);

Component::Component(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr) {}

Component::~Component() {}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return ClassIDToString(GetClassIDVirtual());
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    // A game object that never became a live object (its load was dropped) is not adopted.
    if (Object::IDToPointer(m_GameObject->GetInstanceID()) != m_GameObject) {
        m_GameObject = nullptr;
        return;
    }
    // A game object keeps one transform. The stored transform that names it takes the place
    // of one made during the repair (the object's own check adds one when none is listed);
    // a second stored one is not adopted (the hierarchy would reach the object through both
    // and free it twice).
    const int32_t classID = GetClassIDVirtual();
    if (classID == kTransformClassID || classID == kRectTransformClassID) {
        if (Transform* existing = m_GameObject->GetTransform()) {
            const bool madeByRepair = !existing->IsPersistent() && IsPersistent() && existing->GetChildCount() == 0 &&
                                      existing->GetParent() == nullptr;
            if (!madeByRepair) {
                ErrorFormatObject(m_GameObject->GetInstanceID(),
                                  "CheckConsistency: GameObject already has a transform; the %s that names it is left "
                                  "without one.",
                                  ClassIDToString(classID));
                m_GameObject = nullptr;
                return;
            }
            m_GameObject->RemoveComponentAtIndex(m_GameObject->GetComponentIndex(existing));
            DestroySingleObject(existing);
        }
    }
    ErrorFormatObject(m_GameObject->GetInstanceID(),
                      "CheckConsistency: GameObject does not reference component %s. Fixing.",
                      ClassIDToString(GetClassIDVirtual()));
    m_GameObject->AppendComponent(*this);
    // The transform is the object's first component.
    if (classID == kTransformClassID || classID == kRectTransformClassID)
        m_GameObject->EnsureSingleTransform(false, true);
}

Transform* Component::GetTransformPtr() const
{
    return m_GameObject != nullptr ? m_GameObject->GetTransform() : nullptr;
}

void Component::SendMessage(const EngineMessage& message, MessagePayload* data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::ReportReferencedIDs(dynamic_array<int32_t>& ids) const
{
    ids.push_back(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0);
}

template <class TransferFunction> void Component::TransferFields(TransferFunction& transfer)
{
    if ((transfer.GetFlags() & kTransferWholeObjectCopy) == 0)
        TransferObjectPointer(m_GameObject, "m_GameObject", transfer, 0x10041);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Component)

// Derived classes start their bodies with the Component part.
template void Component::TransferFields(StreamWriteTransfer&);
template void Component::TransferFields(StreamReadTransfer&);
template void Component::TransferFields(SwappedStreamReadTransfer&);
template void Component::TransferFields(PPtrRemapTransfer&);
template void Component::TransferFields(TypeTreeGenerator&);
template void Component::TransferFields(CheckedReadTransfer&);
