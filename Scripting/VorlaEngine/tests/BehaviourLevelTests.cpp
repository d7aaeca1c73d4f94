// Behaviour, ScriptBehaviour and ManagedAsset through their managed members, called by a
// script in a loaded "level0" from its Update in the player loop.
#include <gtest/gtest.h>

#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/ios/SendMessageQueue.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

// Inside the namespace, Object and GameObject name the managed classes.
namespace VorlaEngine::behaviour_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Record;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;

namespace {

typedef ProbeLevelTest ScriptBehaviours;

Ref<Probe> gRemoved;

} // namespace

TEST_F(ScriptBehaviours, StartCoroutineByNameWithOrWithoutValue)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        EXPECT_TRUE(static_cast<bool>(probe.StartCoroutine(Text("Run"))));
        EXPECT_TRUE(static_cast<bool>(probe.StartCoroutine(Text("Run"), nullptr)));
        EXPECT_EQ((std::vector<std::string>{"run", "run"}), Record().events);
    });
    Frame();
    EXPECT_EQ((std::vector<std::string>{"run", "run", "run.resumed", "run.resumed"}), Record().events);

    InUpdate([&](Probe& probe) {
        EXPECT_EQ("System.NullReferenceException: (null)",
                  Thrown([&] { probe.StartCoroutine(Ref<System::String>()); }));
        EXPECT_EQ("System.NullReferenceException: (null)",
                  Thrown([&] { probe.StopCoroutine(Ref<System::Collections::IEnumerator>()); }));
        // A second probe, removed: its wrapper has id 0.
        gRemoved = static_cast<Probe*>(
            probe.get_gameObject()
                ->AddComponent(static_cast<System::Type*>(ManagedClassGetSystemType(Probe::StaticClass())))
                .Get());
        Object::DestroyImmediate(gRemoved);
        EXPECT_EQ(0, gRemoved->GetInstanceID());
        EXPECT_EQ("System.ArgumentException: Coroutines can only be started from a ScriptBehaviour",
                  Thrown([&] { gRemoved->StartCoroutine(Text("Run")); }));
        EXPECT_EQ("System.ArgumentException: Coroutines can only be stopped on a ScriptBehaviour",
                  Thrown([&] { gRemoved->StopCoroutine(probe.Run()); }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { gRemoved->get_enabled(); }));
    });
    gRemoved = nullptr;
}

TEST_F(ScriptBehaviours, CancelInvokeWithoutNameCancelsAll)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        probe.Invoke(Text("Tick"), 0.05f);
        probe.InvokeRepeating(Text("Tick"), 0.05f, 0.05f);
        probe.Invoke(Text("Other"), 0.05f);
        EXPECT_TRUE(probe.IsInvoking());
        EXPECT_TRUE(probe.IsInvoking(Text("Tick")));
        probe.CancelInvoke(Text("Other"));
        EXPECT_FALSE(probe.IsInvoking(Text("Other")));
        EXPECT_TRUE(probe.IsInvoking(Text("Tick")));
        probe.CancelInvoke();
        EXPECT_FALSE(probe.IsInvoking());
    });
    Frame();
    Frame();
    EXPECT_TRUE(Record().events.empty());
}

TEST_F(ScriptBehaviours, EnabledAndTheGUILayoutFlag)
{
    std::vector<::ScriptBehaviour*> loaded = LoadProbes();
    InUpdate([&](Probe& probe) {
        EXPECT_TRUE(probe.get_enabled());
        EXPECT_TRUE(probe.get_isActiveAndEnabled());
        probe.set_enabled(false);
        EXPECT_FALSE(probe.get_isActiveAndEnabled());
        probe.set_enabled(true);
        probe.get_gameObject()->SetActive(false);
        EXPECT_TRUE(probe.get_enabled());
        EXPECT_FALSE(probe.get_isActiveAndEnabled());
        probe.get_gameObject()->SetActive(true);
        probe.set_useGUILayout(false);
        EXPECT_FALSE(probe.get_useGUILayout());
    });
    EXPECT_FALSE(loaded[0]->GetUseGUILayout());
}

TEST_F(ScriptBehaviours, ANewManagedAssetWarnsAndGetsANativeObject)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        LogCapture log;
        Ref<EngineApiObjects::Notes> notes = TarnicNew<EngineApiObjects::Notes>();
        EXPECT_TRUE(log.Contains("Notes must be instantiated using the ManagedAsset.CreateInstance method instead of "
                                 "new Notes."));
        ASSERT_NE(0, notes->GetInstanceID());
        EXPECT_EQ(114, static_cast<::Object*>(notes->m_NativeObject)->GetClassID());
        Object::DestroyImmediate(notes);
    });
}

// CreateInstance by name: a script whose class is not a ManagedAsset logs the reason and
// gives null; a ManagedAsset script gives an instance bound to that script.
TEST_F(ScriptBehaviours, CreateInstanceByNameNeedsAManagedAssetScript)
{
    LoadProbes();
    ScriptAsset* probeScript = CreateScriptAssetForClass(Probe::StaticClass());
    ScriptAsset* notes = CreateScriptAssetForClass(EngineApiObjects::Notes::StaticClass());
    ASSERT_NE(nullptr, probeScript);
    ASSERT_NE(nullptr, notes);
    InUpdate([&](Probe&) {
        LogCapture log;
        EXPECT_FALSE(static_cast<bool>(ManagedAsset::CreateInstance(Text("Probe"))));
        EXPECT_TRUE(log.Contains(
            "Instance of Probe couldn't be created. The the script class needs to derive from ManagedAsset."))
            << (log.messages.empty() ? "" : log.messages.back());

        Ref<ManagedAsset> created = ManagedAsset::CreateInstance(Text("Notes"));
        ASSERT_TRUE(static_cast<bool>(created));
        EXPECT_EQ(EngineApiObjects::Notes::StaticClass(), created->GetClass());
        auto* native = static_cast<::ScriptBehaviour*>(created->m_NativeObject);
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(notes->GetInstanceID(), native->GetScriptInstanceID());
        Object::DestroyImmediate(created);
    });
    DestroyObjectImmediate(notes);
    DestroyObjectImmediate(probeScript);
}

// A receiver that destroys its own GameObject and then throws: the exception is logged,
// nothing touches the freed behaviour, and the frame goes on. Through the managed
// SendMessage, a coroutine started by name, and the native-to-script queue of the player
// loop. (The sanitized build catches a read of the freed behaviour.)
TEST_F(ScriptBehaviours, AReceiverThatDestroysItsObjectAndThrowsIsLoggedAndLeftAlone)
{
    const std::function<void(Probe&)> destroyAndThrow = [](Probe& probe) {
        Object::DestroyImmediate(probe.get_gameObject());
        tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "gone");
    };
    const std::function<void(Probe&)> deliveries[] = {
        [](Probe& probe) { probe.get_gameObject()->SendMessage(Text("OnPing")); },
        [](Probe& probe) { EXPECT_FALSE(static_cast<bool>(probe.StartCoroutine(Text("OnPing")))); },
        [](Probe&) { QueueSendMessage("Ship", "OnPing", ""); },
    };
    for (size_t i = 0; i < std::size(deliveries); ++i) {
        std::vector<::ScriptBehaviour*> loaded = LoadProbes(2);
        const int32_t objectID = loaded[0]->GetGameObjectPtr()->GetInstanceID();
        Record().onPing = destroyAndThrow;
        LogCapture log;
        InUpdate(deliveries[i]);
        Frame();
        EXPECT_EQ(nullptr, ::Object::IDToPointer(objectID)) << i;
        // One receiver ran: the other went with the object.
        EXPECT_EQ(1u, Record().pings.size()) << i;
        EXPECT_TRUE(log.Contains("InvalidOperationException: gone")) << i;
        Record() = EngineApiObjects::ProbeRecord();
    }
}

// A receiver that destroys its own GameObject and returns a coroutine: the coroutine is not
// started on the freed behaviour.
TEST_F(ScriptBehaviours, ACoroutineReturnedByAReceiverThatDestroyedItselfIsNotStarted)
{
    const std::function<void(Probe&)> deliveries[] = {
        [](Probe& probe) { probe.get_gameObject()->SendMessage(Text("OnVanish")); },
        [](Probe& probe) { EXPECT_FALSE(static_cast<bool>(probe.StartCoroutine(Text("OnVanish")))); },
        [](Probe&) { QueueSendMessage("Ship", "OnVanish", ""); },
    };
    for (size_t i = 0; i < std::size(deliveries); ++i) {
        std::vector<::ScriptBehaviour*> loaded = LoadProbes();
        const int32_t objectID = loaded[0]->GetGameObjectPtr()->GetInstanceID();
        Record().onPing = [](Probe& probe) { Object::DestroyImmediate(probe.get_gameObject()); };
        InUpdate(deliveries[i]);
        Frame();
        EXPECT_EQ(nullptr, ::Object::IDToPointer(objectID)) << i;
        EXPECT_TRUE(Record().events.empty()) << i << ": " << Record().events.size() << " coroutine steps ran";
        Record() = EngineApiObjects::ProbeRecord();
    }
}

} // namespace VorlaEngine::behaviour_level_tests
