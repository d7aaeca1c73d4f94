// Game.InGame.BossStepMachine: the step machine of the mid-stage bosses and the timing of
// their wreck's explosion sequence, shared so that each boss only writes its steps.
//
// Steps are delegates bound once at Setup; the queue is a stack whose top step runs each
// frame and is popped when it returns false. Every switch into a step writes state 0 first:
// Start pushes the main step under the entry (the entry runs first), Switch replaces the
// whole stack by one step. The wreck countdown gives a burst every BurstInterval until
// BurstCount bursts, then waits FinalWait and reports the final explosion. A step index out
// of range is logged and ignored. Main thread only; nothing allocates after construction.
#pragma once

#include <cstdint>

#include "Game/framework/script/ActionQueue.h"
#include "Platform/tarnic/TarnicArray.h"

namespace Game::InGame {

class BossStepMachine final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(BossStepMachine, System::Object)

public:
    static constexpr int32_t kStepCount = 4;
    static constexpr int32_t kEntry = 0;
    static constexpr int32_t kMain = 1;
    static constexpr int32_t kEscape = 2;
    static constexpr int32_t kDestroy = 3;
    static constexpr int32_t kBursts = 12;
    static constexpr float kBurstInterval = 0.133336f;
    static constexpr float kFinalWait = 0.66668f;
    // Leftover time below which a carried rest is not run again.
    static constexpr float kMinimumRest = 1e-5f;

    // What WreckTick asks of its boss this frame.
    enum Wreck : int32_t
    {
        kWait = 0,
        kBurst = 1,
        kFinal = 2,
    };

    BossStepMachine();
    // A machine of `stepCount` steps whose stack holds as many (a boss with more steps).
    explicit BossStepMachine(int32_t stepCount);

    void Bind(int32_t index, Ref<ActionQueue::Step> step);
    void Start();
    void Switch(int32_t index);
    // Pushes step `index` on top of the stack, so it runs next; the state is left alone.
    void Push(int32_t index);
    void Update(float dt) { Queue->Update(dt); }

    // The explosion sequence from its state 1: call WreckBegin in state 0, then WreckTick
    // every frame; after a kBurst the boss plays its burst and calls WreckAfterBurst.
    void WreckBegin();
    int32_t WreckTick(float dt, float threshold);
    void WreckAfterBurst();

    // Fields in declaration order.
    Ref<ActionQueue> Queue;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    int32_t State;
    float Timer;
    int32_t BurstCount;

private:
    bool Valid(int32_t index);
};

} // namespace Game::InGame
