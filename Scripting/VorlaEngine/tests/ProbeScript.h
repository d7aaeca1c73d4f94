// Test helper: the script the engine API tests drive. Its Update runs the test's step (once
// per frame), its OnPing receives messages, Run is a coroutine and Tick a method for Invoke;
// each records what happened in plain globals the tests read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace EngineApiObjects {

class Probe : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Probe, VorlaEngine::ScriptBehaviour)
    void Update();
    void OnPing();
    Ref<System::Collections::IEnumerator> Run();
    // Runs the onPing step, then gives the Run coroutine (a receiver that may destroy itself
    // and still return a coroutine).
    Ref<System::Collections::IEnumerator> OnVanish();
    void Tick();
};

// A script data object.
class Notes : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS(Notes, VorlaEngine::ManagedAsset)
    int32_t m_Count;
};

struct ProbeRecord
{
    std::function<void(Probe&)> step;   // run by the next Update, then cleared
    std::function<void(Probe&)> onPing; // run by every OnPing
    std::vector<int32_t> pings;         // instance ids of the receivers, in order
    std::vector<std::string> events;    // "run", "run.resumed", "tick"
};
ProbeRecord& Record();

// "Class: message" of the managed exception the call throws, or "" when it throws nothing.
inline std::string Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        System::Exception* exception = wrapper.GetException();
        return tarnic_class_get_full_name(exception->GetClass()) + ": " +
               tarnic_string_to_utf8(exception->get_Message().Get());
    }
    return std::string();
}

inline Ref<System::String> Text(const char* utf8)
{
    return tarnic_string_new(utf8);
}

inline std::string Utf8(const Ref<System::String>& text)
{
    return tarnic_string_to_utf8(text.Get());
}

} // namespace EngineApiObjects

// A loaded "level0" whose GameObject holds one Probe (or more); InUpdate runs a step inside
// the script's Update in the next frame of the player loop.
class ProbeLevelTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        EngineApiObjects::Record() = EngineApiObjects::ProbeRecord();
    }
    void TearDown() override
    {
        EngineApiObjects::Record() = EngineApiObjects::ProbeRecord();
        LoadedLevelTest::TearDown();
    }
    // The loaded probes' native behaviours.
    std::vector<::ScriptBehaviour*> LoadProbes(size_t count = 1)
    {
        std::vector<ScriptingClassPtr> classes(count, EngineApiObjects::Probe::StaticClass());
        std::vector<::ScriptBehaviour*> loaded = LoadLevel(classes, true);
        EXPECT_EQ(count, loaded.size());
        Frame();
        return loaded;
    }
    void InUpdate(std::function<void(EngineApiObjects::Probe&)> step)
    {
        EngineApiObjects::Record().step = std::move(step);
        Frame();
        EXPECT_FALSE(EngineApiObjects::Record().step) << "the step did not run";
    }
};
