// A component that records the layout messages its GameObject receives, in order.
#pragma once

#include <string>
#include <vector>

#include "Runtime/objects/gameobject/Component.h"

struct RecordedLayoutMessage
{
    std::string message;
    std::string gameObject;
    int32_t flags;
};

class TestLayoutRecorder : public Component
{
    VORLA_OBJECT_CLASS(TestLayoutRecorder, Component, 7)

public:
    TestLayoutRecorder(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static std::vector<RecordedLayoutMessage> s_Received;
};
