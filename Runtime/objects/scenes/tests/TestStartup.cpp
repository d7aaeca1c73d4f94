#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/scenes/tests/TestRenderSettings.h"
#include "Runtime/testing/TestProgram.h"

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

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .registerClasses = &RegisterSceneTestClasses});
