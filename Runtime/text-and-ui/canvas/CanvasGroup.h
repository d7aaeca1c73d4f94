// UI::CanvasGroup: fades and gates a branch of UI elements. Its alpha multiplies the
// colour alpha of every canvas renderer below it; the interactable and blocks-raycasts
// flags are served to the managed UI library. The group keeps no list of its elements: it
// tells its hierarchy (OnCanvasGroupChanged) and each renderer recomputes its alpha when
// it is synchronised. Main thread only.
#pragma once

#include "Runtime/objects/behaviour/Behaviour.h"

namespace UI {

class CanvasGroup : public Behaviour
{
    VORLA_OBJECT_CLASS(CanvasGroup, Behaviour, 225)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    CanvasGroup(MemoryLabel label, CreationMode mode);
    ~CanvasGroup() override;

    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    // Keeps the alpha in [0, 1].
    void CheckConsistency() override;
    void Reset() override;

    float GetAlpha() const { return m_Alpha; }
    // A value different from the stored one (compared before clamping) is stored clamped
    // to [0, 1] and told to the hierarchy.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_BlocksRaycasts = on; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool on);

    // OnCanvasGroupChanged to the GameObject and everything below it, when it is active.
    void Notify();

protected:
    void JoinUpdateManager() override { Notify(); }
    void LeaveUpdateManager() override { Notify(); }

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

} // namespace UI
