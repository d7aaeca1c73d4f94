// The component queries and the other generic members as a script in a loaded "level0"
// sees them: typed and by name, in children and parents, into arrays and into lists, all
// called from the script's Update in the player loop.
#include <gtest/gtest.h>

#include <gc/gc.h>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace EngineApiQueries {

class IHittable
{
    TARNIC_INTERFACE(IHittable)
    virtual int32_t get_Armor() = 0;
};

class Hull : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Hull, VorlaEngine::ScriptBehaviour)
};

class Ship final : public Hull, public virtual IHittable
{
    TARNIC_CLASS(Ship, Hull)
    int32_t get_Armor() override { return 7; }
};

// A script no test object holds at first.
class Wreck final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Wreck, VorlaEngine::ScriptBehaviour)
};

} // namespace EngineApiQueries

TARNIC_DEFINE_INTERFACE(EngineApiQueries::IHittable, "Game", "IHittable", TarnicNoMembers)
TARNIC_DEFINE_CLASS(EngineApiQueries::Hull, "Game", "Hull", TarnicNoMembers)
TARNIC_DEFINE_CLASS(EngineApiQueries::Ship, "Game", "Ship", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, EngineApiQueries::Ship, EngineApiQueries::IHittable);
})
TARNIC_DEFINE_CLASS(EngineApiQueries::Wreck, "Game", "Wreck", TarnicNoMembers)

// Inside the namespace, Object and GameObject name the managed classes.
namespace VorlaEngine::component_query_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiQueries::Hull;
using EngineApiQueries::IHittable;
using EngineApiQueries::Ship;
using EngineApiQueries::Wreck;

namespace {

const char* const kNativeNull = "System.NullReferenceException: ";
const char* const kDetached = "VorlaEngine.VorlaException: The component is not attached to any game object!";

// A level0 GameObject "Ship" with a Probe and a Ship.
class ComponentQueries : public ProbeLevelTest
{
protected:
    void LoadProbeAndShip()
    {
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({Probe::StaticClass(), Ship::StaticClass()}, true);
        ASSERT_EQ(2u, loaded.size());
        m_Ship = loaded[1];
        // The player's script manager lists every script of the build (globalgamemanagers);
        // here it learns the loaded ones.
        for (::ScriptBehaviour* behaviour : loaded)
            GetScriptingManager()->RegisterScript(behaviour->GetScriptInstanceID());
        Frame();
    }
    // A live GameObject holding one script of the class.
    ::GameObject& AddObject(ScriptingClassPtr klass)
    {
        ::ScriptBehaviour* behaviour = Add(klass);
        EXPECT_NE(nullptr, behaviour);
        return *behaviour->GetGameObjectPtr();
    }
    static void Parent(::GameObject& child, ::GameObject& parent)
    {
        child.GetTransform()->SetParent(parent.GetTransform());
    }
    static Ref<GameObject> Managed(::GameObject& gameObject)
    {
        return static_cast<GameObject*>(GetManagedWrapper(&gameObject));
    }
    Ref<Ship> LoadedShip() const { return static_cast<Ship*>(m_Ship->GetInstance()); }

    ::ScriptBehaviour* m_Ship = nullptr;
};

template <class T> std::vector<TarnicObject*> Items(const Ref<Array<Ref<T>>>& array)
{
    std::vector<TarnicObject*> items;
    for (int32_t i = 0; i < array->GetLength(); ++i)
        items.push_back(TarnicAsObject(array[i].Get()));
    return items;
}

} // namespace

TEST_F(ComponentQueries, TypedGetComponentFindsBaseClassesAndFailsOnDestroyedObjects)
{
    LoadProbeAndShip();
    Ref<Ship> ship = LoadedShip();
    InUpdate([&](Probe& probe) {
        EXPECT_EQ(ship.Get(), probe.GetComponent<Ship>().Get());
        EXPECT_EQ(ship.Get(), probe.GetComponent<Hull>().Get()) << "a base class of a script finds the script";
        EXPECT_EQ(ship.Get(), TarnicAsObject(probe.GetComponent<IHittable>().Get()));
        EXPECT_EQ(7, probe.GetComponent<IHittable>()->get_Armor());
        EXPECT_EQ(probe.get_transform().Get(), probe.get_gameObject()->GetComponent<Transform>().Get());
        EXPECT_EQ(nullptr, probe.GetComponent<Wreck>().Get());
        EXPECT_EQ(nullptr, probe.get_gameObject()->GetComponent<Wreck>().Get());

        Ref<GameObject> gone = TarnicNew<GameObject>(Text("Gone"));
        Object::DestroyImmediate(gone);
        EXPECT_EQ(kNativeNull, Thrown([&] { gone->GetComponent<Transform>(); })) << "thrown by the native side";
        EXPECT_EQ(kNativeNull, Thrown([&] { gone->GetComponentInChildren<Transform>(); }));
        EXPECT_EQ(kNativeNull, Thrown([&] { gone->GetComponents<Transform>(); }));

        Ref<Wreck> added = probe.get_gameObject()->AddComponent<Wreck>();
        ASSERT_TRUE(Object::op_Implicit(added));
        EXPECT_EQ(Wreck::StaticClass(), added->GetClass());
        EXPECT_EQ(added.Get(), probe.GetComponent<Wreck>().Get());
        Object::DestroyImmediate(added);
        EXPECT_EQ(kNativeNull, Thrown([&] { added->GetComponent<Transform>(); }));
        EXPECT_EQ(kNativeNull, Thrown([&] { added->GetComponentInParent<Transform>(); }));
    });
}

TEST_F(ComponentQueries, ComponentFormsWithoutGameObjectThrow)
{
    LoadProbeAndShip();
    // A Transform that belongs to no GameObject.
    ::Object* loose = CreateObjectByClassID(4, 0, kMemLabelBaseObject, kCreateAndRegister);
    InUpdate([&](Probe&) {
        Ref<Component> component = static_cast<Component*>(GetManagedWrapper(loose));
        EXPECT_EQ(kNativeNull, Thrown([&] { component->GetComponent<Transform>(); }));
        const std::string managedNull = "System.NullReferenceException: Object reference not set to an instance of "
                                        "an object.";
        EXPECT_EQ(managedNull, Thrown([&] { component->GetComponentInChildren<Transform>(true); }));
        EXPECT_EQ(managedNull, Thrown([&] { component->GetComponentsInParent<Transform>(); }));
        EXPECT_EQ(kDetached, Thrown([&] { component->GetComponent(Text("Ship")); }));
        Ref<ComponentList<Transform>> list = TarnicNew<ComponentList<Transform>>();
        EXPECT_EQ(kDetached, Thrown([&] { component->GetComponents<Transform>(list); }));
        EXPECT_EQ(0, list->get_Count());
    });
    DestroySingleObject(loose);
}

TEST_F(ComponentQueries, FastPathAllocatesNothing)
{
    LoadProbeAndShip();
    InUpdate([&](Probe& probe) {
        Ref<GameObject> gameObject = probe.get_gameObject();
        // First calls make the wrappers and the generic data.
        probe.GetComponent<Ship>();
        gameObject->GetComponent<Transform>();
        gameObject->GetComponent<Wreck>();
        const size_t before = GC_get_total_bytes();
        for (int i = 0; i < 1000; ++i) {
            probe.GetComponent<Ship>();
            gameObject->GetComponent<Transform>();
            gameObject->GetComponent<Wreck>();
        }
        EXPECT_EQ(before, GC_get_total_bytes());
    });
}

TEST_F(ComponentQueries, ByNameFindsNativeClassesScriptsAndFullScriptNames)
{
    LoadProbeAndShip();
    const int32_t cameraID = StringToClassID("Camera");
    ASSERT_NE(-1, cameraID);
    EngineString error;
    ::Component* camera = AddComponent(*m_Ship->GetGameObjectPtr(), cameraID, nullptr, &error);
    ASSERT_NE(nullptr, camera) << error.c_str();
    Ref<Ship> ship = LoadedShip();
    InUpdate([&](Probe& probe) {
        Ref<Component> found = probe.GetComponent(Text("Camera"));
        ASSERT_TRUE(Object::op_Implicit(found));
        EXPECT_EQ(camera, found->GetNativeObjectPtr());
        EXPECT_EQ("VorlaEngine.Camera", tarnic_class_get_full_name(found->GetClass()));
        EXPECT_EQ(probe.get_transform().Get(), probe.GetComponent(Text("Transform")).Get());
        EXPECT_EQ(ship.Get(), probe.GetComponent(Text("Ship")).Get());
        EXPECT_EQ(ship.Get(), probe.GetComponent(Text("Game.Ship")).Get());
        EXPECT_EQ(&probe, probe.GetComponent(Text("EngineApiObjects.Probe")).Get());
        for (const char* none : {"", "Hull", "Game.Hull", "Wreck", "Nothing"})
            EXPECT_EQ(nullptr, probe.GetComponent(Text(none)).Get()) << none;
        // A name that is a registered class but no component.
        EXPECT_EQ(nullptr, probe.GetComponent(Text("GameObject")).Get());
    });
}

TEST_F(ComponentQueries, ChildrenAndParentsFollowTheActiveFlags)
{
    LoadProbeAndShip();
    ::GameObject& root = *m_Ship->GetGameObjectPtr();
    ::GameObject& middle = AddObject(Ship::StaticClass());
    ::GameObject& leaf = AddObject(Ship::StaticClass());
    ::GameObject& hidden = AddObject(Wreck::StaticClass());
    Parent(middle, root);
    Parent(leaf, middle);
    Parent(hidden, root);
    hidden.SetActive(false);
    middle.SetActive(false);
    Ref<Ship> rootShip = LoadedShip();
    InUpdate([&](Probe& probe) {
        EXPECT_EQ(nullptr, probe.GetComponentInChildren<Wreck>().Get());
        EXPECT_EQ(nullptr, probe.GetComponentInChildren<Wreck>(false).Get());
        Ref<Wreck> wreck = probe.GetComponentInChildren<Wreck>(true);
        ASSERT_TRUE(Object::op_Implicit(wreck));
        EXPECT_EQ(&hidden, static_cast<::Component*>(wreck->GetNativeObjectPtr())->GetGameObjectPtr());

        Ref<GameObject> leafObject = Managed(leaf);
        Ref<Ship> leafShip = leafObject->GetComponent<Ship>();
        Ref<Ship> middleShip = Managed(middle)->GetComponent<Ship>();
        EXPECT_EQ((std::vector<TarnicObject*>{rootShip.Get()}), Items(leafShip->GetComponentsInParent<Ship>(false)))
            << "the inactive leaf and middle are skipped";
        EXPECT_EQ((std::vector<TarnicObject*>{leafShip.Get(), middleShip.Get(), rootShip.Get()}),
                  Items(leafObject->GetComponentsInParent<Ship>(true)));
        EXPECT_EQ(rootShip.Get(), leafShip->GetComponentInParent<Ship>().Get());
        EXPECT_EQ((std::vector<TarnicObject*>{rootShip.Get()}), Items(probe.GetComponentsInChildren<Ship>()));
        EXPECT_EQ((std::vector<TarnicObject*>{rootShip.Get(), middleShip.Get(), leafShip.Get()}),
                  Items(probe.get_gameObject()->GetComponentsInChildren<Ship>(true)));

        Ref<ComponentList<Hull>> list = TarnicNew<ComponentList<Hull>>();
        leafShip->GetComponentsInParent<Hull>(true, list);
        EXPECT_EQ(3, list->get_Count());
        probe.GetComponentsInChildren<Hull>(list);
        EXPECT_EQ(1, list->get_Count());
        EXPECT_EQ(rootShip.Get(), list->get_Item(0).Get());
    });
}

TEST_F(ComponentQueries, ListsAreFilledInPlace)
{
    LoadProbeAndShip();
    ::GameObject& parked = AddObject(Ship::StaticClass());
    Ref<Ship> ship = LoadedShip();
    InUpdate([&](Probe& probe) {
        // Transform, Probe and Ship: three results into a list of five.
        Ref<ComponentList<Component>> five = TarnicNew<ComponentList<Component>>();
        for (int i = 0; i < 5; ++i)
            five->Add(&probe);
        Ref<Array<Ref<Component>>> items = five->m_Items;
        const int32_t version = five->m_Version;
        probe.GetComponents<Component>(five);
        EXPECT_EQ(items.Get(), five->m_Items.Get()) << "the item array is kept";
        EXPECT_EQ(3, five->get_Count());
        EXPECT_EQ(version + 1, five->m_Version);
        EXPECT_EQ(probe.get_transform().Get(), five->get_Item(0).Get());
        EXPECT_EQ(ship.Get(), five->get_Item(2).Get());
        EXPECT_EQ(nullptr, items[3].Get());
        EXPECT_EQ(nullptr, items[4].Get());

        Ref<ComponentList<Component>> one = TarnicNew<ComponentList<Component>>(1);
        one->Add(&probe);
        probe.get_gameObject()->GetComponents<Component>(one);
        EXPECT_EQ(3, one->m_Items->GetLength()) << "a new array of exactly the results";
        EXPECT_EQ(3, one->get_Count());

        // Disabled behaviours of inactive GameObjects are listed.
        Ref<GameObject> parkedObject = Managed(parked);
        Ref<Ship> parkedShip = parkedObject->GetComponent<Ship>();
        parkedShip->set_enabled(false);
        parkedObject->SetActive(false);
        Ref<ComponentList<Ship>> ships = TarnicNew<ComponentList<Ship>>();
        parkedObject->GetComponents<Ship>(ships);
        ASSERT_EQ(1, ships->get_Count());
        EXPECT_EQ(parkedShip.Get(), ships->get_Item(0).Get());
        EXPECT_EQ(Array<Ref<Ship>>::StaticClass(), ships->m_Items->GetClass()) << "the list's own element class";

        // An interface list holds the interface's view of each component.
        Ref<ComponentList<IHittable>> hittable = TarnicNew<ComponentList<IHittable>>();
        probe.GetComponents<IHittable>(hittable);
        ASSERT_EQ(1, hittable->get_Count());
        EXPECT_EQ(7, hittable->get_Item(0)->get_Armor());
        EXPECT_EQ(ship.Get(), TarnicAsObject(hittable->get_Item(0).Get()));
    });
}

TEST_F(ComponentQueries, OtherGenericMembersCastTheirResults)
{
    LoadProbeAndShip();
    Ref<Ship> ship = LoadedShip();
    InUpdate([&](Probe& probe) {
        EXPECT_EQ(0u, Thrown([] { Object::Instantiate<GameObject>(nullptr); }).rfind("System.ArgumentException: ", 0));
        Ref<Ship> copy = Object::Instantiate(ship);
        ASSERT_TRUE(Object::op_Implicit(copy));
        EXPECT_NE(ship.Get(), copy.Get());
        EXPECT_EQ(Ship::StaticClass(), copy->GetClass());
        Object::DestroyImmediate(copy->get_gameObject());

        Ref<Array<Ref<Wreck>>> none = Object::FindObjectsOfType<Wreck>();
        ASSERT_TRUE(none);
        EXPECT_EQ(0, none->GetLength());
        EXPECT_EQ(Array<Ref<Wreck>>::StaticClass(), none->GetClass());
        EXPECT_EQ(nullptr, Object::FindObjectOfType<Wreck>().Get());
        EXPECT_EQ((std::vector<TarnicObject*>{ship.Get()}), Items(Object::FindObjectsOfType<Ship>()));
        EXPECT_EQ(ship.Get(), Object::FindObjectOfType<Hull>().Get());

        Ref<EngineApiObjects::Notes> notes = ManagedAsset::CreateInstance<EngineApiObjects::Notes>();
        ASSERT_TRUE(Object::op_Implicit(notes));
        EXPECT_EQ(EngineApiObjects::Notes::StaticClass(), notes->GetClass());
        auto* native = static_cast<::ScriptBehaviour*>(notes->m_NativeObject);
        EXPECT_EQ(EngineApiObjects::Notes::StaticClass(), native->GetClass()) << "bound to its script class";
        Object::DestroyImmediate(notes);

        Ref<Array<Ref<IHittable>>> hittable = probe.GetComponents<IHittable>();
        EXPECT_EQ(tarnic_array_class_get(IHittable::StaticClass()), hittable->GetClass());
        ASSERT_EQ(1, hittable->GetLength());
        EXPECT_EQ(7, hittable[0]->get_Armor());
        Ref<Array<Ref<Hull>>> hulls = probe.get_gameObject()->GetComponents<Hull>();
        EXPECT_EQ(Array<Ref<Hull>>::StaticClass(), hulls->GetClass());
        EXPECT_EQ((std::vector<TarnicObject*>{ship.Get()}), Items(hulls));
    });
}

TEST_F(ComponentQueries, ConvertObjectsCastsEachElement)
{
    LoadProbeAndShip();
    Ref<Ship> ship = LoadedShip();
    InUpdate([&](Probe& probe) {
        EXPECT_EQ(nullptr, Resources::ConvertObjects<Ship>(nullptr).Get());
        Ref<Array<Ref<Object>>> objects = Array<Ref<Object>>::New(2);
        objects[0] = ship;
        Ref<Array<Ref<Hull>>> hulls = Resources::ConvertObjects<Hull>(objects);
        EXPECT_EQ(Array<Ref<Hull>>::StaticClass(), hulls->GetClass());
        EXPECT_EQ((std::vector<TarnicObject*>{ship.Get(), nullptr}), Items(hulls)) << "a null element stays null";
        objects[1] = probe.get_transform();
        EXPECT_EQ("System.InvalidCastException: Unable to cast object of type 'VorlaEngine.Transform' to type "
                  "'Game.Hull'.",
                  Thrown([&] { Resources::ConvertObjects<Hull>(objects); }));
        EXPECT_EQ("System.InvalidCastException: Unable to cast object of type 'EngineApiObjects.Probe' to type "
                  "'VorlaEngine.Transform'.",
                  Thrown([&] { tarnic_generic_cast_result(&probe, TarnicGenericDataOf<Transform>()); }))
            << "the cast form of the generic members";
        EXPECT_EQ(nullptr, tarnic_generic_cast_result(nullptr, TarnicGenericDataOf<Transform>()));
    });
}

} // namespace VorlaEngine::component_query_level_tests
