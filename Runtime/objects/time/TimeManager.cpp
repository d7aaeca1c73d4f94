#include "Runtime/objects/time/TimeManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TimeManager)
VORLA_REGISTER_ENGINE_CLASS(TimeManager, nullptr, nullptr, nullptr);

namespace {

const float kNominalDelta = 0.02f;
const float kMinimumDelta = 0.00001f;
const float kMinimumFixedStep = 0.0001f;
const float kMaximumFixedStep = 10.0f;
const float kMaximumTimeScale = 100.0f;

} // namespace

TimeManager::TimeManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), skipNextAdvance(false), nominalNextDelta(false), firstFixedStep(false),
      frameCount(0), secondFrameCount(0), clockOrigin(0.0), clockAtReset(0.0), levelLoadOffset(0.0), unscaledTime(0.0),
      unscaledDeltaTime(0.0), inFixedStep(false), m_TimeScale(0.0f), maximumTimestep(0.0f)
{
    std::memset(&fixedClock, 0, sizeof(fixedClock));
    std::memset(&frameClock, 0, sizeof(frameClock));
    std::memset(&activeClock, 0, sizeof(activeClock));
    fixedClock.delta = kNominalDelta;
    ResetTime(IsPlayerRunning());
}

template <class TransferFunction> void TimeManager::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(fixedClock.delta, "Fixed Timestep", 0x800);
    transfer.Transfer(maximumTimestep, "Maximum Allowed Timestep", 0x800);
    transfer.Transfer(m_TimeScale, "m_TimeScale", 0x800);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(TimeManager)

void TimeManager::Reset()
{
    GlobalGameManager::Reset();
    fixedClock.delta = kNominalDelta;
    m_TimeScale = 1.0f;
    maximumTimestep = 1.0f / 3.0f;
}

void TimeManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    fixedClock.inverseDelta = 1.0f / fixedClock.delta;
    fixedClock.smoothedDelta = fixedClock.delta;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // Written so that a value that is not a number ends up at the bound as well: a NaN step
    // or scale would otherwise make every fixed step due forever.
    if (!(fixedClock.delta >= kMinimumFixedStep))
        fixedClock.delta = kMinimumFixedStep;
    if (fixedClock.delta > kMaximumFixedStep)
        fixedClock.delta = kMaximumFixedStep;
    if (!(maximumTimestep >= fixedClock.delta))
        maximumTimestep = fixedClock.delta;
    if (!(m_TimeScale >= 0.0f))
        m_TimeScale = 0.0f;
    if (m_TimeScale > kMaximumTimeScale)
        m_TimeScale = kMaximumTimeScale;
}

void TimeManager::ResetTime(bool playing)
{
    fixedClock.currentTime = fixedClock.previousTime = 0.0;
    frameClock.currentTime = frameClock.previousTime = 0.0;
    frameClock.delta = playing ? kNominalDelta : 0.0f;
    frameClock.inverseDelta = playing ? 1.0f / kNominalDelta : 0.0f;
    frameClock.smoothedDelta = 0.0f;
    frameClock.smoothingFactor = 0.0f;
    activeClock = frameClock;
    fixedClock.inverseDelta = 1.0f / fixedClock.delta;
    skipNextAdvance = true;
    nominalNextDelta = true;
    firstFixedStep = true;
    frameCount = 0;
    secondFrameCount = 0;
    clockOrigin = clockAtReset = GetRealClockSeconds();
    lockedElapsed = 0.0;
    unscaledTime = 0.0;
    unscaledDeltaTime = 0.0;
    levelLoadOffset = 0.0;
}

void TimeManager::Update()
{
    ++frameCount;
    ++secondFrameCount;

    if (lockedClock)
        lockedElapsed += kNominalDelta;
    const double now = ClockSeconds();
    const double unscaled = now - clockAtReset;
    unscaledDeltaTime = unscaled - unscaledTime;
    unscaledTime = unscaled;

    const double current = frameClock.currentTime;
    const float scale = m_TimeScale;
    if (skipNextAdvance) {
        skipNextAdvance = false;
        return;
    }

    double next;
    if (nominalNextDelta) {
        next = current + kNominalDelta * scale;
    } else {
        const double elapsed = (now - clockOrigin) - current;
        if (elapsed > maximumTimestep)
            next = current + maximumTimestep * scale;
        else if (elapsed < kMinimumDelta)
            next = current + kMinimumDelta * scale;
        else if (std::fabs(scale - 1.0f) <= 0.000001f)
            next = now - clockOrigin;
        else
            next = current + scale * static_cast<float>(elapsed);
    }

    frameClock.previousTime = current;
    frameClock.currentTime = next;
    frameClock.delta = static_cast<float>(next - current);
    frameClock.inverseDelta = frameClock.delta > kMinimumDelta ? 1.0f / frameClock.delta : 1.0f;

    frameClock.smoothingFactor = frameClock.smoothingFactor * 0.8f + 0.2f;
    const float weight = 0.2f / frameClock.smoothingFactor;
    frameClock.smoothedDelta = (1.0f - weight) * frameClock.smoothedDelta + weight * frameClock.delta;

    activeClock = frameClock;
    clockOrigin = now - next;

    if (nominalNextDelta) {
        nominalNextDelta = false;
        frameClock.smoothingFactor = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = fixedClock.currentTime + fixedClock.delta;
    if (next > frameClock.currentTime) {
        if (!firstFixedStep) {
            activeClock = frameClock;
            inFixedStep = false;
            return false;
        }
        fixedClock.previousTime = fixedClock.currentTime;
    } else {
        fixedClock.previousTime = fixedClock.currentTime;
        if (!firstFixedStep)
            fixedClock.currentTime = next;
    }
    activeClock = fixedClock;
    inFixedStep = true;
    firstFixedStep = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return ClockSeconds() - clockAtReset;
}

double TimeManager::ClockSeconds() const
{
    return lockedClock ? clockAtReset + lockedElapsed : GetRealClockSeconds();
}

void TimeManager::SetLockedClock(bool locked)
{
    if (locked == lockedClock)
        return;
    // The clock goes on from the last reading the frames saw (0 before the first frame), by
    // the nominal step from now on.
    lockedElapsed = unscaledTime;
    lockedClock = locked;
}

void TimeManager::DidLoadLevel()
{
    levelLoadOffset = -frameClock.currentTime;
    skipNextAdvance = true;
    nominalNextDelta = true;
}

void TimeManager::DidChangePauseState()
{
    nominalNextDelta = true;
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}
