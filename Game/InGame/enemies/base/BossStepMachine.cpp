#include "Game/InGame/enemies/base/BossStepMachine.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game::InGame {

BossStepMachine::BossStepMachine() : State(0), Timer(0), BurstCount(0)
{
    Queue = TarnicNew<ActionQueue>(kStepCount);
    Steps = Array<Ref<ActionQueue::Step>>::New(kStepCount);
}

BossStepMachine::BossStepMachine(int32_t stepCount) : State(0), Timer(0), BurstCount(0)
{
    const int32_t count = stepCount > 0 ? stepCount : 1;
    Queue = TarnicNew<ActionQueue>(count);
    Steps = Array<Ref<ActionQueue::Step>>::New(count);
}

bool BossStepMachine::Valid(int32_t index)
{
    if (index >= 0 && index < Steps->GetLength() && Steps[index])
        return true;
    VorlaEngine::Debug::LogError(tarnic_string_new("BossStepMachine: no step bound at that index"));
    return false;
}

void BossStepMachine::Bind(int32_t index, Ref<ActionQueue::Step> step)
{
    if (index >= 0 && index < Steps->GetLength())
        Steps[index] = step;
}

void BossStepMachine::Start()
{
    State = 0;
    Queue->Clear();
    if (Valid(kMain))
        Queue->Enqueue(Steps[kMain]);
    if (Valid(kEntry))
        Queue->Enqueue(Steps[kEntry]);
}

void BossStepMachine::Switch(int32_t index)
{
    State = 0;
    Queue->Clear();
    if (Valid(index))
        Queue->Enqueue(Steps[index]);
}

void BossStepMachine::Push(int32_t index)
{
    if (Valid(index))
        Queue->Enqueue(Steps[index]);
}

void BossStepMachine::WreckBegin()
{
    Timer = 0;
    BurstCount = 0;
    State = 1;
}

int32_t BossStepMachine::WreckTick(float dt, float threshold)
{
    if (State != 1 && State != 2)
        return kWait;
    Timer -= dt;
    if (Timer > threshold)
        return kWait;
    return State == 1 ? kBurst : kFinal;
}

void BossStepMachine::WreckAfterBurst()
{
    if (++BurstCount >= kBursts) {
        Timer = kFinalWait;
        State = 2;
    } else {
        Timer += kBurstInterval;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossStepMachine, "Game.InGame", "BossStepMachine", [](TarnicClassBuilder& b) {
    typedef Game::InGame::BossStepMachine C;
    TARNIC_FIELD(b, C, Queue);
    TARNIC_FIELD(b, C, Steps);
    TARNIC_FIELD(b, C, State);
    TARNIC_FIELD(b, C, Timer);
    TARNIC_FIELD(b, C, BurstCount);
})
