// The time manager owns game time: a frame clock advanced once per frame from the real
// clock (scaled and clamped), and a fixed clock stepped in whole fixed steps behind it.
// While a fixed step runs the active clock is the fixed one, otherwise the frame one.
#pragma once

#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

struct ClockState
{
    double currentTime;
    double previousTime;
    float delta;
    float smoothedDelta;   // frame clock only
    float smoothingFactor; // frame clock only
    float inverseDelta;
};

class TimeManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(TimeManager, GlobalGameManager, 5)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    TimeManager(MemoryLabel label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    // Clamps loaded values into their valid ranges.
    void CheckConsistency() override;
    void Reset() override;

    // Advances the frame clock; once per frame.
    virtual void Update();
    // Called before each fixed update: true when a fixed step is due (and entered).
    bool StepFixedTime();

    // Accepted from 0 to 100; anything else is reported and ignored.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }
    double GetRealtimeSinceStartup() const;
    // A counted run's clock: every real-time reading (the unscaled times and the time since
    // start-up) advances by the nominal 0.02 s per frame instead of the machine's clock,
    // so that what waits for real time waits the same frames on every run.
    void SetLockedClock(bool locked);
    bool IsClockLocked() const { return lockedClock; }

    void ResetTime(bool playing);
    // After a scene load has replaced the level.
    void DidLoadLevel();
    // Whenever the player's pause state changes.
    void DidChangePauseState();

    double GetCurTime() const { return activeClock.currentTime; }
    float GetDeltaTime() const { return activeClock.delta; }
    float GetSmoothDeltaTime() const { return activeClock.smoothedDelta; }
    float GetInvDeltaTime() const { return activeClock.inverseDelta; }
    double GetTimeSinceLevelLoad() const { return activeClock.currentTime + levelLoadOffset; }
    double GetFixedTime() const { return fixedClock.currentTime; }
    float GetFixedDeltaTime() const { return fixedClock.delta; }
    void SetFixedDeltaTime(float step) { fixedClock.delta = step; }
    float GetMaximumDeltaTime() const { return maximumTimestep; }
    void SetMaximumDeltaTime(float step) { maximumTimestep = step; }
    double GetFrameTime() const { return frameClock.currentTime; }
    int GetFrameCount() const { return frameCount; }
    int GetSecondFrameCount() const { return secondFrameCount; }
    double GetUnscaledTime() const { return unscaledTime; }
    double GetUnscaledDeltaTime() const { return unscaledDeltaTime; }
    // Added to the current time for the shader time vectors.
    double GetShaderTimeOffset() const { return shaderTimeOffset; }
    bool IsUsingFixedTimeStep() const { return inFixedStep; }
    const ClockState& GetActiveClock() const { return activeClock; }
    const ClockState& GetFrameClock() const { return frameClock; }
    const ClockState& GetFixedClock() const { return fixedClock; }

private:
    ClockState fixedClock; // its delta is the serialized fixed step
    ClockState frameClock;
    ClockState activeClock; // copy of the clock that is current
    bool skipNextAdvance;   // the next Update only clears this flag
    bool nominalNextDelta;  // the next advance is 0.02 x scale instead of the measured time
    bool firstFixedStep;    // the next fixed step runs without advancing the fixed clock
    int frameCount;
    int secondFrameCount;
    // The machine's clock, or the locked one.
    double ClockSeconds() const;
    bool lockedClock = false;
    double lockedElapsed = 0.0; // the locked clock's seconds since the reset
    double clockOrigin;         // real clock reading of frame time 0
    double clockAtReset;
    double levelLoadOffset; // minus the frame time of the last level load
    double unscaledTime;
    double unscaledDeltaTime;
    bool inFixedStep;
    float m_TimeScale;
    float maximumTimestep;
    double shaderTimeOffset = 0.0;
};

// The manager in slot 7 of the manager context; the pointer form is null when absent.
TimeManager* GetTimeManagerPtr();
TimeManager& GetTimeManager();
