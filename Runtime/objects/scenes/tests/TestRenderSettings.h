// A per-scene manager under the RenderSettings class id and name that records how it was
// set up.
#pragma once

#include <string>
#include <vector>

#include "Runtime/objects/managers/GameManager.h"

class TestRenderSettings : public LevelGameManager
{
public:
    static constexpr int32_t kClassID = 104;
    static ClassTypeInfo s_TypeInfo;
    static void RegisterTypeOnce();
    static Object* Produce(MemoryLabel label, CreationMode mode);

    TestRenderSettings(MemoryLabel label, CreationMode mode) : LevelGameManager(label, mode) {}
    int32_t GetClassIDVirtual() const override { return kClassID; }
    void Reset() override { s_Calls.push_back("Reset"); }
    void AwakeAfterLoad(int mode) override { s_Calls.push_back("AwakeAfterLoad" + std::to_string(mode)); }
    void SetName(const char* name) override
    {
        s_Calls.push_back(std::string("SetName ") + name);
        m_Name = name;
    }
    const char* GetName() const override { return m_Name.c_str(); }

    std::string m_Name;
    static std::vector<std::string> s_Calls;
};
