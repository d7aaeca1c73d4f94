// Game.StateMachine: a fixed set of full-screen states, each a prefab loaded by resource
// name whose component implements Game.IGameState, and at most one of them current. The
// game uses state 0 as its screen fader. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/states/IGameState.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace Game {

class StateMachine final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(StateMachine, System::Object)

    // Loads and instantiates every named prefab and calls its state's Init (root); an empty
    // or null name leaves its slot null. A missing prefab or one without a state raises the
    // null-reference error, and the states after it are not made.
    StateMachine(Ref<VorlaEngine::Transform> root, Ref<Array<Ref<System::String>>> names);

    // Covers the screen with state index (shown first when it was not current).
    void ChangeState(int32_t index, float duration, float r, float g, float b, float a);
    // Reveals with state index; another current state is hidden, the target not shown.
    void ChangeStateB(int32_t index, float duration, float r, float g, float b, float a);
    void ChangeStateC(int32_t index, float duration);
    // Drops the current state in a frame where it neither keeps running nor fades.
    void Update(float deltaTime);
    bool HasState() { return m_CurrentIndex >= 0; }
    // The current state's IsFading; false without a current state.
    bool IsBusy();
    // Its negation, false too without a current state.
    bool IsIdle();

    Ref<Array<Ref<IGameState>>> m_States;
    Ref<IGameState> m_Current;
    int32_t m_CurrentIndex;

private:
    Ref<IGameState> Enter(int32_t index, bool showFromOther);
};

} // namespace Game
