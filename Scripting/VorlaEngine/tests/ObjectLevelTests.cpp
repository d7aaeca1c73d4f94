// Object, Component and GameObject as a script in a loaded "level0" sees them: null
// semantics of destroyed objects, instantiation, searches, tags, layers, messages and
// AddComponent, all called from the script's Update in the player loop.
#include <gtest/gtest.h>

#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

// Inside the namespace, Object and GameObject name the managed classes.
namespace VorlaEngine::object_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Record;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;

namespace {

typedef ProbeLevelTest ScriptObjects;

// Kept in static storage, which the collector scans, across frames.
Ref<GameObject> gFirst;
Ref<GameObject> gSecond;

Ref<System::Type> TypeOf(TarnicClass* klass)
{
    return static_cast<System::Type*>(ManagedClassGetSystemType(klass));
}

} // namespace

TEST_F(ScriptObjects, DestroyedObjectsEqualNullButKeepTheirReferenceAndHash)
{
    LoadProbes();
    int32_t hash = 0;
    int32_t firstID = 0;
    InUpdate([&](Probe&) {
        EXPECT_EQ(8, Object::GetOffsetOfInstanceIDInCPlusPlusObject());
        gFirst = TarnicNew<GameObject>(Text("First"));
        gSecond = TarnicNew<GameObject>();
        EXPECT_EQ("New Game Object", tarnic_string_to_utf8(gSecond->get_name().Get()));
        firstID = gFirst->GetInstanceID();
        EXPECT_EQ(static_cast<::Object*>(gFirst->m_NativeObject)->GetInstanceID(), firstID);
        hash = gFirst->GetHashCode();
        EXPECT_TRUE(Object::op_Implicit(gFirst));
        EXPECT_FALSE(Object::op_Equality(gFirst, nullptr));
        Object::Destroy(gFirst);
        Object::Destroy(gSecond);
        EXPECT_TRUE(Object::op_Implicit(gFirst)) << "Destroy waits for the delayed-call pass";
    });
    ASSERT_NE(0, firstID);
    InUpdate([&](Probe&) {
        EXPECT_TRUE(Object::op_Equality(gFirst, nullptr));
        EXPECT_FALSE(Object::op_Inequality(gFirst, nullptr));
        EXPECT_FALSE(Object::op_Implicit(gFirst));
        EXPECT_TRUE(gFirst->Equals(nullptr));
        EXPECT_TRUE(gFirst->Equals(Text("not an engine object"))) << "a destroyed object equals any other class";
        EXPECT_EQ(0, gFirst->GetInstanceID());
        EXPECT_TRUE(static_cast<bool>(gFirst)) << "the reference itself is not null";
        EXPECT_EQ(hash, gFirst->GetHashCode());
        EXPECT_FALSE(Object::op_Equality(gFirst, gSecond)) << "two destroyed wrappers differ";
        EXPECT_TRUE(Object::op_Equality(gSecond, nullptr));
        EXPECT_FALSE(Object::DoesObjectWithInstanceIDExist(firstID));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([] { gFirst->get_name(); }));
    });
    gFirst = nullptr;
    gSecond = nullptr;
}

TEST_F(ScriptObjects, InstantiateChecksItsSourceAndKeepsTheWorldPositionUnderAParent)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        EXPECT_EQ(0u, Thrown([] { Object::Instantiate(nullptr); }).rfind("System.ArgumentException: ", 0));
        EXPECT_EQ("System.NullReferenceException: ",
                  Thrown([] { Object::Instantiate(nullptr, Ref<Transform>(nullptr)); }));

        Ref<Transform> parent = TarnicNew<GameObject>(Text("Parent"))->get_transform();
        parent->set_position(Vector3(10, 0, 0));
        parent->set_rotation(Quaternion::Euler(0, 90, 0));
        probe.get_transform()->set_position(Vector3(1, 2, 3));
        Ref<Object> copy = Object::Instantiate(probe.get_gameObject(), parent);
        Ref<GameObject> clone = static_cast<GameObject*>(copy.Get());
        ASSERT_TRUE(Object::op_Implicit(clone));
        EXPECT_EQ("Ship(Clone)", tarnic_string_to_utf8(clone->get_name().Get()));
        EXPECT_TRUE(Object::op_Equality(clone->get_transform()->get_parent(), parent));
        const Vector3 position = clone->get_transform()->get_position();
        EXPECT_NEAR(1.0f, position.x, 1e-4f);
        EXPECT_NEAR(2.0f, position.y, 1e-4f);
        EXPECT_NEAR(3.0f, position.z, 1e-4f);
        Object::DestroyImmediate(parent->get_gameObject(), true);
        EXPECT_FALSE(Object::op_Implicit(clone)) << "the copy went with its parent";
    });
}

TEST_F(ScriptObjects, FindObjectOfTypeOfANonEngineTypeLogsAndThrows)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<Object> found = Object::FindObjectOfType(TypeOf(Probe::StaticClass()));
        EXPECT_TRUE(Object::op_Equality(found, &probe));
        EXPECT_TRUE(
            Object::op_Equality(Object::FindObjectOfType(TypeOf(EngineApiObjects::Notes::StaticClass())), nullptr));
        LogCapture log;
        EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
                  Thrown([] { Object::FindObjectOfType(TypeOf(TarnicString::StaticClass())); }));
        EXPECT_TRUE(log.Contains("FindAllObjectsOfType: The type has to be derived from VorlaEngine.Object. Type is "));
    });
}

TEST_F(ScriptObjects, TagsAndLayers)
{
    std::vector<::ScriptBehaviour*> loaded = LoadProbes();
    InUpdate([&](Probe& probe) {
        EXPECT_TRUE(probe.CompareTag(Text("Untagged")));
        EXPECT_EQ("Untagged", tarnic_string_to_utf8(probe.get_tag().Get()));
        probe.set_tag(Text("MainCamera"));
        EXPECT_TRUE(probe.CompareTag(Text("MainCamera")));
        EXPECT_TRUE(Object::op_Equality(GameObject::FindGameObjectWithTag(Text("MainCamera")), probe.get_gameObject()));
        EXPECT_EQ("System.NullReferenceException: Tag: tag name is null.", Thrown([&] { probe.CompareTag(nullptr); }));
        EXPECT_EQ("VorlaEngine.VorlaException: Tag: Foo is not defined.",
                  Thrown([&] { probe.CompareTag(Text("Foo")); }));
        EXPECT_EQ("VorlaEngine.VorlaException: Tag: Foo is not defined.",
                  Thrown([&] { probe.get_gameObject()->set_tag(Text("Foo")); }));

        loaded[0]->GetGameObjectPtr()->SetTag(12345);
        EXPECT_EQ("VorlaEngine.VorlaException: GameObject has undefined tag!", Thrown([&] { probe.get_tag(); }));

        Ref<GameObject> gameObject = probe.get_gameObject();
        gameObject->set_layer(5);
        LogCapture log;
        gameObject->set_layer(32);
        EXPECT_TRUE(
            log.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(5, gameObject->get_layer());
    });
}

TEST_F(ScriptObjects, AComponentWithoutGameObjectThrowsWhereItNeedsOne)
{
    LoadProbes();
    // A Transform that belongs to no GameObject.
    ::Object* loose = CreateObjectByClassID(4, 0, kMemLabelBaseObject, kCreateAndRegister);
    InUpdate([&](Probe&) {
        Ref<Component> component = static_cast<Component*>(GetManagedWrapper(loose));
        ASSERT_TRUE(Object::op_Implicit(component));
        const std::string detached = "VorlaEngine.VorlaException: The component is not attached to any game object!";
        EXPECT_EQ(detached, Thrown([&] { component->get_transform(); }));
        EXPECT_EQ(detached, Thrown([&] { component->CompareTag(Text("Untagged")); }));
        EXPECT_EQ(detached, Thrown([&] { component->SendMessage(Text("OnPing")); }));
        EXPECT_EQ(detached, Thrown([&] { component->BroadcastMessage(Text("OnPing")); }));
        EXPECT_TRUE(Object::op_Equality(component->get_gameObject(), nullptr));
        EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
                  Thrown([&] { component->get_tag(); }));
    });
    DestroySingleObject(loose);
}

TEST_F(ScriptObjects, MessagesReachActiveScriptsOnly)
{
    std::vector<::ScriptBehaviour*> loaded = LoadProbes(2);
    ::ScriptBehaviour* child = Add(Probe::StaticClass());
    ASSERT_NE(nullptr, child);
    child->GetGameObjectPtr()->GetTransform()->SetParent(loaded[0]->GetGameObjectPtr()->GetTransform());
    const int32_t first = loaded[0]->GetInstanceID();
    const int32_t second = loaded[1]->GetInstanceID();
    const int32_t below = child->GetInstanceID();
    InUpdate([&](Probe& probe) {
        LogCapture log;
        probe.SendMessage(Text("Nobody"), kSendMessageRequireReceiver);
        EXPECT_TRUE(log.messages.empty());

        probe.SendMessage(Text("OnPing"));
        EXPECT_EQ((std::vector<int32_t>{first, second}), Record().pings);
        Record().pings.clear();
        probe.BroadcastMessage(Text("OnPing"));
        EXPECT_EQ((std::vector<int32_t>{first, second, below}), Record().pings);
        Record().pings.clear();
        Ref<Component> childProbe = static_cast<Component*>(child->GetInstance());
        childProbe->SendMessageUpwards(Text("OnPing"));
        EXPECT_EQ((std::vector<int32_t>{below, first, second}), Record().pings);

        Record().pings.clear();
        childProbe->get_gameObject()->SetActive(false);
        probe.BroadcastMessage(Text("OnPing"));
        EXPECT_EQ((std::vector<int32_t>{first, second}), Record().pings) << "nothing below an inactive GameObject";
        Record().pings.clear();
        childProbe->get_gameObject()->SetActive(true);
        probe.get_gameObject()->SetActive(false);
        probe.BroadcastMessage(Text("OnPing"));
        EXPECT_TRUE(Record().pings.empty()) << "an inactive GameObject reaches nothing below";
        probe.get_gameObject()->SetActive(true);
    });
    // A receiver destroying its GameObject ends the delivery there.
    Record().pings.clear();
    InUpdate([&](Probe& probe) {
        Record().onPing = [](Probe& receiver) { Object::DestroyImmediate(receiver.get_gameObject()); };
        probe.SendMessage(Text("OnPing"));
        EXPECT_EQ(1u, Record().pings.size());
        Record().onPing = nullptr;
    });
}

TEST_F(ScriptObjects, AddComponentRefusesInvalidTypesAndTheScriptBase)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<GameObject> gameObject = probe.get_gameObject();
        LogCapture log;
        EXPECT_TRUE(Object::op_Equality(gameObject->AddComponent(nullptr), nullptr));
        EXPECT_TRUE(log.Contains("AddComponent asking for invalid type"));
        EXPECT_TRUE(Object::op_Equality(gameObject->AddComponent(TypeOf(ScriptBehaviour::StaticClass())), nullptr));
        EXPECT_TRUE(log.Contains("AddComponent with ScriptBehaviour is not allowed. Create a class that derives from "
                                 "ScriptBehaviour and add it instead."));
        Ref<Component> added = gameObject->AddComponent(TypeOf(Probe::StaticClass()));
        ASSERT_TRUE(Object::op_Implicit(added));
        EXPECT_EQ(Probe::StaticClass(), added->GetClass());
        EXPECT_TRUE(Object::op_Equality(added->get_gameObject(), gameObject));
    });
}

TEST_F(ScriptObjects, NamesFindAndText)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<GameObject> gameObject = probe.get_gameObject();
        gameObject->set_name(Text("Hull"));
        EXPECT_TRUE(Object::op_Equality(GameObject::Find(Text("Hull")), gameObject));
        EXPECT_TRUE(Object::op_Equality(GameObject::Find(Text("/Hull")), gameObject));
        EXPECT_TRUE(Object::op_Equality(GameObject::Find(Text("Nothing")), nullptr));
        EXPECT_EQ("Hull (VorlaEngine.GameObject)", tarnic_string_to_utf8(gameObject->ToString().Get()));
        gameObject->set_hideFlags(2);
        EXPECT_EQ(2, gameObject->get_hideFlags());
        gameObject->set_hideFlags(0);

        Ref<GameObject> gone = TarnicNew<GameObject>(Text("Gone"));
        Object::DestroyImmediate(gone);
        EXPECT_EQ("null", tarnic_string_to_utf8(gone->ToString().Get()));
        Object::DontDestroyOnLoad(gone); // ignored, no exception
        Object::DontDestroyOnLoad(nullptr);
    });
}

} // namespace VorlaEngine::object_level_tests
