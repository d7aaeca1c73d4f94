// Frames of the player loop on a fake real clock, with a time manager and a delayed-call
// manager in the manager context and test behaviours that record their calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/behaviour/tests/TestBehaviour.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/PlayerPause.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

typedef std::vector<std::string> Calls;

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 50.0;
        SetRealClockSource(&FakeClock);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        m_Delayed = static_cast<DelayedCallManager*>(
            CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed);
        TestBehaviour::s_Calls.clear();
    }
    void TearDown() override
    {
        DestroySingleObject(GetDelayedCallManagerPtr());
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        DestroySingleObject(m_Time);
        SetRealClockSource(nullptr);
        SetPlayerPause(kPlayerRunning);
    }

    TestBehaviour& Add(const char* label, BaseBehaviourManager& list)
    {
        TestBehaviour* behaviour = static_cast<TestBehaviour*>(
            CreateObjectByClassID(TestBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        behaviour->label = label;
        behaviour->list = &list;
        behaviour->SetEnabled(true);
        behaviour->UpdateEnabledState(true);
        m_Objects.push_back(behaviour);
        return *behaviour;
    }
    Calls Frame(double realSeconds)
    {
        gNow += realSeconds;
        TestBehaviour::s_Calls.clear();
        PlayerLoop();
        return TestBehaviour::s_Calls;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    std::vector<Object*> m_Objects;
};

} // namespace
