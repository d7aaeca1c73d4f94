#include "Runtime/objects/behaviour/Behaviour.h"

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"
#include "Runtime/objects/gameobject/GameObject.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Behaviour)
VORLA_REGISTER_ENGINE_CLASS(Behaviour, &CreateBehaviourManagers, nullptr, &DestroyBehaviourManagers);

Behaviour::Behaviour(MemoryLabel label, CreationMode mode) : Component(label, mode), m_Enabled(0), isAddedToManager(0)
{
}

template <class TransferFunction> void Behaviour::TransferFields(TransferFunction& transfer)
{
    Component::TransferFields(transfer);
    if constexpr (!TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
        transfer.Align();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Behaviour)

// Derived behaviours defined in other libraries transfer their base fields through these.
template void Behaviour::TransferFields(StreamWriteTransfer&);
template void Behaviour::TransferFields(StreamReadTransfer&);
template void Behaviour::TransferFields(SwappedStreamReadTransfer&);
template void Behaviour::TransferFields(PPtrRemapTransfer&);
template void Behaviour::TransferFields(TypeTreeGenerator&);
template void Behaviour::TransferFields(CheckedReadTransfer&);

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(m_GameObject != nullptr && m_GameObject->IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    // A loaded flag may hold any byte: only zero and non-zero count. The flag changes before
    // the virtual call, so a callback sees the new state.
    const bool enabled = m_Enabled != 0;
    const bool added = isAddedToManager != 0;
    if (active && enabled != added) {
        isAddedToManager = enabled ? 1 : 0;
        if (enabled)
            JoinUpdateManager();
        else
            LeaveUpdateManager();
    } else if (!active && added) {
        isAddedToManager = 0;
        LeaveUpdateManager();
    }
}

void Behaviour::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    UpdateEnabledState(m_GameObject != nullptr && m_GameObject->IsActive());
}

void Behaviour::Deactivate(int mode)
{
    (void)mode;
    if (isAddedToManager) {
        isAddedToManager = 0;
        LeaveUpdateManager();
    }
}
