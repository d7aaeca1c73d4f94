// Engine events as scripts use them in the player loop: runtime listeners and persistent
// records built at the first invocation (call modes, stored arguments, type names), skipped
// and failing calls; and a "level0" whose script holds an event stored under the records'
// former field names, loaded through the persistent manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace EventScripts {

using EngineApiObjects::Text;
using EngineApiObjects::Utf8;
using namespace VorlaEngine;

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::string NameOf(Ref<VorlaEngine::Object> object)
{
    return !VorlaEngine::Object::op_Implicit(object) ? "null" : Utf8(object->get_name());
}

// The methods events call; each notes its call.
class Listener : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Listener, VorlaEngine::ScriptBehaviour)
    void Hit() { Calls().push_back("hit"); }
    void TakeInt(int32_t value) { Calls().push_back("int " + std::to_string(value)); }
    void TakeFloat(float value) { Calls().push_back("float " + std::to_string(value)); }
    void TakeString(Ref<System::String> value) { Calls().push_back("string " + (value ? Utf8(value) : "null")); }
    void TakeBool(bool value) { Calls().push_back(value ? "bool true" : "bool false"); }
    void TakeObject(Ref<VorlaEngine::GameObject> value) { Calls().push_back("object " + NameOf(value)); }
    void TakeEngineObject(Ref<VorlaEngine::Object> value) { Calls().push_back("engine object " + NameOf(value)); }
    void TakeTwo(Ref<System::String> a, Ref<System::String> b) { Calls().push_back(Utf8(a) + "+" + Utf8(b)); }
    void Fail() { tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "listener failed"); }
    static void StaticHit() { Calls().push_back("static"); }
};

// No engine object: its listeners always run.
class Plain final : public System::Object
{
    TARNIC_CLASS(Plain, System::Object)
    void Hit() { Calls().push_back("plain"); }
};

// The script the level stores: its event as an older build wrote it.
class OldArguments final : public System::Object
{
    TARNIC_CLASS(OldArguments, System::Object)
    Ref<VorlaEngine::Object> objectArgument;
    Ref<System::String> objectArgumentAssemblyTypeName;
    int32_t intArgument;
    float floatArgument;
    Ref<System::String> stringArgument;
    bool m_BoolValue;
};

class OldCall final : public System::Object
{
    TARNIC_CLASS(OldCall, System::Object)
    Ref<VorlaEngine::Object> instance;
    Ref<System::String> methodName;
    int32_t mode;
    Ref<OldArguments> arguments;
    int32_t m_Enabled;
};

class OldGroup final : public System::Object
{
    TARNIC_CLASS(OldGroup, System::Object)
    Ref<System::Collections::Generic::List<Ref<OldCall>>> m_Listeners;
};

class OldEvent final : public System::Object
{
    TARNIC_CLASS(OldEvent, System::Object)
    Ref<OldGroup> m_PersistentListeners;
};

class OldHolder : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(OldHolder, VorlaEngine::ScriptBehaviour)
    Ref<OldEvent> m_OnFire;
};

class Holder : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Holder, VorlaEngine::ScriptBehaviour)
    Ref<EngineEvent> m_OnFire;
};

} // namespace EventScripts

namespace {
const uint32_t kSerializable = 0x2000;
}

TARNIC_DEFINE_CLASS(EventScripts::Listener, "EventScripts", "Listener", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, EventScripts::Listener, Hit);
    TARNIC_METHOD(b, EventScripts::Listener, TakeInt);
    TARNIC_METHOD(b, EventScripts::Listener, TakeFloat);
    TARNIC_METHOD(b, EventScripts::Listener, TakeString);
    TARNIC_METHOD(b, EventScripts::Listener, TakeBool);
    TARNIC_METHOD(b, EventScripts::Listener, TakeObject);
    TARNIC_METHOD(b, EventScripts::Listener, TakeEngineObject);
    TARNIC_METHOD(b, EventScripts::Listener, TakeTwo);
    TARNIC_METHOD(b, EventScripts::Listener, Fail);
    TARNIC_METHOD(b, EventScripts::Listener, StaticHit);
})
TARNIC_DEFINE_CLASS(EventScripts::Plain, "EventScripts", "Plain",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, EventScripts::Plain, Hit); })
TARNIC_DEFINE_CLASS(EventScripts::OldArguments, "EventScripts", "OldArguments", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, EventScripts::OldArguments, objectArgument);
    TARNIC_FIELD(b, EventScripts::OldArguments, objectArgumentAssemblyTypeName);
    TARNIC_FIELD(b, EventScripts::OldArguments, intArgument);
    TARNIC_FIELD(b, EventScripts::OldArguments, floatArgument);
    TARNIC_FIELD(b, EventScripts::OldArguments, stringArgument);
    TARNIC_FIELD(b, EventScripts::OldArguments, m_BoolValue);
})
TARNIC_DEFINE_CLASS(EventScripts::OldCall, "EventScripts", "OldCall", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, EventScripts::OldCall, instance);
    TARNIC_FIELD(b, EventScripts::OldCall, methodName);
    TARNIC_FIELD(b, EventScripts::OldCall, mode);
    TARNIC_FIELD(b, EventScripts::OldCall, arguments);
    TARNIC_FIELD(b, EventScripts::OldCall, m_Enabled);
})
TARNIC_DEFINE_CLASS(EventScripts::OldGroup, "EventScripts", "OldGroup", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, EventScripts::OldGroup, m_Listeners);
})
TARNIC_DEFINE_CLASS(EventScripts::OldEvent, "EventScripts", "OldEvent", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, EventScripts::OldEvent, m_PersistentListeners);
})
TARNIC_DEFINE_CLASS(EventScripts::OldHolder, "EventScripts", "OldHolder",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, EventScripts::OldHolder, m_OnFire); })
TARNIC_DEFINE_CLASS(EventScripts::Holder, "EventScripts", "Holder",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, EventScripts::Holder, m_OnFire); })

namespace VorlaEngine::event_level_tests {
using namespace EventScripts;
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;

namespace {

typedef std::vector<std::string> Texts;

Ref<PersistentEventCall> Record(Ref<VorlaEngine::Object> target, const char* method, PersistentCallMode mode)
{
    Ref<PersistentEventCall> record = TarnicNew<PersistentEventCall>();
    record->m_TargetObject = target;
    record->m_FunctionName = Text(method);
    record->m_CallMode = mode;
    return record;
}

class EngineEvents : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        ProbeLevelTest::SetUp();
        Calls().clear();
        LoadProbes();
    }
    void TearDown() override
    {
        Calls().clear();
        ProbeLevelTest::TearDown();
    }
    // A live GameObject named `name` with a Listener.
    Listener* AddListenerScript(const char* name)
    {
        ::ScriptBehaviour* behaviour = Add(Listener::StaticClass());
        behaviour->GetGameObject().SetName(name);
        return static_cast<Listener*>(behaviour->GetInstance());
    }
};

TEST_F(EngineEvents, RuntimeListenersRunInOrderAndAreRemovedByTargetAndMethod)
{
    Listener* a = AddListenerScript("A");
    Listener* b = AddListenerScript("B");
    InUpdate([&](Probe&) {
        TarnicNew<EngineEvent>()->Invoke(); // nothing to run
        EXPECT_TRUE(Calls().empty());

        Ref<EngineEvent> event = TarnicNew<EngineEvent>();
        // A record, then the same listener twice and another target's.
        event->m_PersistentCallGroup->m_CallRecords->Add(Record(a, "Hit", PersistentCallMode::EventDefined));
        event->AddListener(TarnicNewDelegate<EventAction, &Listener::Hit>(a));
        event->AddListener(TarnicNewDelegate<EventAction, &Listener::Hit>(a));
        event->AddListener(TarnicNewDelegate<EventAction, &Listener::Hit>(b));
        event->AddListener(TarnicNewStaticDelegate<EventAction, &Listener::StaticHit>(Listener::StaticClass()));
        event->Invoke();
        EXPECT_EQ((Texts{"hit", "hit", "hit", "hit", "static"}), Calls());

        // Every runtime entry of (a, Hit) goes, the record's stays.
        Calls().clear();
        event->RemoveListener(TarnicNewDelegate<EventAction, &Listener::Hit>(a));
        ASSERT_EQ(2, event->m_CallList->m_RuntimeEntries->get_Count());
        event->Invoke();
        EXPECT_EQ((Texts{"hit", "hit", "static"}), Calls());
        // A method the target's entries do not have removes nothing.
        event->RemoveListener(b, tarnic_delegate_get_method(TarnicNewDelegate<EventAction, &Listener::Fail>(b)));
        EXPECT_EQ(2, event->m_CallList->m_RuntimeEntries->get_Count());
        EXPECT_EQ(1, event->m_CallList->m_PersistentEntries->get_Count());
    });
}

TEST_F(EngineEvents, RecordsPassWhatTheirModeAsks)
{
    Listener* a = AddListenerScript("A");
    ::GameObject& other = *CreateGameObjectWithTransform("Other");
    m_Roots.push_back(other.GetInstanceID());
    InUpdate([&](Probe&) {
        Ref<GameObject> otherWrapper(static_cast<GameObject*>(GetManagedWrapper(&other)));
        Ref<EngineEventOf<int32_t>> event = TarnicNew<EngineEventOf<int32_t>>();
        auto add = [&](const char* method, PersistentCallMode mode) {
            Ref<PersistentEventCall> record = Record(a, method, mode);
            event->m_PersistentCallGroup->m_CallRecords->Add(record);
            return record->m_ArgumentCache;
        };
        add("TakeInt", PersistentCallMode::EventDefined);
        add("Hit", PersistentCallMode::Void); // the event's argument is not passed
        add("TakeInt", PersistentCallMode::Int)->m_IntValue = 7;
        add("TakeFloat", PersistentCallMode::Float)->m_FloatValue = 0.5f;
        add("TakeString", PersistentCallMode::String)->m_StringValue = Text("stored");
        add("TakeBool", PersistentCallMode::Bool)->m_BoolValue = true;
        // Mode 2: the object when it is of the named type, null when not.
        Ref<EventArgumentCache> named = add("TakeObject", PersistentCallMode::Object);
        named->m_ObjectValueTypeName = Text("VorlaEngine.GameObject");
        named->m_ObjectValue = otherWrapper;
        Ref<EventArgumentCache> wrongType = add("TakeObject", PersistentCallMode::Object);
        wrongType->m_ObjectValueTypeName = Text("VorlaEngine.GameObject, VorlaEngine");
        wrongType->m_ObjectValue = otherWrapper->get_transform();
        // A class that is no engine object, and an unknown name, count as VorlaEngine.Object.
        for (const char* typeName : {"EventScripts.Plain, Game", "Nobody.Knows"}) {
            Ref<EventArgumentCache> engine = add("TakeEngineObject", PersistentCallMode::Object);
            engine->m_ObjectValueTypeName = Text(typeName);
            engine->m_ObjectValue = otherWrapper;
        }
        // Left out: off, no such method, a mode out of range, a missing target.
        Ref<PersistentEventCall> off = Record(a, "Hit", PersistentCallMode::Void);
        off->m_State = EventCallState::Off;
        event->m_PersistentCallGroup->m_CallRecords->Add(off);
        add("Missing", PersistentCallMode::Void);
        add("TakeInt", PersistentCallMode::Float); // no float overload
        add("Hit", static_cast<PersistentCallMode>(9));
        event->m_PersistentCallGroup->m_CallRecords->Add(Record(nullptr, "Hit", PersistentCallMode::Void));

        event->Invoke(3);
        EXPECT_EQ((Texts{"int 3", "hit", "int 7", "float 0.500000", "string stored", "bool true", "object Other",
                         "object null", "engine object Other", "engine object Other"}),
                  Calls());
        // Built once: the entries are kept until the next deserialization.
        EXPECT_EQ(10, event->m_CallList->m_PersistentEntries->get_Count());
        Calls().clear();
        event->Invoke(4);
        EXPECT_EQ("int 4", Calls().front());
        // The stored argument of mode 2 ran on the shared reference-type code for GameObject.
        Ref<System::Object> call = event->m_CallList->m_PersistentEntries->get_Item(6).Get();
        EXPECT_EQ("VorlaEngine.CachedArgumentCall`1[VorlaEngine.GameObject]",
                  Utf8(tarnic_object_get_type(call.Get())->ToString()));
    });
}

TEST_F(EngineEvents, SkippedAndFailingCalls)
{
    Listener* a = AddListenerScript("A");
    Listener* gone = AddListenerScript("Gone");
    InUpdate([&](Probe&) {
        Ref<EngineEvent> event = TarnicNew<EngineEvent>();
        event->AddListener(TarnicNewDelegate<EventAction, &Listener::Hit>(gone));
        event->AddListener(TarnicNewDelegate<EventAction, &Plain::Hit>(TarnicNew<Plain>()));
        event->AddListener(TarnicNewStaticDelegate<EventAction, &Listener::StaticHit>(Listener::StaticClass()));
        Object::DestroyImmediate(gone);
        event->Invoke();
        EXPECT_EQ((Texts{"plain", "static"}), Calls());

        // A null action is taken and fails at its turn, after the earlier entries ran.
        Calls().clear();
        event->AddListener(nullptr);
        event->AddListener(TarnicNewDelegate<EventAction, &Listener::Hit>(a));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { event->Invoke(); }).substr(0, 31));
        EXPECT_EQ((Texts{"plain", "static"}), Calls());

        // A listener's exception reaches the invoker.
        Ref<EngineEvent> failing = TarnicNew<EngineEvent>();
        failing->AddListener(TarnicNewDelegate<EventAction, &Listener::Fail>(a));
        EXPECT_EQ("System.InvalidOperationException: listener failed", Thrown([&] { failing->Invoke(); }));

        // One argument for a two-argument call: an argument error before any argument check.
        Ref<EventCallOf<Ref<System::String>, Ref<System::String>>> two =
            TarnicNew<EventCallOf<Ref<System::String>, Ref<System::String>>>(
                a,
                tarnic_delegate_get_method(
                    TarnicNewDelegate<EventActionOf<Ref<System::String>, Ref<System::String>>, &Listener::TakeTwo>(a)));
        Ref<Array<Ref<System::Object>>> one = Array<Ref<System::Object>>::New(1);
        one[0] = TarnicBox<int32_t>(5);
        EXPECT_EQ("System.ArgumentException: Passed argument 'args' is invalid size. Expected size is 2",
                  Thrown([&] { two->Invoke(one); }));
        Ref<Array<Ref<System::Object>>> pair = Array<Ref<System::Object>>::New(2);
        pair[0] = Text("left").Get();
        pair[1] = TarnicBox<int32_t>(5);
        EXPECT_EQ("System.ArgumentException: Passed argument is of the wrong type. Type:System.Int32 "
                  "Expected:System.String",
                  Thrown([&] { two->Invoke(pair); }));
        pair[1] = Text("right").Get();
        two->Invoke(pair);
        EXPECT_EQ("left+right", Calls().back());
        // A method that does not fit the delegate type.
        EXPECT_EQ("System.ArgumentException",
                  Thrown([&] {
                      TarnicNew<EventCallOf<int32_t>>(
                          a, tarnic_delegate_get_method(TarnicNewDelegate<EventAction, &Listener::Hit>(a)));
                  }).substr(0, 24));
    });
}

// Kept in static storage, which the collector scans, while the event runs.
Ref<EngineEventOf<int32_t>> gEvent;
Listener* gLate = nullptr;

void AddLateListener(int32_t)
{
    Calls().push_back("adding");
    gEvent->AddListener(TarnicNewDelegate<EventActionOf<int32_t>, &Listener::TakeInt>(gLate));
}

TEST_F(EngineEvents, AListenerAddedWhileTheEventRunsRunsFromTheNextInvocation)
{
    gLate = AddListenerScript("Late");
    InUpdate([&](Probe&) {
        gEvent = TarnicNew<EngineEventOf<int32_t>>();
        gEvent->AddListener(TarnicNewStaticDelegate<EventActionOf<int32_t>, &AddLateListener>());
        gEvent->Invoke(1);
        EXPECT_EQ((Texts{"adding"}), Calls());
        Calls().clear();
        gEvent->Invoke(2);
        EXPECT_EQ((Texts{"adding", "int 2"}), Calls());
        // Removing by the action's target and method.
        gEvent->RemoveListener(TarnicNewDelegate<EventActionOf<int32_t>, &Listener::TakeInt>(gLate));
        Calls().clear();
        gEvent->Invoke(3);
        EXPECT_EQ((Texts{"adding"}), Calls());
        gEvent = nullptr;
    });
}

// The data as an older build wrote it: the first component's methods are called.
void FillOldEvent(ScriptingObjectPtr instance, int index)
{
    if (index != 1)
        return;
    ::ScriptBehaviour* behaviour =
        static_cast<::ScriptBehaviour*>(::Object::IDToPointer(ManagedObjectGetInstanceID(instance)));
    ::GameObject& gameObject = behaviour->GetGameObject();
    Ref<VorlaEngine::Object> listener(static_cast<VorlaEngine::Object*>(
        GetManagedWrapper(gameObject.GetComponentAtIndex(gameObject.GetComponentCount() - 2))));
    Ref<OldHolder> holder(static_cast<OldHolder*>(instance));
    holder->m_OnFire = TarnicNew<OldEvent>();
    holder->m_OnFire->m_PersistentListeners = TarnicNew<OldGroup>();
    auto& calls = holder->m_OnFire->m_PersistentListeners->m_Listeners;
    calls = TarnicNew<System::Collections::Generic::List<Ref<OldCall>>>();
    auto add = [&](const char* method, int32_t mode, int32_t enabled) {
        Ref<OldCall> call = TarnicNew<OldCall>();
        call->instance = listener;
        call->methodName = Text(method);
        call->mode = mode;
        call->m_Enabled = enabled;
        call->arguments = TarnicNew<OldArguments>();
        calls->Add(call);
        return call->arguments;
    };
    add("TakeInt", 3, 1)->intArgument = 7;
    Ref<OldArguments> object = add("TakeObject", 2, 1);
    object->objectArgument =
        Ref<VorlaEngine::Object>(static_cast<VorlaEngine::Object*>(GetManagedWrapper(&gameObject)));
    object->objectArgumentAssemblyTypeName =
        Text("VorlaEngine.GameObject, VorlaEngine, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
    add("Hit", 1, 0); // off
    add("TakeString", 5, 2)->stringArgument = Text("former");
}

// No level loaded beforehand: the test's own is "level0".
class FormerNamesLevel : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        ProbeLevelTest::SetUp();
        Calls().clear();
    }
    void TearDown() override
    {
        Calls().clear();
        ProbeLevelTest::TearDown();
    }
};

TEST_F(FormerNamesLevel, ALevelWithRecordsStoredUnderFormerNamesCallsTheOtherScript)
{
    // Nested classes are serialized from the script assemblies.
    auto& manager = static_cast<ScriptAssemblyManager&>(*GetScriptingManager());
    for (ScriptingClassPtr klass : {EngineEvent::StaticClass(), OldEvent::StaticClass()})
        if (manager.GetAssemblyIndex(ManagedClassGetImage(klass)) == -1)
            manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(klass)));
    LoadedLevelOptions options;
    options.fill = &FillOldEvent;
    options.typeTrees = true;
    options.readClasses = {Listener::StaticClass(), Holder::StaticClass(), Probe::StaticClass()};
    std::vector<::ScriptBehaviour*> loaded =
        LoadLevel({Listener::StaticClass(), OldHolder::StaticClass(), Probe::StaticClass()}, true, options);
    ASSERT_EQ(3u, loaded.size());
    EXPECT_EQ("level0", m_Paths.front().substr(m_Paths.front().size() - 6));
    ASSERT_EQ(Holder::StaticClass(), loaded[1]->GetClass());
    Holder* holder = static_cast<Holder*>(loaded[1]->GetInstance());
    Frame();
    ASSERT_NE(nullptr, holder->m_OnFire.Get());
    Ref<System::Collections::Generic::List<Ref<PersistentEventCall>>> records =
        holder->m_OnFire->m_PersistentCallGroup->m_CallRecords;
    ASSERT_EQ(4, records->get_Count());
    EXPECT_EQ(loaded[0]->GetInstanceID(), records->get_Item(0)->m_TargetObject->GetInstanceID());
    EXPECT_EQ("TakeInt", Utf8(records->get_Item(0)->m_FunctionName));
    EXPECT_EQ(PersistentCallMode::Int, records->get_Item(0)->m_CallMode);
    EXPECT_EQ(EventCallState::Off, records->get_Item(2)->m_State);
    EXPECT_EQ(EventCallState::RuntimeOnly, records->get_Item(3)->m_State);
    // The stored type name keeps type and assembly.
    EXPECT_EQ("VorlaEngine.GameObject, VorlaEngine",
              Utf8(records->get_Item(1)->m_ArgumentCache->m_ObjectValueTypeName));
    InUpdate([&](Probe&) { holder->m_OnFire->Invoke(); });
    EXPECT_EQ((Texts{"int 7", "object Ship", "string former"}), Calls());
}

} // namespace
} // namespace VorlaEngine::event_level_tests
