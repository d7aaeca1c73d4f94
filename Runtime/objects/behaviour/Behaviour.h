// Behaviour: a component that can be switched on and off. A behaviour that is enabled and
// on an active GameObject is "added": it has joined its update lists through
// JoinUpdateManager and leaves them through LeaveUpdateManager.
#pragma once

#include <cstdint>

#include "Runtime/objects/gameobject/Component.h"

class Behaviour : public Component
{
    VORLA_OBJECT_CLASS(Behaviour, Component, 8)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Behaviour(MemoryLabel label, CreationMode mode);

    // The component part, then joins or leaves the lists as the GameObject's state says.
    void AwakeAfterLoad(int mode) override;
    // Leaves the lists when added, whatever the mode.
    void Deactivate(int mode) override;

    // The calls of the update lists; nothing by default.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Stores the flag and joins or leaves the lists; nothing when the flag is unchanged.
    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    // Enabled and on an active GameObject: the behaviour is in its update lists.
    bool IsAddedToManager() const { return isAddedToManager != 0; }

    // Joins or leaves the lists so that being added matches enabled-and-active.
    void UpdateEnabledState(bool active);

protected:
    virtual void JoinUpdateManager() = 0;
    virtual void LeaveUpdateManager() = 0;

private:
    uint8_t m_Enabled;
    uint8_t isAddedToManager;
};
