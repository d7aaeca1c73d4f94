#include "Runtime/animation/director/tests/DirectorTestSupport.h"

#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestDirectorPlayer)

void CountingPlayable::PrepareFrame(const DirectorFrameData& frame)
{
    ++prepares;
    if (CurrentThreadIsMainThread())
        ++preparedOnMainThread;
    if (onPrepare)
        onPrepare(*this);
    Playable::PrepareFrame(frame);
}

void CountingPlayable::ProcessFrame(int32_t port, const DirectorFrameData& frame, DirectorPlayer* player,
                                    ScriptingObjectPtr playerData)
{
    ++processes;
    if (onProcess)
        onProcess(*this);
    Playable::ProcessFrame(port, frame, player, playerData);
}

void TestDirectorPlayer::SetGraphPhase()
{
    if (GetGraph() != nullptr)
        PlayableGraphSetPhase(*GetGraph(), phase);
}

void TestDirectorPlayer::OnGraphTopologyChanged(const DirectorFrameData&, Playable*, int32_t)
{
    ++topologyChanges;
    if (!CurrentThreadIsMainThread())
        ++topologyChangesOffMainThread;
}

CountingPlayable* NewCountingPlayable()
{
    return VorlaNew<CountingPlayable>(kMemLabelDirector);
}

void EnsureTimeManager()
{
    if (GetTimeManagerPtr() != nullptr)
        return;
    Object* clock = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    SetManagerInContext(ManagerContext::kTimeManager, clock);
    clock->Reset();
    clock->AwakeAfterLoad(0);
}

void RegisterDirectorTestClasses()
{
    RegisterClassID(TestDirectorPlayer::kClassID, &TestDirectorPlayer::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

// The graphics start-up brings the job queue, so all-native graphs are prepared on workers.
VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics, .registerClasses = &RegisterDirectorTestClasses});
