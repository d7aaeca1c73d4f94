#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/objects/scenes/tests/TestRenderSettings.h"

ClassTypeInfo TestRenderSettings::s_TypeInfo;
std::vector<std::string> TestRenderSettings::s_Calls;

Object* TestRenderSettings::Produce(MemoryLabel label, CreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(TestRenderSettings), alignof(TestRenderSettings), label);
    return new (memory) TestRenderSettings(label, mode);
}

void TestRenderSettings::RegisterTypeOnce()
{
    if (FindTypeInfoByClassID(LevelGameManager::kClassID) == nullptr)
        LevelGameManager::RegisterTypeOnce();
    RegisterTypeInfo(kClassID, &s_TypeInfo, &LevelGameManager::s_TypeInfo, "RenderSettings", sizeof(TestRenderSettings),
                     &TestRenderSettings::Produce, false);
}

static void RegisterSceneTestClasses()
{
    RegisterClassID(TestRenderSettings::kClassID, &TestRenderSettings::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

int main(int argc, char** argv)
{
    return RunEngineTests(argc, argv, &RegisterSceneTestClasses);
}
