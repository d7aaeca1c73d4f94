// Game.ActionQueue: a stack of timed steps run one per frame, the most recently pushed first.
// A step answers true to run again next frame and false when it is finished; at most one
// step finishes per Update. Owners push a script in reverse order so that its first step
// is on top.
#pragma once

#include <cstdint>

#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace Game {

class ActionQueue final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ActionQueue, System::Object)

    class Step : public System::DelegateOf<bool(float)>
    {
        TARNIC_DELEGATE(Step, bool(float))
    };

    explicit ActionQueue(int32_t capacity);

    void Enqueue(Ref<Step> step);
    void Clear();
    void Update(float dt);

    Ref<Array<Ref<Step>>> m_Steps;
    int32_t m_Count;
};

} // namespace Game
