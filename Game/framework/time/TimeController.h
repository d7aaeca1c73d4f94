// Game.TimeController: owns the engine's global time scale. A pause stops game time, a base
// scale multiplies everything, a slow motion holds a reduced scale and then eases back to
// normal speed, and a freeze (hit stop) stops time briefly before running a callback.
#pragma once

#include <cstdint>

#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace Game {

class TimeController final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(TimeController, System::Object)

    class Callback : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(Callback, void())
    };

    static constexpr int32_t kPaused = 1;
    static constexpr int32_t kSlowMotion = 2;
    static constexpr int32_t kFreezePending = 4;

    TimeController();

    // Advances the effects by the real frame time, sets the engine's time scale and returns it
    // (0 while paused, when the engine's scale is left alone).
    float Update(float dt);
    void Pause();
    void Resume();
    bool IsPaused() const { return (m_Flags & kPaused) != 0; }
    // Ends pause, slow motion and a pending freeze without running their callbacks.
    void Reset();
    void SetSlowMotion(Ref<Callback> onComplete, float scale, float holdTime, float recoveryTime);
    void EndSlowMotion();
    // The time a slow motion takes to ease back to normal speed; a recovery under way keeps
    // its progress.
    void SetRecoveryTime(float seconds);
    void SetBaseScale(float scale) { m_BaseScale = scale; }
    void Freeze(Ref<Callback> onComplete, float seconds);
    float GetBaseScale() const { return m_BaseScale; }
    float GetSlowScale() const { return m_SlowScale; }

    Ref<Callback> m_FreezeCallback;
    float m_SlowScale;
    Ref<Callback> m_SlowMotionCallback;
    int32_t m_Flags;
    float m_BaseScale;
    bool m_Recovering;
    float m_Remaining;
    float m_RecoveryTime;
    float m_RecoveryStart;
    float m_FreezeTimer;

private:
    void FinishSlowMotion();
};

} // namespace Game
