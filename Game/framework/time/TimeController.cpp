#include "Game/framework/time/TimeController.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace Game {

TimeController::TimeController()
    : m_SlowScale(1.0f), m_Flags(0), m_BaseScale(1.0f), m_Recovering(false), m_Remaining(0.0f), m_RecoveryTime(0.0f),
      m_RecoveryStart(1.0f), m_FreezeTimer(0.05f)
{
}

float TimeController::Update(float dt)
{
    if ((m_Flags & kPaused) != 0)
        return 0.0f;
    float scale = m_BaseScale;
    if ((m_Flags & kSlowMotion) != 0) {
        m_Remaining -= dt;
        if (m_Remaining < 0.0f) {
            if (m_Recovering) {
                FinishSlowMotion();
            } else {
                m_Recovering = true;
                m_RecoveryStart = m_SlowScale;
                m_Remaining += m_RecoveryTime;
                // Without a recovery there is nothing to ease through (and the ease would
                // divide by zero): the slow motion ends with its hold.
                if (!(m_RecoveryTime > 0.0f))
                    FinishSlowMotion();
            }
        }
        if ((m_Flags & kSlowMotion) != 0 && m_Recovering) {
            const float p = 1.0f - m_Remaining / m_RecoveryTime;
            m_SlowScale = m_RecoveryStart + (1.0f - m_RecoveryStart) * p * p;
        }
        scale *= m_SlowScale;
    }
    if ((m_Flags & kFreezePending) != 0) {
        if (m_FreezeTimer > 0.0f) {
            m_FreezeTimer -= dt;
            scale = 0.0f;
        } else {
            m_Flags &= ~kFreezePending;
            m_FreezeTimer = -1.0f;
            Ref<Callback> callback = m_FreezeCallback;
            m_FreezeCallback = nullptr;
            if (callback)
                callback->Invoke();
        }
    }
    VorlaEngine::Time::set_timeScale(scale);
    return scale;
}

void TimeController::FinishSlowMotion()
{
    m_Flags &= ~kSlowMotion;
    m_SlowScale = 1.0f;
    Ref<Callback> callback = m_SlowMotionCallback;
    m_SlowMotionCallback = nullptr;
    if (callback)
        callback->Invoke();
}

void TimeController::Pause()
{
    m_Flags |= kPaused;
    VorlaEngine::Time::set_timeScale(0.0f);
}

void TimeController::Resume()
{
    m_Flags &= ~kPaused;
}

void TimeController::Reset()
{
    m_Flags = 0;
    m_SlowScale = 1.0f;
    m_SlowMotionCallback = nullptr;
    // A dropped freeze never runs its callback later.
    m_FreezeCallback = nullptr;
}

void TimeController::SetSlowMotion(Ref<Callback> onComplete, float scale, float holdTime, float recoveryTime)
{
    m_Flags |= kSlowMotion;
    m_SlowScale = scale;
    m_Remaining = holdTime;
    m_RecoveryTime = recoveryTime;
    m_Recovering = false;
    m_SlowMotionCallback = onComplete;
}

void TimeController::EndSlowMotion()
{
    FinishSlowMotion();
}

void TimeController::SetRecoveryTime(float seconds)
{
    const bool recovering = (m_Flags & kSlowMotion) != 0 && m_Recovering;
    if (recovering && !(seconds > 0.0f)) {
        m_RecoveryTime = seconds;
        FinishSlowMotion();
        return;
    }
    // The ease's progress is 1 - remaining / recovery time: scaling both keeps it.
    if (recovering && m_RecoveryTime > 0.0f)
        m_Remaining *= seconds / m_RecoveryTime;
    m_RecoveryTime = seconds;
}

void TimeController::Freeze(Ref<Callback> onComplete, float seconds)
{
    m_FreezeTimer = seconds;
    m_Flags |= kFreezePending;
    m_FreezeCallback = onComplete;
}

} // namespace Game

using Game::TimeController;

TARNIC_DEFINE_DELEGATE(Game::TimeController::Callback, "Game", "TimeCallback")
TARNIC_DEFINE_CLASS(Game::TimeController, "Game", "TimeController", [](TarnicClassBuilder& b) {
    b.Field("freezeCallback", &TimeController::m_FreezeCallback);
    b.Field("slowScale", &TimeController::m_SlowScale);
    b.Field("slowMotionCallback", &TimeController::m_SlowMotionCallback);
    b.Field("flags", &TimeController::m_Flags);
    b.Field("baseScale", &TimeController::m_BaseScale);
    b.Field("recovering", &TimeController::m_Recovering);
    b.Field("remaining", &TimeController::m_Remaining);
    b.Field("recoveryTime", &TimeController::m_RecoveryTime);
    b.Field("recoveryStart", &TimeController::m_RecoveryStart);
    b.Field("freezeTimer", &TimeController::m_FreezeTimer);
    TarnicAddConstructor<TimeController>(b);
    TARNIC_METHOD(b, TimeController, Update);
    TARNIC_METHOD(b, TimeController, Pause);
    TARNIC_METHOD(b, TimeController, Resume);
    TARNIC_METHOD(b, TimeController, IsPaused);
    TARNIC_METHOD(b, TimeController, Reset);
    TARNIC_METHOD(b, TimeController, SetSlowMotion);
    TARNIC_METHOD(b, TimeController, EndSlowMotion);
    TARNIC_METHOD(b, TimeController, SetBaseScale);
    TARNIC_METHOD(b, TimeController, Freeze);
    TARNIC_METHOD(b, TimeController, GetBaseScale);
    TARNIC_METHOD(b, TimeController, GetSlowScale);
})
