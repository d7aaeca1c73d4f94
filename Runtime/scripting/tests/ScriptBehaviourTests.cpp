// Script components through the paths the player takes: scenes written and loaded through
// the persistent manager and the awake queue, frames of the player loop; the fixed message
// order, calls by name, coroutines and Invoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/cloning/Cloning.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneLoadMode.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loading/LoadSceneOperation.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/behaviour/ScriptCoroutine.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"

namespace BehaviourScripts {

using System::Collections::IEnumerator;
using VorlaEngine::ScriptBehaviour;

std::vector<std::string> gCalls;
// Test hooks the scripts call with their native behaviour.
std::function<void(::ScriptBehaviour&, const char*)> gOnCall;

void Record(TarnicObject* self, const char* what)
{
    gCalls.push_back(what);
    if (gOnCall)
        gOnCall(*static_cast<::ScriptBehaviour*>(static_cast<VorlaEngine::Object*>(self)->m_NativeObject), what);
}

TarnicCoroutine StartBody(TarnicObject* self)
{
    Record(self, "Start");
    co_yield nullptr;
    Record(self, "Start.resumed");
}

class Recorder : public ScriptBehaviour
{
    TARNIC_CLASS(Recorder, ScriptBehaviour)
    void Awake() { Record(this, "Awake"); }
    void OnEnable() { Record(this, "OnEnable"); }
    Ref<IEnumerator> Start() { return StartBody(this); }
    void Update() { Record(this, "Update"); }
    void OnDisable() { Record(this, "OnDisable"); }
    void OnDestroy() { Record(this, "OnDestroy"); }

    int32_t m_Lives;
    float m_Speed;
};

class Tagged : public ScriptBehaviour
{
    TARNIC_CLASS(Tagged, ScriptBehaviour)
    void Awake() { Record(this, "Tagged.Awake"); }
    void OnEnable() { Record(this, "Tagged.OnEnable"); }
    void Start() { Record(this, "Tagged.Start"); }

    Ref<System::String> m_Label;
    int32_t m_Count;
};

// An Update of its own, and a class that inherits it.
class Relay : public ScriptBehaviour
{
    TARNIC_CLASS(Relay, ScriptBehaviour)
    void Update() { Record(this, "Relay.Update"); }
};
class RelayChild : public Relay
{
    TARNIC_CLASS(RelayChild, Relay)
};

class Callee : public ScriptBehaviour
{
    TARNIC_CLASS(Callee, ScriptBehaviour)
    void Speed(float value) { gCalls.push_back("Speed " + std::to_string(value)); }
    void Count(int32_t value) { gCalls.push_back("Count " + std::to_string(value)); }
    void Name(Ref<System::String> value) { gCalls.push_back("Name " + tarnic_string_to_utf8(value.Get())); }
    void Pair(int32_t, int32_t) { gCalls.push_back("Pair"); }
    void Tick() { gCalls.push_back("Tick"); }
    void Tock() { gCalls.push_back("Tock"); }
};

TarnicCoroutine Wait(TarnicObject* self, float seconds)
{
    Record(self, "wait");
    co_yield TarnicNew<VorlaEngine::WaitForSeconds>(seconds);
    Record(self, "waited");
}

TarnicCoroutine Child(TarnicObject* self)
{
    Record(self, "child");
    co_yield nullptr;
    Record(self, "child.end");
}

TarnicCoroutine Parent(TarnicObject* self)
{
    Record(self, "parent");
    co_yield Child(self);
    Record(self, "parent.resumed");
}

TarnicCoroutine Loop(TarnicObject* self)
{
    for (;;) {
        Record(self, "loop");
        co_yield nullptr;
    }
}

TarnicCoroutine Nothing(TarnicObject* self)
{
    Record(self, "nothing");
    co_return;
}

TarnicCoroutine WaitOn(TarnicObject* self, Ref<VorlaEngine::Coroutine> other)
{
    co_yield other;
    Record(self, "waiter.resumed");
}

Ref<VorlaEngine::AsyncOperation> gOperation;

TarnicCoroutine WaitFixed(TarnicObject* self)
{
    Record(self, "wait fixed");
    co_yield TarnicNew<VorlaEngine::WaitForFixedUpdate>();
    Record(self, "after fixed");
}

TarnicCoroutine WaitEnd(TarnicObject* self)
{
    Record(self, "wait end");
    co_yield TarnicNew<VorlaEngine::WaitForEndOfFrame>();
    Record(self, "end of frame");
}

TarnicCoroutine WaitOperation(TarnicObject* self)
{
    Record(self, "wait load");
    co_yield gOperation.Get();
    Record(self, "loaded");
}

// Waits for the load, then takes two more steps: the test's hook stops or destroys the
// behaviour in the first of them.
TarnicCoroutine WaitOperationThenStep(TarnicObject* self)
{
    co_yield gOperation.Get();
    Record(self, "loaded");
    co_yield nullptr;
    Record(self, "after load");
    co_yield nullptr;
    Record(self, "resumed after stop");
}

// Records the frame's phases around its waits.
class Phases : public ScriptBehaviour
{
    TARNIC_CLASS(Phases, ScriptBehaviour)
    void FixedUpdate() { Record(this, "FixedUpdate"); }
    void Update() { Record(this, "Update"); }
    void LateUpdate() { Record(this, "LateUpdate"); }
    Ref<IEnumerator> Fixed() { return WaitFixed(this); }
    Ref<IEnumerator> End() { return WaitEnd(this); }
    Ref<IEnumerator> Operation() { return WaitOperation(this); }
    Ref<IEnumerator> OperationThenStep() { return WaitOperationThenStep(this); }
};

class Steps : public ScriptBehaviour
{
    TARNIC_CLASS(Steps, ScriptBehaviour)
    Ref<IEnumerator> Waiting() { return Wait(this, 0.5f); }
    Ref<IEnumerator> Nested() { return Parent(this); }
    Ref<IEnumerator> Looping() { return Loop(this); }
    Ref<IEnumerator> Empty() { return Nothing(this); }
};

class Listener : public ScriptBehaviour
{
    TARNIC_CLASS(Listener, ScriptBehaviour)
    void OnBecameVisible() { gCalls.push_back("OnBecameVisible"); }
    void OnAnimatorIK(int32_t layer) { gCalls.push_back("OnAnimatorIK " + std::to_string(layer)); }
};

class Linked : public ScriptBehaviour
{
    TARNIC_CLASS(Linked, ScriptBehaviour)
    Ref<VorlaEngine::Transform> m_Body;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_Parts;
    int32_t m_Count;
};

// A script naming script components of the same file: the one after it, and both of them
// through an array.
class Pointer : public ScriptBehaviour
{
    TARNIC_CLASS(Pointer, ScriptBehaviour)
    Ref<Tagged> m_Next;
    Ref<Array<Ref<Tagged>>> m_All;
};

// Two scripts as written (Old) and as the reading program has them (New): the ship's
// m_Speed became m_Pace (a registered rename), m_Dropped went, m_Shield came and its
// references became Transforms; the gun lost m_Label and gained m_Heat.
class ShipOld : public ScriptBehaviour
{
    TARNIC_CLASS(ShipOld, ScriptBehaviour)
    int32_t m_Lives;
    float m_Speed;
    int32_t m_Dropped;
    Ref<VorlaEngine::Object> m_Body;
    Ref<VorlaEngine::Object> m_Target;
};
class ShipNew : public ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ShipNew, ScriptBehaviour)
    ShipNew() : m_Shield(42) {}
    int32_t m_Lives;
    float m_Pace;
    int32_t m_Shield;
    Ref<VorlaEngine::Transform> m_Body;
    Ref<VorlaEngine::Transform> m_Target;
};
class GunOld : public ScriptBehaviour
{
    TARNIC_CLASS(GunOld, ScriptBehaviour)
    Ref<Array<int32_t>> m_Barrels;
    Ref<System::String> m_Label;
};
class GunNew : public ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(GunNew, ScriptBehaviour)
    GunNew() : m_Heat(7) {}
    Ref<Array<int32_t>> m_Barrels;
    int32_t m_Heat;
};

// Script fields named like the component's own (m_Name, m_Enabled): as written (Old) and
// as the reading program has them (New).
class HullOld : public ScriptBehaviour
{
    TARNIC_CLASS(HullOld, ScriptBehaviour)
    Ref<System::String> m_Name;
    Ref<System::String> m_Label;
};
class HullNew : public ScriptBehaviour
{
    TARNIC_CLASS(HullNew, ScriptBehaviour)
    Ref<System::String> m_Name;
    Ref<System::String> m_Label;
    int32_t m_Enabled;
};

class Unrelated : public System::Object
{
    TARNIC_CLASS(Unrelated, System::Object)
};

class Unfinished : public ScriptBehaviour
{
    TARNIC_CLASS(Unfinished, ScriptBehaviour)
    virtual void Fly() = 0;
};

class Asset : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS(Asset, VorlaEngine::ManagedAsset)
    void Awake() { gCalls.push_back("Asset.Awake"); }
    void OnEnable() { gCalls.push_back("Asset.OnEnable"); }
};

} // namespace BehaviourScripts

TARNIC_DEFINE_CLASS(BehaviourScripts::Recorder, "BehaviourScripts", "Recorder", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Recorder, Awake);
    TARNIC_METHOD(b, BehaviourScripts::Recorder, OnEnable);
    TARNIC_METHOD(b, BehaviourScripts::Recorder, Start);
    TARNIC_METHOD(b, BehaviourScripts::Recorder, Update);
    TARNIC_METHOD(b, BehaviourScripts::Recorder, OnDisable);
    TARNIC_METHOD(b, BehaviourScripts::Recorder, OnDestroy);
    TARNIC_FIELD(b, BehaviourScripts::Recorder, m_Lives);
    TARNIC_FIELD(b, BehaviourScripts::Recorder, m_Speed);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Tagged, "BehaviourScripts", "Tagged", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Tagged, Awake);
    TARNIC_METHOD(b, BehaviourScripts::Tagged, OnEnable);
    TARNIC_METHOD(b, BehaviourScripts::Tagged, Start);
    TARNIC_FIELD(b, BehaviourScripts::Tagged, m_Label);
    TARNIC_FIELD(b, BehaviourScripts::Tagged, m_Count);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Relay, "BehaviourScripts", "Relay",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BehaviourScripts::Relay, Update); })
TARNIC_DEFINE_CLASS(BehaviourScripts::RelayChild, "BehaviourScripts", "RelayChild", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(BehaviourScripts::Callee, "BehaviourScripts", "Callee", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Callee, Speed);
    TARNIC_METHOD(b, BehaviourScripts::Callee, Count);
    TARNIC_METHOD(b, BehaviourScripts::Callee, Name);
    TARNIC_METHOD(b, BehaviourScripts::Callee, Pair);
    TARNIC_METHOD(b, BehaviourScripts::Callee, Tick);
    TARNIC_METHOD(b, BehaviourScripts::Callee, Tock);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Phases, "BehaviourScripts", "Phases", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Phases, FixedUpdate);
    TARNIC_METHOD(b, BehaviourScripts::Phases, Update);
    TARNIC_METHOD(b, BehaviourScripts::Phases, LateUpdate);
    TARNIC_METHOD(b, BehaviourScripts::Phases, Fixed);
    TARNIC_METHOD(b, BehaviourScripts::Phases, End);
    TARNIC_METHOD(b, BehaviourScripts::Phases, Operation);
    TARNIC_METHOD(b, BehaviourScripts::Phases, OperationThenStep);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Steps, "BehaviourScripts", "Steps", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Steps, Waiting);
    TARNIC_METHOD(b, BehaviourScripts::Steps, Nested);
    TARNIC_METHOD(b, BehaviourScripts::Steps, Looping);
    TARNIC_METHOD(b, BehaviourScripts::Steps, Empty);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Listener, "BehaviourScripts", "Listener", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Listener, OnBecameVisible);
    TARNIC_METHOD(b, BehaviourScripts::Listener, OnAnimatorIK);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Pointer, "BehaviourScripts", "Pointer", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::Pointer, m_Next);
    TARNIC_FIELD(b, BehaviourScripts::Pointer, m_All);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Linked, "BehaviourScripts", "Linked", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::Linked, m_Body);
    TARNIC_FIELD(b, BehaviourScripts::Linked, m_Parts);
    TARNIC_FIELD(b, BehaviourScripts::Linked, m_Count);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::ShipOld, "BehaviourScripts", "ShipOld", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::ShipOld, m_Lives);
    TARNIC_FIELD(b, BehaviourScripts::ShipOld, m_Speed);
    TARNIC_FIELD(b, BehaviourScripts::ShipOld, m_Dropped);
    TARNIC_FIELD(b, BehaviourScripts::ShipOld, m_Body);
    TARNIC_FIELD(b, BehaviourScripts::ShipOld, m_Target);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::ShipNew, "BehaviourScripts", "ShipNew", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::ShipNew, m_Lives);
    TARNIC_FIELD(b, BehaviourScripts::ShipNew, m_Pace);
    TARNIC_FIELD(b, BehaviourScripts::ShipNew, m_Shield);
    TARNIC_FIELD(b, BehaviourScripts::ShipNew, m_Body);
    TARNIC_FIELD(b, BehaviourScripts::ShipNew, m_Target);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::GunOld, "BehaviourScripts", "GunOld", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::GunOld, m_Barrels);
    TARNIC_FIELD(b, BehaviourScripts::GunOld, m_Label);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::GunNew, "BehaviourScripts", "GunNew", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::GunNew, m_Barrels);
    TARNIC_FIELD(b, BehaviourScripts::GunNew, m_Heat);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::HullOld, "BehaviourScripts", "HullOld", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::HullOld, m_Name);
    TARNIC_FIELD(b, BehaviourScripts::HullOld, m_Label);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::HullNew, "BehaviourScripts", "HullNew", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BehaviourScripts::HullNew, m_Name);
    TARNIC_FIELD(b, BehaviourScripts::HullNew, m_Label);
    TARNIC_FIELD(b, BehaviourScripts::HullNew, m_Enabled);
})
TARNIC_DEFINE_CLASS(BehaviourScripts::Unrelated, "BehaviourScripts", "Unrelated", TarnicNoMembers)
TARNIC_DEFINE_CLASS(BehaviourScripts::Unfinished, "BehaviourScripts", "Unfinished", TarnicNoMembers)
TARNIC_DEFINE_CLASS(BehaviourScripts::Asset, "BehaviourScripts", "Asset", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BehaviourScripts::Asset, Awake);
    TARNIC_METHOD(b, BehaviourScripts::Asset, OnEnable);
})

namespace script_behaviour_tests {

using namespace BehaviourScripts;

namespace {

ScriptingClassPtr ClassOf(const char* name)
{
    return ManagedClassFromNamespaceAndName("BehaviourScripts", name);
}

std::vector<ScriptingClassPtr> ClassesOf(const std::vector<const char*>& names)
{
    std::vector<ScriptingClassPtr> classes;
    for (const char* name : names)
        classes.push_back(ClassOf(name));
    return classes;
}

// The loaded-level fixture with the scripts' call record: frames return the calls made.
class ScriptBehaviourTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        gCalls.clear();
        gOnCall = nullptr;
    }
    void TearDown() override
    {
        gOnCall = nullptr;
        LoadedLevelTest::TearDown();
    }

    std::vector<std::string> Frame(double seconds = 0.1)
    {
        gCalls.clear();
        LoadedLevelTest::Frame(seconds);
        return gCalls;
    }

    // The hook runs for the calls from the load on.
    std::vector<::ScriptBehaviour*>
    LoadLevel(const std::vector<const char*>& classes, bool enabled,
              const std::function<void(ScriptingObjectPtr, int)>& fill = nullptr,
              const std::function<void(::ScriptBehaviour&, const char*)>& hook = nullptr, bool typeTrees = false,
              bool otherByteOrder = false, const std::vector<const char*>& readClasses = {},
              const std::function<void(std::vector<uint8_t>&)>& damage = nullptr)
    {
        gOnCall = nullptr;
        m_Hook = hook;
        LoadedLevelOptions options;
        options.fill = fill;
        options.typeTrees = typeTrees;
        options.otherByteOrder = otherByteOrder;
        options.readClasses = ClassesOf(readClasses);
        options.damage = damage;
        return LoadedLevelTest::LoadLevel(ClassesOf(classes), enabled, options);
    }
    void BeforeLoad() override
    {
        gCalls.clear();
        gOnCall = m_Hook;
    }

    void UnloadAll()
    {
        gOnCall = nullptr;
        LoadedLevelTest::UnloadAll();
    }

    ::ScriptBehaviour* Add(const char* className) { return LoadedLevelTest::Add(ClassOf(className)); }

    std::function<void(::ScriptBehaviour&, const char*)> m_Hook;
};

typedef std::vector<std::string> Calls;

} // namespace

TEST_F(ScriptBehaviourTest, MessagesFollowTheFixedOrderFromTheAwakeStepOn)
{
    struct Case
    {
        const char* name;
        bool enabled;
        std::function<void(::ScriptBehaviour&, const char*)> hook;
        Calls atLoad;
        Calls firstFrame;
        Calls secondFrame;
        bool enabledAfter;
    };
    const std::vector<Case> cases = {
        {"loaded enabled",
         true,
         nullptr,
         {"Awake", "OnEnable"},
         {"Start", "Update"},
         {"Update", "Start.resumed"},
         true},
        {"loaded disabled", false, nullptr, {"Awake"}, {}, {}, false},
        {"disabled during its Awake",
         true,
         [](::ScriptBehaviour& b, const char* what) {
             if (std::string(what) == "Awake")
                 b.SetEnabled(false);
         },
         {"Awake", "OnDisable"},
         {},
         {},
         false},
        {"Awake throws",
         true,
         [](::ScriptBehaviour&, const char* what) {
             if (std::string(what) == "Awake")
                 tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "no hull");
         },
         {"Awake", "OnDisable"},
         {},
         {},
         false},
        {"GameObject destroyed in Start",
         true,
         [](::ScriptBehaviour& b, const char* what) {
             if (std::string(what) == "Start")
                 DestroyObjectImmediate(b.GetGameObjectPtr());
         },
         {"Awake", "OnEnable"},
         {"Start", "OnDisable", "OnDestroy"},
         {},
         false},
        {"GameObject destroyed in Update",
         true,
         [](::ScriptBehaviour& b, const char* what) {
             if (std::string(what) == "Update")
                 DestroyObjectImmediate(b.GetGameObjectPtr());
         },
         {"Awake", "OnEnable"},
         {"Start", "Update", "OnDisable", "OnDestroy"},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({"Recorder"}, c.enabled, nullptr, c.hook);
        ASSERT_EQ(1u, loaded.size());
        ASSERT_NE(nullptr, loaded[0]);
        const int32_t id = loaded[0]->GetInstanceID();
        EXPECT_EQ(c.atLoad, gCalls);
        EXPECT_EQ(c.firstFrame, Frame());
        EXPECT_EQ(c.secondFrame, Frame());
        ::ScriptBehaviour* behaviour = static_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
        if (behaviour != nullptr) {
            EXPECT_EQ(c.enabledAfter, behaviour->GetEnabled());
        }
        gOnCall = nullptr;
        UnloadAll();
    }
}

// The first script's Update destroys the other scripts' GameObjects, then its own: the
// destroyed ones get no Update, and nothing touches a freed behaviour afterwards (the
// sanitized builds check the latter).
TEST_F(ScriptBehaviourTest, AnUpdateThatDestroysOtherScriptsAndItselfEndsTheirUpdates)
{
    std::vector<int32_t> gameObjects;
    LogCapture log;
    std::vector<::ScriptBehaviour*> loaded =
        LoadLevel({"Recorder", "Recorder", "Recorder"}, true, nullptr, [&](::ScriptBehaviour& b, const char* what) {
            if (std::string(what) != "Update")
                return;
            const int32_t own = b.GetGameObjectPtr()->GetInstanceID();
            for (int32_t id : gameObjects) {
                if (id != own)
                    if (Object* object = Object::IDToPointer(id))
                        DestroyObjectImmediate(object);
            }
            DestroyObjectImmediate(b.GetGameObjectPtr());
        });
    ASSERT_EQ(3u, loaded.size());
    std::vector<int32_t> behaviours;
    for (::ScriptBehaviour* behaviour : loaded) {
        ASSERT_NE(nullptr, behaviour);
        gameObjects.push_back(behaviour->GetGameObjectPtr()->GetInstanceID());
        behaviours.push_back(behaviour->GetInstanceID());
    }
    // Without the deletion thread the destroyed objects are freed inside the Update call, so
    // that a later touch of one is a use after free.
    CleanupBatchDelete();
    const Calls frame = Frame();
    InitializeBatchDelete();
    EXPECT_EQ(1, std::count(frame.begin(), frame.end(), "Update"));
    EXPECT_EQ(3, std::count(frame.begin(), frame.end(), "OnDestroy"));
    for (int32_t id : behaviours)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(Calls{}, Frame());
    UnloadAll();
}

// Once its Update has run, a behaviour calls it with fewer checks: what the later frames call
// still follows the behaviour's binding, its GameObject's state and the method's exceptions.
TEST_F(ScriptBehaviourTest, AnUpdateThatRanBeforeFollowsTheBindingTheGameObjectAndItsExceptions)
{
    LogCapture log;
    ::ScriptBehaviour* behaviour = Add("Recorder");
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ((Calls{"Start", "Update"}), Frame());
    EXPECT_EQ((Calls{"Update", "Start.resumed"}), Frame());
    EXPECT_EQ(Calls{"Update"}, Frame());
    // Bound to another class: its Update, never the one that ran before.
    behaviour->RebuildScript(ClassOf("Relay"), nullptr);
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    // A class that inherits the Update: the receiver is not of the method's own class.
    behaviour->RebuildScript(ClassOf("RelayChild"), nullptr);
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    behaviour->RebuildScript(ClassOf("Relay"), nullptr);
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    GameObject& gameObject = *behaviour->GetGameObjectPtr();
    gameObject.SetActive(false);
    EXPECT_EQ(Calls{}, Frame());
    gameObject.SetActive(true);
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    // The GameObject's state not known (as after its settings were copied): the walk up the
    // fathers finds it active, and the call is made on every frame.
    gameObject.activeCache = GameObject::kActiveCacheUnknown;
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    // A raised exception is logged, and the next frame calls again.
    gOnCall = [](::ScriptBehaviour&, const char* what) {
        if (std::string(what) == "Relay.Update")
            tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "relay jammed");
    };
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    EXPECT_TRUE(log.Contains("relay jammed"));
    gOnCall = nullptr;
    EXPECT_EQ(Calls{"Relay.Update"}, Frame());
    // A class without an Update: no call.
    behaviour->RebuildScript(ClassOf("Tagged"), nullptr);
    EXPECT_EQ(Calls{}, Frame());
}

// Script components live in storage of their own: made one after another they lie one
// object apart on cache lines, in the order they run in the update list; a frame updates
// every one, and the storage of the destroyed ones is taken again.
TEST_F(ScriptBehaviourTest, ScriptComponentsMadeInTurnLieOneObjectApartAndRunInThatOrder)
{
    // Without the deletion thread, what earlier tests destroyed is freed by now, and what
    // this one destroys is freed at once.
    CleanupBatchDelete();
    const ObjectSlotPool::Counts before = GetScriptBehaviourStorageCounts();
    const uint64_t holes = uint64_t(before.chunks) * before.slotsPerChunk - before.objects;
    const size_t count = 2 * before.slotsPerChunk + 3;
    std::vector<::ScriptBehaviour*> behaviours;
    for (size_t i = 0; i < count; ++i) {
        behaviours.push_back(Add("Recorder"));
        ASSERT_NE(nullptr, behaviours.back());
    }
    const ObjectSlotPool::Counts after = GetScriptBehaviourStorageCounts();
    EXPECT_EQ(after.objects, before.objects + count);
    size_t breaks = 0;
    for (size_t i = 0; i < count; ++i) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(behaviours[i]);
        EXPECT_EQ(address % 64, 0u);
        if (i > 0)
            breaks += address - reinterpret_cast<uintptr_t>(behaviours[i - 1]) != sizeof(::ScriptBehaviour);
    }
    EXPECT_LE(breaks, holes + (after.chunks - before.chunks));
    std::vector<const ::ScriptBehaviour*> order;
    gOnCall = [&](::ScriptBehaviour& b, const char* what) {
        if (std::string(what) == "Update")
            order.push_back(&b);
    };
    Frame();
    EXPECT_EQ(std::vector<const ::ScriptBehaviour*>(behaviours.begin(), behaviours.end()), order);
    gOnCall = nullptr;
    for (::ScriptBehaviour* behaviour : behaviours)
        DestroyObjectImmediate(behaviour->GetGameObjectPtr());
    InitializeBatchDelete();
    EXPECT_EQ(GetScriptBehaviourStorageCounts().objects, before.objects);
}

TEST_F(ScriptBehaviourTest, CallsByNameConvertTheirOneArgumentOrGoThroughInvokeMember)
{
    ::ScriptBehaviour* callee = Add("Callee");
    ASSERT_NE(nullptr, callee);
    ASSERT_NE(nullptr, callee->GetInstance());
    struct Case
    {
        const char* method;
        TarnicObject* argument;
        const char* call;  // recorded by the script; "" for none
        const char* error; // logged; "" for none
    };
    const Case cases[] = {
        {"Speed", TarnicBox<int32_t>(3), "Speed 3.000000", ""},
        {"Speed", TarnicBox<double>(2.5), "Speed 2.500000", ""},
        {"Count", TarnicBox<float>(7.9f), "Count 7", ""},
        {"Count", TarnicBox<float>(NAN), "Count -2147483648", ""},
        {"Count", TarnicBox<double>(1e12), "Count -2147483648", ""},
        {"Name", tarnic_string_new("Vorla"), "Name Vorla", ""},
        // A string for a float: no conversion, the call goes by name and finds no fit.
        {"Speed", tarnic_string_new("fast"), "", ""},
        {"Pair", TarnicBox<int32_t>(1), "",
         "Failed to call function Pair of class Callee\nCalling function Pair with 1 parameter but the function "
         "requires 2."},
        {"Count", nullptr, "",
         "Failed to call function Count of class Callee\nCalling function Count with no parameters but the function "
         "requires 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        gCalls.clear();
        LogCapture log;
        ScriptingMethodPtr method = ManagedClassFindMethodByName(ClassOf("Callee"), c.method, -1);
        ASSERT_NE(nullptr, method);
        ScriptingObjectPtr exception = nullptr;
        callee->CallMethodByName(method, c.argument, &exception);
        EXPECT_EQ(std::string(c.call).empty() ? Calls{} : Calls{c.call}, gCalls);
        if (c.error[0] != '\0') {
            EXPECT_TRUE(log.Contains(c.error)) << (log.messages.empty() ? "" : log.messages[0]);
        }
    }
    // The string goes to the same-named method through SetupCoroutine.InvokeMember, which
    // finds a method whose parameter takes it.
    gCalls.clear();
    ScriptingObjectPtr exception = nullptr;
    callee->CallMethodByName(ManagedClassFindMethodByName(ClassOf("Callee"), "Name", -1), tarnic_string_new("x"),
                             &exception);
    EXPECT_EQ(Calls{"Name x"}, gCalls);
}

TEST_F(ScriptBehaviourTest, ClassesThatCannotBeScriptsGetNoInstanceAfterTheirWarning)
{
    const struct
    {
        const char* className;
        const char* warning;
    } cases[] = {
        {"Unfinished",
         "The class named 'BehaviourScripts.Unfinished' is abstract. The script class can't be abstract!"},
        {"Unrelated",
         "The class named 'BehaviourScripts.Unrelated' is not derived from ScriptBehaviour or ManagedAsset!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        LogCapture log;
        GameObject* gameObject = CreateGameObjectWithTransform("Broken");
        m_Roots.push_back(gameObject->GetInstanceID());
        ::ScriptBehaviour* behaviour =
            static_cast<::ScriptBehaviour*>(AddComponentUnchecked(*gameObject, 114, nullptr, nullptr));
        ASSERT_NE(nullptr, behaviour);
        behaviour->RebuildScript(ClassOf(c.className), nullptr);
        EXPECT_EQ(nullptr, behaviour->GetInstance());
        EXPECT_TRUE(log.Contains(c.warning)) << (log.messages.empty() ? "" : log.messages.back());
        EXPECT_EQ(Calls{}, Frame());
    }
}

TEST_F(ScriptBehaviourTest, AManagedAssetWrapperWithoutNativeObjectGetsOne)
{
    LogCapture log;
    ScriptingObjectPtr wrapper = ManagedObjectNew(ClassOf("Asset"));
    ASSERT_NE(nullptr, wrapper);
    ::ScriptBehaviour* asset = CreateManagedAssetForWrapper(wrapper);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(wrapper, asset->GetInstance());
    EXPECT_EQ(asset, ManagedObjectGetNativePtr(wrapper));
    EXPECT_TRUE(asset->IsScriptObject());
    EXPECT_TRUE(log.Contains("Asset must be instantiated using the ManagedAsset.CreateInstance method"));
    EXPECT_EQ((Calls{"Asset.Awake", "Asset.OnEnable"}), gCalls);
    EXPECT_EQ(nullptr, CreateManagedAssetForWrapper(wrapper)) << "it has its native object";
    DestroyObjectImmediate(asset);
}

TEST_F(ScriptBehaviourTest, ManagedAssetCreationBindsTheClassesScriptOrReportsWhyItCannot)
{
    struct Case
    {
        const char* className;
        bool withScript;
        bool instance;
        const char* message;
    };
    const Case cases[] = {
        // The class's script asset is bound.
        {"Asset", true, true, ""},
        // A class whose script is not a script class: reported, then refused by its type.
        {"Unrelated", true, false,
         "Instance of Unrelated couldn't be created. The the script class needs to derive from ManagedAsset."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ScriptAsset* script = c.withScript ? CreateScriptAssetForClass(ClassOf(c.className)) : nullptr;
        LogCapture log;
        ScriptingObjectPtr wrapper = ManagedObjectNew(ClassOf(c.className));
        ASSERT_NE(nullptr, wrapper);
        ::ScriptBehaviour* asset = CreateManagedAssetForWrapper(wrapper);
        ASSERT_NE(nullptr, asset);
        EXPECT_EQ(c.instance, asset->GetInstance() != nullptr);
        if (c.instance) {
            EXPECT_EQ(script->GetInstanceID(), asset->GetScriptInstanceID());
        }
        if (c.message[0] != '\0') {
            EXPECT_TRUE(log.Contains(c.message)) << (log.messages.empty() ? "" : log.messages.back());
        }
        DestroyObjectImmediate(asset);
        if (script != nullptr)
            DestroyObjectImmediate(script);
    }
    // No class: the behaviour reports its missing script.
    GameObject* gameObject = CreateGameObjectWithTransform("Live");
    m_Roots.push_back(gameObject->GetInstanceID());
    EngineString error;
    ::ScriptBehaviour* behaviour =
        static_cast<::ScriptBehaviour*>(AddComponentUnchecked(*gameObject, 114, nullptr, &error));
    ASSERT_NE(nullptr, behaviour);
    LogCapture log;
    CreateManagedAssetInstanceChecked(*behaviour, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("The referenced script on this Behaviour (Game Object 'Live') is missing!"));
}

TEST_F(ScriptBehaviourTest, ManagedAssetsAreCreatedByScriptNameOrTypeOrTheReasonIsLogged)
{
    ScriptAsset* asset = CreateScriptAssetForClass(ClassOf("Asset"));
    ScriptAsset* behaviour = CreateScriptAssetForClass(ClassOf("Recorder"));
    const struct
    {
        const char* name;
        const char* error; // empty: created
    } cases[] = {
        {"Asset", ""},
        {"Nowhere", "Instance of Nowhere couldn't be created because there is no script with that name."},
        {"Recorder",
         "Instance of Recorder couldn't be created. The the script class needs to derive from ManagedAsset."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        gCalls.clear();
        ScriptingObjectPtr created = CreateManagedAssetByName(c.name);
        if (c.error[0] != '\0') {
            EXPECT_EQ(nullptr, created);
            EXPECT_TRUE(log.Contains(c.error)) << (log.messages.empty() ? "" : log.messages.back());
            EXPECT_EQ(Calls{}, gCalls);
            continue;
        }
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(ClassOf("Asset"), ManagedObjectGetClass(created));
        ::ScriptBehaviour* native = static_cast<::ScriptBehaviour*>(ManagedObjectGetNativePtr(created));
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(asset->GetInstanceID(), native->GetScriptInstanceID());
        EXPECT_EQ(nullptr, native->GetGameObjectPtr());
        EXPECT_EQ((Calls{"Asset.Awake", "Asset.OnEnable"}), gCalls);
        DestroyObjectImmediate(native);
    }
    // From a type: awoken only when asked; a null type gives nothing.
    for (const bool awake : {true, false}) {
        gCalls.clear();
        ScriptingObjectPtr created = CreateManagedAssetFromType(ManagedClassGetSystemType(ClassOf("Asset")), awake);
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(ClassOf("Asset"), ManagedObjectGetClass(created));
        EXPECT_EQ((awake ? Calls{"Asset.Awake", "Asset.OnEnable"} : Calls{}), gCalls);
        DestroyObjectImmediate(static_cast<Object*>(ManagedObjectGetNativePtr(created)));
    }
    EXPECT_EQ(nullptr, CreateManagedAssetFromType(nullptr, true));
    DestroyObjectImmediate(asset);
    DestroyObjectImmediate(behaviour);
}

TEST_F(ScriptBehaviourTest, CoroutinesResumeOnTheirWaits)
{
    ::ScriptBehaviour* steps = Add("Steps");
    ASSERT_NE(nullptr, steps);
    auto start = [&](const char* name) { return steps->StartCoroutineByName(name, nullptr); };

    // No yield: no record, nothing scheduled.
    EXPECT_EQ(nullptr, start("Empty"));
    EXPECT_EQ(Calls{"nothing"}, gCalls);
    EXPECT_EQ(nullptr, steps->GetCoroutineListHead());

    // WaitForSeconds(0.5): the first dynamic pass whose game time is at least t + 0.5, not
    // before the next frame.
    Frame();
    gCalls.clear();
    const double t = m_Time->GetCurTime();
    ASSERT_NE(nullptr, start("Waiting"));
    double resumedAt = -1.0;
    gOnCall = [&](::ScriptBehaviour&, const char* what) {
        if (std::string(what) == "waited")
            resumedAt = m_Time->GetCurTime();
    };
    for (int frame = 0; frame < 10 && resumedAt < 0.0; ++frame)
        Frame(0.2);
    EXPECT_GE(resumedAt, t + 0.5);
    EXPECT_LT(resumedAt, t + 0.5 + 0.2 + 1e-6);
    gOnCall = nullptr;

    // A nested enumerator: the parent resumes in the call in which the child ends.
    gCalls.clear();
    ASSERT_NE(nullptr, start("Nested"));
    EXPECT_EQ((Calls{"parent", "child"}), gCalls);
    EXPECT_EQ((Calls{"child.end", "parent.resumed"}), Frame());
    EXPECT_EQ(Calls{}, Frame());
    EXPECT_EQ(nullptr, steps->GetCoroutineListHead());

    // StopCoroutine by the name of two running coroutines stops the older one and cancels
    // the scheduled steps of both: neither resumes, and the newer one, without a pending
    // step, is released too. A coroutine of another name goes on.
    gCalls.clear();
    ASSERT_NE(nullptr, start("Looping"));
    ASSERT_NE(nullptr, start("Looping"));
    ASSERT_NE(nullptr, start("Waiting"));
    EXPECT_EQ((Calls{"loop", "loop", "wait"}), gCalls);
    steps->StopCoroutineByName("Looping");
    ASSERT_NE(nullptr, steps->GetCoroutineListHead());
    EXPECT_EQ(nullptr, steps->GetCoroutineListHead()->next);
    EXPECT_EQ(Calls{}, Frame());
    EXPECT_EQ(Calls{"waited"}, Frame(0.5));
    EXPECT_EQ(nullptr, steps->GetCoroutineListHead());
    EXPECT_EQ(Calls{}, Frame());
}

TEST_F(ScriptBehaviourTest, CoroutinesResumeInTheFramePhaseTheyWaitFor)
{
    ::ScriptBehaviour* phases = Add("Phases");
    ASSERT_NE(nullptr, phases);
    Frame();
    struct Case
    {
        const char* method;
        const char* after; // the call the continuation follows
        const char* resumed;
    };
    // WaitForFixedUpdate resumes after the next fixed step's FixedUpdate calls, before the
    // frame's Update; WaitForEndOfFrame after the frame's LateUpdate.
    for (const Case& c : {Case{"Fixed", "FixedUpdate", "after fixed"}, Case{"End", "LateUpdate", "end of frame"}}) {
        SCOPED_TRACE(c.method);
        gCalls.clear();
        ASSERT_NE(nullptr, phases->StartCoroutineByName(c.method, nullptr));
        const Calls frame = Frame();
        const auto resumed = std::find(frame.begin(), frame.end(), c.resumed);
        ASSERT_NE(frame.end(), resumed);
        EXPECT_EQ(1, std::count(frame.begin(), frame.end(), c.resumed));
        ASSERT_NE(frame.begin(), resumed);
        EXPECT_EQ(c.after, *(resumed - 1));
        const auto update = std::find(frame.begin(), frame.end(), "Update");
        EXPECT_EQ(std::string(c.after) == "FixedUpdate", resumed < update);
        const Calls next = Frame();
        EXPECT_EQ(0, std::count(next.begin(), next.end(), c.resumed));
        EXPECT_EQ(nullptr, phases->GetCoroutineListHead());
    }
}

TEST_F(ScriptBehaviourTest, ACoroutineWaitingOnASceneLoadResumesWhenTheLoadCompletes)
{
    // A written level, loaded again in the background.
    LoadLevel({"Tagged"}, true);
    UnloadAll();
    ::ScriptBehaviour* phases = Add("Phases");
    ASSERT_NE(nullptr, phases);
    Scene* scene = nullptr;
    const std::string path = m_Folder / std::string("level0");
    LoadSceneOperation* operation = GetSceneManager()->LoadSceneAsync(
        ("Assets/" + path + ".scene").c_str(), path.c_str(), (m_Folder / "sharedassets0.assets").c_str(),
        SceneLoadToken{}, 1, kSceneLoadAdditive, false, &scene);
    ASSERT_NE(nullptr, operation);
    ASSERT_NE(nullptr, scene);
    m_Scenes.push_back(scene);
    m_Paths.push_back(path);
    gOperation = TarnicNew<VorlaEngine::AsyncOperation>();
    gOperation->m_Ptr = static_cast<AsyncOperation*>(operation);
    gCalls.clear();
    ASSERT_NE(nullptr, phases->StartCoroutineByName("Operation", nullptr));
    EXPECT_EQ(Calls{"wait load"}, gCalls);
    EXPECT_FALSE(operation->IsDone());
    bool doneWhenResumed = false;
    gOnCall = [&](::ScriptBehaviour&, const char* what) {
        if (std::string(what) == "loaded")
            doneWhenResumed = operation->IsDone();
    };
    Calls all = gCalls;
    // The load runs on the preload thread: run frames until it is in, however loaded the machine.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::count(all.begin(), all.end(), "loaded") == 0 && std::chrono::steady_clock::now() < giveUp) {
        const Calls frame = Frame();
        all.insert(all.end(), frame.begin(), frame.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gOnCall = nullptr;
    EXPECT_EQ(1, std::count(all.begin(), all.end(), "loaded"));
    EXPECT_TRUE(doneWhenResumed);
    EXPECT_NE(nullptr, scene->GetFirstRoot()) << "the level was integrated";
    EXPECT_EQ(nullptr, phases->GetCoroutineListHead());
    gOperation->m_Ptr = nullptr;
    gOperation = nullptr;
    operation->Release();
}

TEST_F(ScriptBehaviourTest, ACoroutineThatWaitedForALoadStopsOrDestroysItselfLaterAndIsReleasedOnce)
{
    LoadLevel({"Tagged"}, true);
    UnloadAll();
    const std::string path = m_Folder / std::string("level0");
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroys its GameObject" : "stops its coroutines");
        ::ScriptBehaviour* phases = Add("Phases");
        ASSERT_NE(nullptr, phases);
        const int32_t gameObjectID = phases->GetGameObject().GetInstanceID();
        const int32_t before = ScriptCoroutine::LiveCount();
        Scene* scene = nullptr;
        LoadSceneOperation* operation = GetSceneManager()->LoadSceneAsync(
            ("Assets/" + path + ".scene").c_str(), path.c_str(), (m_Folder / "sharedassets0.assets").c_str(),
            SceneLoadToken{}, 1, kSceneLoadAdditive, false, &scene);
        ASSERT_NE(nullptr, operation);
        m_Scenes.push_back(scene);
        m_Paths.push_back(path);
        gOperation = TarnicNew<VorlaEngine::AsyncOperation>();
        gOperation->m_Ptr = static_cast<AsyncOperation*>(operation);
        ASSERT_NE(nullptr, phases->StartCoroutineByName("OperationThenStep", nullptr));
        gOnCall = [&](::ScriptBehaviour& behaviour, const char* what) {
            if (std::string(what) != "after load")
                return;
            if (destroy)
                DestroyObjectForScript(gameObjectID, 0.0f);
            else
                behaviour.StopAllCoroutines();
        };
        Calls all;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::count(all.begin(), all.end(), "after load") == 0 && std::chrono::steady_clock::now() < giveUp) {
            const Calls frame = Frame();
            all.insert(all.end(), frame.begin(), frame.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 3; ++i) {
            const Calls frame = Frame();
            all.insert(all.end(), frame.begin(), frame.end());
        }
        gOnCall = nullptr;
        Calls steps;
        std::copy_if(all.begin(), all.end(), std::back_inserter(steps), [](const std::string& call) {
            return call == "loaded" || call == "after load" || call == "resumed after stop";
        });
        EXPECT_EQ((Calls{"loaded", "after load"}), steps);
        EXPECT_EQ(destroy, Object::IDToPointer(gameObjectID) == nullptr);
        // The record went with its last reference, once (a second release would have
        // freed it twice and left the count below where it started).
        EXPECT_EQ(before, ScriptCoroutine::LiveCount());
        gOperation->m_Ptr = nullptr;
        gOperation = nullptr;
        operation->Release();
        UnloadAll();
    }
}

TEST_F(ScriptBehaviourTest, ABackgroundLoadBindsItsScriptsWhileTheMainThreadAddsAndDestroysOthers)
{
    // 300 script components of two classes, written and loaded again in the background.
    std::vector<const char*> classes;
    for (int i = 0; i < 300; ++i)
        classes.push_back(i % 2 == 0 ? "Recorder" : "Tagged");
    LoadLevel(classes, true);
    UnloadAll();
    const std::string path = m_Folder / std::string("level0");
    Scene* scene = nullptr;
    LoadSceneOperation* operation = GetSceneManager()->LoadSceneAsync(
        ("Assets/" + path + ".scene").c_str(), path.c_str(), (m_Folder / "sharedassets0.assets").c_str(),
        SceneLoadToken{}, 1, kSceneLoadAdditive, false, &scene);
    ASSERT_NE(nullptr, operation);
    m_Scenes.push_back(scene);
    m_Paths.push_back(path);
    // Meanwhile the main thread binds and lets go of components of the same and other
    // classes (each last one of a class lets its script cache go).
    const char* const others[] = {"Recorder", "Tagged", "Listener", "Callee", "Linked"};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int rounds = 0;
    while ((!operation->IsDone() || rounds < 20) && std::chrono::steady_clock::now() < giveUp) {
        ::ScriptBehaviour* added = Add(others[rounds % 5]);
        ASSERT_NE(nullptr, added);
        ScriptAsset* script = CreateScriptAssetForClass(ClassOf(others[(rounds + 1) % 5]));
        DestroyObjectImmediate(&added->GetGameObject());
        DestroyObjectImmediate(script);
        if (rounds % 4 == 0)
            Frame();
        ++rounds;
    }
    Frame();
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    ASSERT_NE(nullptr, scene->GetFirstRoot());
    GameObject* root = scene->GetFirstRoot()->GetGameObjectPtr();
    ASSERT_NE(nullptr, root);
    int bound = 0;
    for (size_t i = 0; i < root->GetComponentCount(); ++i) {
        Component* component = root->GetComponentAtIndex(i);
        if (component->GetClassID() == 114 && static_cast<::ScriptBehaviour*>(component)->GetInstance() != nullptr)
            ++bound;
    }
    EXPECT_EQ(300, bound);
}

// A background load reads the scripts in file order, so a script's reference to a script
// component after it (whose script instance does not exist yet) is resolved once the load's
// objects are registered, before anything wakes.
TEST_F(ScriptBehaviourTest, ABackgroundLoadKeepsReferencesToScriptComponentsReadAfterTheScript)
{
    const std::string path = m_Folder / std::string("level0");
    Pointer* pointer = nullptr;
    LoadedLevelOptions options;
    options.fill = [&](ScriptingObjectPtr instance, int index) {
        if (index == 0) {
            pointer = static_cast<Pointer*>(static_cast<TarnicObject*>(instance));
            pointer->m_All = Array<Ref<Tagged>>::New(2);
            return;
        }
        Tagged* tagged = static_cast<Tagged*>(static_cast<TarnicObject*>(instance));
        pointer->m_All[index - 1] = tagged;
        if (index == 1)
            pointer->m_Next = tagged;
    };
    ASSERT_TRUE(WriteScriptLevelFile(path, {ClassOf("Pointer"), ClassOf("Tagged"), ClassOf("Tagged")}, true, options));
    Scene* scene = nullptr;
    LoadSceneOperation* operation = GetSceneManager()->LoadSceneAsync(
        ("Assets/" + path + ".scene").c_str(), path.c_str(), (m_Folder / "sharedassets0.assets").c_str(),
        SceneLoadToken{}, 1, kSceneLoadAdditive, false, &scene);
    ASSERT_NE(nullptr, operation);
    m_Scenes.push_back(scene);
    m_Paths.push_back(path);
    for (int i = 0; i < 400 && !operation->IsDone(); ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    GameObject* root = scene->GetFirstRoot()->GetGameObjectPtr();
    std::vector<TarnicObject*> instances;
    for (size_t i = 0; i < root->GetComponentCount(); ++i) {
        Component* component = root->GetComponentAtIndex(i);
        if (component->GetClassID() == 114)
            instances.push_back(static_cast<TarnicObject*>(static_cast<::ScriptBehaviour*>(component)->GetInstance()));
    }
    ASSERT_EQ(3u, instances.size());
    Pointer* loaded = dynamic_cast<Pointer*>(instances[0]);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(instances[1], loaded->m_Next.Get());
    ASSERT_TRUE(loaded->m_All);
    EXPECT_EQ(instances[1], loaded->m_All[0].Get());
    EXPECT_EQ(instances[2], loaded->m_All[1].Get());
}

TEST_F(ScriptBehaviourTest, ASecondWaiterOnOneCoroutineIsRefusedAndNeverResumes)
{
    ::ScriptBehaviour* steps = Add("Steps");
    ASSERT_NE(nullptr, steps);
    ScriptingObjectPtr target = steps->StartCoroutineManaged("Looping", nullptr);
    ASSERT_NE(nullptr, target);
    Ref<VorlaEngine::Coroutine> handle(static_cast<VorlaEngine::Coroutine*>(target));
    LogCapture log;
    ASSERT_NE(nullptr, steps->StartCoroutineFromEnumerator(WaitOn(steps->GetInstance(), handle).Get(), nullptr));
    // Refused: nothing will resume it, so no record comes back.
    EXPECT_EQ(nullptr, steps->StartCoroutineFromEnumerator(WaitOn(steps->GetInstance(), handle).Get(), nullptr));
    EXPECT_TRUE(log.Contains("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                             "can wait for another coroutine!"));
    gCalls.clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Calls{"loop"}, Frame());
    }
    steps->StopAllCoroutines();
    EXPECT_EQ(Calls{}, Frame());
}

TEST_F(ScriptBehaviourTest, CoroutineObjectsFinalizedWhileRecordsStepAreReleasedOnTheMainThread)
{
    ::ScriptBehaviour* steps = Add("Steps");
    ASSERT_NE(nullptr, steps);
    const int32_t before = ScriptCoroutine::LiveCount();
    for (int round = 0; round < 20; ++round) {
        // Managed Coroutine objects that nobody keeps: collected while their records step.
        for (int i = 0; i < 5; ++i)
            ASSERT_NE(nullptr, steps->StartCoroutineManaged("Looping", nullptr));
        tarnic_gc_collect();
        // The finalizers run on another thread while the main thread steps the records.
        std::thread finalizer([] {
            void* attachment = ScriptingThreadAttach();
            tarnic_gc_wait_for_pending_finalizers();
            ScriptingThreadDetach(attachment);
        });
        Frame();
        finalizer.join();
        Frame();
    }
    steps->StopAllCoroutines();
    tarnic_gc_collect();
    tarnic_gc_wait_for_pending_finalizers();
    Frame();
    // Of the hundred records none is left but what the conservative collector may still
    // see on a stack (a Coroutine object not yet finalized).
    EXPECT_LE(ScriptCoroutine::LiveCount(), before + 2);
}

TEST_F(ScriptBehaviourTest, InvokeRunsByDueTimesOnDisabledBehavioursUntilCancelled)
{
    ::ScriptBehaviour* callee = Add("Callee");
    ASSERT_NE(nullptr, callee);
    for (float rate : {0.00001f, -1.0f}) {
        bool thrown = false;
        try {
            callee->InvokeDelayed("Tick", 1.0f, rate);
        } catch (const TarnicExceptionWrapper& wrapper) {
            thrown = tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get()) ==
                     "Invoke repeat rate has to be larger than 0.00001F)";
        }
        EXPECT_TRUE(thrown) << rate;
    }
    EXPECT_FALSE(callee->IsInvokingAny());

    Frame();
    const double t = m_Time->GetCurTime();
    callee->InvokeDelayed("Tick", 1.0f, 0.5f);
    callee->InvokeDelayed("Tock", 4.0f, 0.0f);
    callee->SetEnabled(false);
    EXPECT_TRUE(callee->IsInvoking("Tick"));
    // Passes at t + 1.1 and then t + 2.2: once, then twice (for t + 1.5 and t + 2).
    EXPECT_EQ(Calls{"Tick"}, Frame(1.1));
    EXPECT_NEAR(t + 1.1, m_Time->GetCurTime(), 1e-4);
    EXPECT_EQ((Calls{"Tick", "Tick"}), Frame(1.1));
    callee->CancelInvoke("Tick");
    EXPECT_FALSE(callee->IsInvoking("Tick"));
    EXPECT_TRUE(callee->IsInvoking("Tock"));
    EXPECT_EQ(Calls{}, Frame(1.0));
    EXPECT_EQ(Calls{"Tock"}, Frame(1.0));
    EXPECT_FALSE(callee->IsInvokingAny());
}

TEST_F(ScriptBehaviourTest, ARepeatingInvokeRunsOncePerElapsedPeriodWithinEachPass)
{
    ::ScriptBehaviour* callee = Add("Callee");
    ASSERT_NE(nullptr, callee);
    Frame();
    callee->InvokeDelayed("Tick", 0.0f, 0.001f);
    size_t ticks = 0;
    for (int frame = 0; frame < 10; ++frame) {
        const Calls calls = Frame(0.01);
        ticks += static_cast<size_t>(std::count(calls.begin(), calls.end(), "Tick"));
    }
    // 1 ms over ten 10 ms frames: one run per period, however few passes the frames have.
    EXPECT_NEAR(100.0, static_cast<double>(ticks), 1.0);
    callee->CancelInvoke("Tick");
}

TEST_F(ScriptBehaviourTest, ALevelWithTwoScriptsOfDifferentFieldsLoadsInEveryFileForm)
{
    const struct
    {
        const char* name;
        bool typeTrees;
        bool otherByteOrder;
    } forms[] = {{"without type trees", false, false},
                 {"with type trees", true, false},
                 {"with type trees, other byte order", true, true}};
    // Each behaviour in its order (the awake queue orders the two by instance id).
    auto of = [](const Calls& calls, bool tagged) {
        Calls own;
        for (const std::string& call : calls) {
            if ((call.rfind("Tagged.", 0) == 0) == tagged)
                own.push_back(call);
        }
        return own;
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const uint64_t checkedReads = SerializedFile::GetCheckedReadCount();
        std::vector<::ScriptBehaviour*> loaded = LoadLevel(
            {"Recorder", "Tagged"}, true,
            [](ScriptingObjectPtr instance, int index) {
                if (index == 0) {
                    static_cast<Recorder*>(instance)->m_Lives = 3;
                    static_cast<Recorder*>(instance)->m_Speed = 2.5f;
                } else {
                    static_cast<Tagged*>(instance)->m_Label = tarnic_string_new("gun");
                    static_cast<Tagged*>(instance)->m_Count = 7;
                }
            },
            nullptr, form.typeTrees, form.otherByteOrder);
        // Unchanged classes read on the fast path, with type trees too: the stored trees are
        // compared with the layouts of the bound scripts.
        EXPECT_EQ(checkedReads, SerializedFile::GetCheckedReadCount());
        ASSERT_EQ(2u, loaded.size());
        EXPECT_EQ((Calls{"Awake", "OnEnable"}), of(gCalls, false));
        EXPECT_EQ((Calls{"Tagged.Awake", "Tagged.OnEnable"}), of(gCalls, true));
        Recorder* recorder = static_cast<Recorder*>(loaded[0]->GetInstance());
        Tagged* tagged = static_cast<Tagged*>(loaded[1]->GetInstance());
        ASSERT_NE(nullptr, recorder);
        ASSERT_NE(nullptr, tagged);
        EXPECT_EQ(ClassOf("Recorder"), loaded[0]->GetClass());
        EXPECT_EQ(ClassOf("Tagged"), loaded[1]->GetClass());
        EXPECT_EQ(3, recorder->m_Lives);
        EXPECT_EQ(2.5f, recorder->m_Speed);
        EXPECT_EQ("gun", tarnic_string_to_utf8(tagged->m_Label.Get()));
        EXPECT_EQ(7, tagged->m_Count);
        const Calls frame = Frame();
        EXPECT_EQ((Calls{"Start", "Update"}), of(frame, false));
        EXPECT_EQ((Calls{"Tagged.Start"}), of(frame, true));
        UnloadAll();
    }
}

namespace {
// The ship's and gun's data as written: the gun's barrels are 0x5A5A0001.. 0x5A5A0003.
void FillOld(ScriptingObjectPtr instance, int index)
{
    ::ScriptBehaviour* behaviour =
        static_cast<::ScriptBehaviour*>(Object::IDToPointer(ManagedObjectGetInstanceID(instance)));
    GameObject& gameObject = behaviour->GetGameObject();
    if (index == 0) {
        ShipOld* ship = static_cast<ShipOld*>(instance);
        ship->m_Lives = 3;
        ship->m_Speed = 2.5f;
        ship->m_Dropped = 99;
        ship->m_Body =
            Ref<VorlaEngine::Object>(static_cast<VorlaEngine::Object*>(GetManagedWrapper(gameObject.GetTransform())));
        // Stored as a reference to the GameObject: not a Transform for the reading class.
        ship->m_Target = Ref<VorlaEngine::Object>(static_cast<VorlaEngine::Object*>(GetManagedWrapper(&gameObject)));
    } else {
        GunOld* gun = static_cast<GunOld*>(instance);
        gun->m_Barrels = Array<int32_t>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            gun->m_Barrels[i] = 0x5A5A0001 + i;
        gun->m_Label = tarnic_string_new("gun");
    }
}
} // namespace

TEST_F(ScriptBehaviourTest, ScriptsOfChangedClassesLoadFromFilesWithTypeTrees)
{
    RegisterFieldRename("ShipNew", "m_Speed", "m_Pace");
    for (bool otherByteOrder : {false, true}) {
        SCOPED_TRACE(otherByteOrder ? "other byte order" : "native byte order");
        const uint64_t checkedReads = SerializedFile::GetCheckedReadCount();
        std::vector<::ScriptBehaviour*> loaded =
            LoadLevel({"ShipOld", "GunOld"}, true, FillOld, nullptr, true, otherByteOrder, {"ShipNew", "GunNew"});
        // Only the two changed script components take the checked read.
        EXPECT_EQ(checkedReads + 2, SerializedFile::GetCheckedReadCount());
        ASSERT_EQ(2u, loaded.size());
        ASSERT_EQ(ClassOf("ShipNew"), loaded[0]->GetClass());
        ASSERT_EQ(ClassOf("GunNew"), loaded[1]->GetClass());
        ShipNew* ship = static_cast<ShipNew*>(loaded[0]->GetInstance());
        GunNew* gun = static_cast<GunNew*>(loaded[1]->GetInstance());
        ASSERT_NE(nullptr, ship);
        ASSERT_NE(nullptr, gun);
        EXPECT_EQ(3, ship->m_Lives);
        EXPECT_EQ(2.5f, ship->m_Pace); // found under its old name through the script class's name
        EXPECT_EQ(42, ship->m_Shield);
        ASSERT_NE(nullptr, ship->m_Body.Get());
        EXPECT_EQ(loaded[0]->GetGameObject().GetTransform()->GetInstanceID(),
                  ManagedObjectGetInstanceID(ship->m_Body.Get()));
        EXPECT_EQ(nullptr, ship->m_Target.Get());
        ASSERT_NE(nullptr, gun->m_Barrels.Get());
        ASSERT_EQ(3, static_cast<int>(gun->m_Barrels->m_Length));
        EXPECT_EQ(0x5A5A0003, gun->m_Barrels[2]);
        EXPECT_EQ(7, gun->m_Heat);
        UnloadAll();
    }
}

TEST_F(ScriptBehaviourTest, ScriptFieldsNamedLikeTheComponentsReadTheirOwnDataAndEmptyStringsStayEmpty)
{
    const struct
    {
        const char* name;
        bool typeTrees;
        bool otherByteOrder;
        const char* written; // the class the data was written with
    } forms[] = {{"without type trees", false, false, "HullNew"},
                 {"with type trees, changed class", true, false, "HullOld"},
                 {"with type trees, changed class, other byte order", true, true, "HullOld"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        auto fill = [](ScriptingObjectPtr instance, int) {
            auto set = [](auto* hull) {
                hull->m_Name = tarnic_string_new("hull");
                hull->m_Label = tarnic_string_new("");
            };
            if (ManagedObjectGetClass(instance) == ClassOf("HullOld"))
                set(static_cast<HullOld*>(instance));
            else
                set(static_cast<HullNew*>(instance));
        };
        std::vector<::ScriptBehaviour*> loaded =
            LoadLevel({form.written}, true, fill, nullptr, form.typeTrees, form.otherByteOrder, {"HullNew"});
        ASSERT_EQ(1u, loaded.size());
        ASSERT_EQ(ClassOf("HullNew"), loaded[0]->GetClass());
        HullNew* hull = static_cast<HullNew*>(loaded[0]->GetInstance());
        ASSERT_NE(nullptr, hull);
        ASSERT_NE(nullptr, hull->m_Name.Get());
        EXPECT_EQ("hull", tarnic_string_to_utf8(hull->m_Name.Get()));
        // Absent from the data: the constructor's value, not the component's enabled flag.
        EXPECT_EQ(0, hull->m_Enabled);
        EXPECT_TRUE(loaded[0]->GetEnabled());
        ASSERT_NE(nullptr, hull->m_Label.Get()) << "a stored empty string reads as an empty string";
        EXPECT_EQ("", tarnic_string_to_utf8(hull->m_Label.Get()));
        UnloadAll();
    }
}

TEST_F(ScriptBehaviourTest, AStoredCountBeyondTheDataFailsTheReadCleanly)
{
    for (const uint32_t count : {0xFFFFFFFFu, 0x40000000u}) {
        SCOPED_TRACE(count);
        LogCapture log;
        std::vector<::ScriptBehaviour*> loaded =
            LoadLevel({"ShipOld", "GunOld"}, true, FillOld, nullptr, true, false, {"ShipNew", "GunNew"},
                      [count](std::vector<uint8_t>& bytes) {
                          // The barrels' count precedes their first element.
                          const uint8_t pattern[] = {3, 0, 0, 0, 0x01, 0x00, 0x5A, 0x5A};
                          auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
                          ASSERT_NE(bytes.end(), at);
                          std::memcpy(&*at, &count, 4);
                      });
        ASSERT_EQ(2u, loaded.size());
        GunNew* gun = static_cast<GunNew*>(loaded[1]->GetInstance());
        ASSERT_NE(nullptr, gun);
        // The read fails: the array keeps its value, logged.
        EXPECT_EQ(nullptr, gun->m_Barrels.Get());
        EXPECT_TRUE(log.Contains("could not be read: its data is corrupted"));
        EXPECT_EQ(7, gun->m_Heat);
        EXPECT_EQ(3, static_cast<ShipNew*>(loaded[0]->GetInstance())->m_Lives);
        UnloadAll();
    }
}

TEST_F(ScriptBehaviourTest, AClonesScriptReferencesPointIntoTheClone)
{
    ::ScriptBehaviour* original = Add("Linked");
    ASSERT_NE(nullptr, original);
    Linked* script = static_cast<Linked*>(original->GetInstance());
    GameObject& gameObject = original->GetGameObject();
    script->m_Body =
        Ref<VorlaEngine::Transform>(static_cast<VorlaEngine::Transform*>(GetManagedWrapper(gameObject.GetTransform())));
    script->m_Count = 4;

    GameObject* clone = static_cast<GameObject*>(CloneObject(gameObject));
    ASSERT_NE(nullptr, clone);
    m_Roots.push_back(clone->GetInstanceID());
    ::ScriptBehaviour* copy = nullptr;
    for (size_t i = 0; i < clone->GetComponentCount(); ++i) {
        if (clone->GetComponentAtIndex(i)->GetClassID() == 114)
            copy = static_cast<::ScriptBehaviour*>(clone->GetComponentAtIndex(i));
    }
    ASSERT_NE(nullptr, copy);
    Linked* copied = static_cast<Linked*>(copy->GetInstance());
    ASSERT_NE(nullptr, copied);
    EXPECT_NE(script, copied);
    EXPECT_EQ(4, copied->m_Count);
    EXPECT_EQ(GetManagedWrapper(clone->GetTransform()), copied->m_Body.Get());
    EXPECT_EQ(GetManagedWrapper(gameObject.GetTransform()), script->m_Body.Get());
}

TEST_F(ScriptBehaviourTest, EngineMessagesReachTheScriptWithTheirArgument)
{
    ::ScriptBehaviour* listener = Add("Listener");
    ASSERT_NE(nullptr, listener);
    MessagePayload none = {};
    none.type = kMessageParameterNone;
    MessagePayload layer = {};
    layer.type = kMessageParameterInt;
    layer.intValue = 3;
    gCalls.clear();
    SendMessageToObject(*listener, kOnBecameVisible, &none);
    SendMessageToObject(*listener, kOnAnimatorIK, &layer);
    EXPECT_EQ((Calls{"OnBecameVisible", "OnAnimatorIK 3"}), gCalls);
    // Disabled: the script callbacks (option 4) are not sent, the others are.
    listener->SetEnabled(false);
    gCalls.clear();
    SendMessageToObject(*listener, kOnBecameVisible, &none);
    SendMessageToObject(*listener, kOnAnimatorIK, &layer);
    EXPECT_EQ((Calls{"OnBecameVisible"}), gCalls);
}

} // namespace script_behaviour_tests
