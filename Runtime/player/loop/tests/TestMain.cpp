#include "Runtime/objects/behaviour/tests/TestBehaviourDefinitions.h"
#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/player/loop/tests/TestNetworkManager.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestNetworkManager)

void RegisterLoopTestClasses()
{
    RegisterTestBehaviourClass();
    RegisterClassID(TestNetworkManager::kClassID, &TestNetworkManager::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

int main(int argc, char** argv)
{
    return RunEngineTests(argc, argv, &RegisterLoopTestClasses);
}
