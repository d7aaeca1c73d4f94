// A test component that records the particle messages its GameObject receives
// ("OnParticleCollision" with the other GameObject's name, "OnParticleTrigger"), standing
// in for a script on that object, and then runs the test's reaction (as a script's handler
// would); registered with the program's classes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/gameobject/Component.h"

class ParticleMessageListener : public Component
{
    VORLA_OBJECT_CLASS(ParticleMessageListener, Component, 15)

public:
    ParticleMessageListener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    // "<message>(<receiver's GameObject><-<argument GameObject>)" in arrival order.
    static std::vector<std::string> s_Messages;
    // Run with the receiving listener after each recorded message, when set.
    static std::function<void(ParticleMessageListener&)> s_Reaction;
};

void RegisterParticleTestClasses();
