// Definitions of the test behaviour class: included by exactly one file of a test program.
#pragma once

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/tests/TestBehaviour.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestBehaviour)

std::vector<std::string> TestBehaviour::s_Calls;

void RegisterTestBehaviourClass()
{
    RegisterClassID(TestBehaviour::kClassID, &TestBehaviour::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
