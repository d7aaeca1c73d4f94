// Game.StepQueue: timed steps run first in, first out; Update is false exactly on the frame
// in which a step finished.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicQueue.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace Game {

class StepQueue final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(StepQueue, System::Object)

    class Step : public System::DelegateOf<bool(float)>
    {
        TARNIC_DELEGATE(Step, bool(float))
    };

    explicit StepQueue(int32_t capacity);

    int32_t get_Count() const { return m_Queue->get_Count(); }
    void Enqueue(Ref<Step> step);
    void Clear();
    bool Update(float dt);

    Ref<System::Collections::Generic::Queue<Ref<Step>>> m_Queue;
};

} // namespace Game
