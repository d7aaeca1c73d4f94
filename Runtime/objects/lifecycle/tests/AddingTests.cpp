#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/gameobject/ComponentRelations.h"
#include "Runtime/objects/lifecycle/tests/LifecycleTest.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace {

typedef LifecycleTest AddingTest;

// The class ids of the GameObject's components, in list order.
std::vector<int32_t> ClassesOf(const GameObject& gameObject)
{
    std::vector<int32_t> classes;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
    return classes;
}

const FakeScriptClass* EngineScriptClass(int32_t classID)
{
    return reinterpret_cast<const FakeScriptClass*>(GetScriptingHooks().managedClassForClassID(classID));
}

} // namespace

TEST(SortedSetTest, InsertKeepsTheSetOrderedAndUnique)
{
    dynamic_array<int32_t> set(kMemLabelTempAlloc);
    struct Step
    {
        int32_t value;
        size_t position;
        bool inserted;
    };
    const Step steps[] = {{20, 0, true}, {4, 0, true}, {124, 2, true}, {20, 1, false}, {33, 2, true}, {124, 3, false}};
    for (const Step& step : steps) {
        const SortedInsertResult result = InsertIntoSortedSet(set, step.value);
        EXPECT_EQ(result.position, step.position) << step.value;
        EXPECT_EQ(result.inserted, step.inserted) << step.value;
    }
    EXPECT_EQ(std::vector<int32_t>(set.begin(), set.end()), (std::vector<int32_t>{4, 20, 33, 124}));
}

TEST(ComponentRelationsTest, TablesSpreadOverDerivedClasses)
{
    // Renderer requires Transform, so every renderer class does.
    EXPECT_EQ(std::vector<int32_t>(GetRequiredClasses(23).begin(), GetRequiredClasses(23).end()),
              std::vector<int32_t>{4});
    EXPECT_EQ(std::vector<int32_t>(GetRequiredClasses(102).begin(), GetRequiredClasses(102).end()),
              (std::vector<int32_t>{4, 23}));
    // Collider conflicts with the 2D colliders, so BoxCollider does.
    const dynamic_array<int32_t>& conflicts = GetConflictingClasses(StandInBoxCollider::kClassID);
    EXPECT_EQ(std::vector<int32_t>(conflicts.begin(), conflicts.end()), (std::vector<int32_t>{50, 53, 230}));
    EXPECT_TRUE(GetRequiredClasses(-5).empty());
    EXPECT_TRUE(IsMultipleAllowedClass(114));
    EXPECT_TRUE(IsMultipleAllowedClass(257));
    EXPECT_FALSE(IsMultipleAllowedClass(33));
}

TEST_F(AddingTest, RelationsPlanCheckAndRefuse)
{
    struct Case
    {
        const char* name;
        std::function<GameObject&(AddingTest&)> make;
        int32_t classID;
        std::vector<int32_t> expectedClasses; // the GameObject's components afterwards
        const char* expectedError;            // empty: success, the requested class returned
    };
    const Case cases[] = {
        {"required Transform comes first",
         [](AddingTest& t) -> GameObject& { return t.MakeEmpty("Cam"); },
         20,
         {4, 20},
         ""},
        {"a chain of requirements",
         [](AddingTest& t) -> GameObject& { return t.MakeEmpty("Flare"); },
         124,
         {4, 20, 124},
         ""},
        {"a second MeshFilter",
         [](AddingTest& t) -> GameObject& {
             GameObject& g = t.Make("Mesh");
             t.Add<StandInMeshFilter>(g);
             return g;
         },
         33,
         {4, 33},
         "Can't add component 'MeshFilter' to Mesh because such a component is already added to the game object!"},
        {"a conflicting renderer",
         [](AddingTest& t) -> GameObject& {
             GameObject& g = t.Make("Ship");
             t.Add<StandInMeshRenderer>(g);
             return g;
         },
         212,
         {4, 23},
         "Can't add component 'SpriteRenderer' to Ship because it conflicts with the existing 'MeshRenderer' derived "
         "component!"},
        {"an abstract class",
         [](AddingTest& t) -> GameObject& { return t.Make("Abstract"); },
         56,
         {4},
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived "
         "from 'Collider' instead."},
        {"no component class",
         [](AddingTest& t) -> GameObject& { return t.Make("Asset"); },
         115,
         {4},
         "Can't add component because 'ScriptAsset' is not derived from Component."},
        {"a class without code",
         [](AddingTest& t) -> GameObject& { return t.MakeEmpty("Animated"); },
         kUnproducedClassID,
         {},
         "Can't add component because the component 'Unproduced' can't be produced."},
        {"Canvas brings a RectTransform in place of the Transform",
         [](AddingTest& t) -> GameObject& { return t.Make("UI"); },
         223,
         {224, 223},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = c.make(*this);
        EngineString error;
        Component* added = AddComponent(gameObject, c.classID, nullptr, &error);
        EXPECT_STREQ(error.c_str(), c.expectedError);
        if (c.expectedError[0] == '\0') {
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(added->GetClassID(), c.classID);
            EXPECT_EQ(added->GetGameObjectPtr(), &gameObject);
        } else {
            EXPECT_EQ(added, nullptr);
        }
        EXPECT_EQ(ClassesOf(gameObject), c.expectedClasses);
    }
}

TEST_F(AddingTest, CheckPlansRequiredClassesBeforeTheirUsers)
{
    GameObject& gameObject = MakeEmpty("Empty");
    dynamic_array<PendingComponent> toCreate(kMemLabelTempAlloc);
    dynamic_array<PendingComponent> considered(kMemLabelTempAlloc);
    ASSERT_TRUE(CheckAddComponent(gameObject, StandInFlareLayer::kClassID, nullptr, toCreate, considered, nullptr));
    std::vector<int32_t> plan;
    for (const PendingComponent& entry : toCreate)
        plan.push_back(entry.classID);
    EXPECT_EQ(plan, (std::vector<int32_t>{4, 20, 124}));
    EXPECT_EQ(gameObject.GetComponentCount(), 0u); // checking creates nothing

    // A class conflicting with one already planned in the same call.
    toCreate.clear();
    considered.clear();
    considered.push_back(PendingComponent{23, nullptr});
    EngineString error;
    EXPECT_FALSE(CheckAddComponent(gameObject, 212, nullptr, toCreate, considered, &error));
    EXPECT_STREQ(error.c_str(),
                 "Can't add component 'SpriteRenderer' to Empty because it conflicts with the 'MeshRenderer' derived "
                 "component!");
}

TEST_F(AddingTest, ComponentsByName)
{
    GameObject& first = MakeEmpty("First");
    GameObject& second = MakeEmpty("Second");
    EngineString error;
    Component* qualified = AddComponentByName(first, "VorlaEngine.Transform", &error);
    Component* plain = AddComponentByName(second, "Transform", &error);
    ASSERT_NE(qualified, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(qualified->GetClassID(), 4);
    EXPECT_EQ(plain->GetClassID(), 4);

    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Spaceship", "Can't add component because class 'Spaceship' doesn't exist!"},
        {"TagManager", "Can't add component because 'TagManager' is not derived from Component."},
        {"VorlaEngine.Transform", "Can't add component 'Transform' to First because such a component is already added "
                                  "to the game object!"},
    };
    for (const Case& c : cases) {
        EngineString failure;
        EXPECT_EQ(AddComponentByName(first, c.name, &failure), nullptr);
        EXPECT_STREQ(failure.c_str(), c.expected);
    }

    // The list form logs every failure and goes on.
    LogCapture log;
    AddComponentsByName(second, "Spaceship", "MeshFilter", "MeshFilter", nullptr);
    EXPECT_EQ(ClassesOf(second), (std::vector<int32_t>{4, 33}));
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], "Can't add component because class 'Spaceship' doesn't exist!");
    EXPECT_NE(log.messages[1].find("such a component is already added"), std::string::npos);
}

TEST_F(AddingTest, NewGameObjects)
{
    GameObject* created = CreateGameObjectWithTransform(nullptr);
    m_GameObjects.push_back(created->GetInstanceID());
    EXPECT_STREQ(created->GetName(), "New Game Object");
    EXPECT_EQ(ClassesOf(*created), std::vector<int32_t>{4});
    EXPECT_TRUE(created->IsActive());
    EXPECT_TRUE(created->IsInActiveList());

    GameObject* hidden = CreateGameObjectWithHideFlags("Hidden", false, 1, "Transform", "MeshFilter", nullptr);
    m_GameObjects.push_back(hidden->GetInstanceID());
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(hidden->GetHideFlags(), 1);
    EXPECT_EQ(hidden->GetComponentAtIndex(1)->GetHideFlags(), 1);
    EXPECT_EQ(ClassesOf(*hidden), (std::vector<int32_t>{4, 33}));

    GameObject* camera = CreateGameObject("Camera", "Camera", "FlareLayer", nullptr);
    m_GameObjects.push_back(camera->GetInstanceID());
    EXPECT_EQ(ClassesOf(*camera), (std::vector<int32_t>{4, 20, 124}));
}

TEST_F(AddingTest, ObjectsBeingDestroyedTakeNoComponents)
{
    GameObject& gameObject = Make("Doomed");
    Probe& probe = AddProbe(gameObject, "doomed");
    EngineString error;
    probe.onPrepareDestroy = [&](Probe& p) {
        EXPECT_EQ(AddComponent(p.GetGameObject(), 33, nullptr, &error), nullptr);
    };
    DestroyObjectImmediate(&gameObject);
    EXPECT_STREQ(error.c_str(), "Can't add component to object that is being destroyed.");
}

TEST_F(AddingTest, ScriptRules)
{
    InstallTestScriptingBridge(&m_Scripts);
    FakeScriptClass player("PlayerShip", "Game", EngineScriptClass(114), "Game.PlayerShip");
    player.forbidsMultiple = true;
    FakeScriptClass escort("Escort", "Game", &player, "Game.Escort");
    FakeScriptClass gun("Gun", "Game", EngineScriptClass(114), "Game.Gun");
    FakeScriptClass hull("Hull", "Game", EngineScriptClass(114), "Game.Hull");
    hull.required.push_back(EngineScriptClass(56)); // the abstract Collider
    FakeScriptClass turret("Turret", "Game", EngineScriptClass(114), "Game.Turret");
    turret.required.push_back(&gun);
    turret.required.push_back(EngineScriptClass(20));
    for (const FakeScriptClass* klass : {&player, &escort, &gun, &hull, &turret})
        Script(*klass);
    FakeScriptClass broken("Broken", "Game", EngineScriptClass(114), "Game.Broken");
    Script(broken).typeCode = -3;

    GameObject& ship = Make("Ship");
    EngineString error;
    ASSERT_NE(AddComponent(ship, 114, AsClass(player), &error), nullptr);
    EXPECT_EQ(AddComponent(ship, 114, AsClass(player), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add 'PlayerShip' to Ship because a 'PlayerShip' is already added to the game "
                                "object!");
    EXPECT_EQ(AddComponent(ship, 114, AsClass(escort), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add 'Escort' to Ship because a 'PlayerShip' is already added to the game "
                                "object!");
    // The single class named when the existing script only derives from it.
    GameObject& convoy = Make("Convoy");
    ASSERT_NE(AddComponent(convoy, 114, AsClass(escort), &error), nullptr);
    EXPECT_EQ(AddComponent(convoy, 114, AsClass(player), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add 'PlayerShip' to Convoy because a 'Escort' is already added to the game "
                                "object!\nA GameObject can only contain one 'PlayerShip' component.");
    // Other scripts may be added beside it, several times.
    EXPECT_NE(AddComponent(ship, 114, AsClass(gun), &error), nullptr);
    EXPECT_NE(AddComponent(ship, 114, AsClass(gun), &error), nullptr);
    EXPECT_EQ(ClassesOf(ship), (std::vector<int32_t>{4, 114, 114, 114}));

    // An abstract required engine class that is absent: nothing is created.
    GameObject& wreck = Make("Wreck");
    EXPECT_EQ(AddComponent(wreck, 114, AsClass(hull), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Adding component failed. Add required component of type 'BoxCollider' or "
                                "'SphereCollider' to the game object 'Wreck' first.");
    EXPECT_EQ(ClassesOf(wreck), std::vector<int32_t>{4});
    // Present, the requirement is met.
    Add<StandInSphereCollider>(wreck);
    EXPECT_NE(AddComponent(wreck, 114, AsClass(hull), &error), nullptr);

    // Required scripts and engine classes are created first.
    GameObject& tower = Make("Tower");
    Component* added = AddComponent(tower, 114, AsClass(turret), &error);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ClassesOf(tower), (std::vector<int32_t>{4, 114, 20, 114}));
    EXPECT_EQ(static_cast<TestScriptBehaviour*>(tower.GetComponentAtIndex(1))->scriptClass, &gun);
    EXPECT_EQ(static_cast<TestScriptBehaviour*>(added)->scriptClass, &turret);

    EXPECT_EQ(AddComponent(tower, 114, AsClass(broken), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add script behaviour Broken. The scripts file name does not match the name of "
                                "the class defined in the script!");
}

TEST_F(AddingTest, ScriptBindingMayDestroyTheComponent)
{
    InstallTestScriptingBridge(&m_Scripts);
    FakeScriptClass suicidal("Suicidal", "Game", EngineScriptClass(114), "Game.Suicidal");
    Script(suicidal);
    ScriptComponentPart::s_OnBind = [](ScriptComponentPart& behaviour) { DestroyObjectImmediate(&behaviour); };
    GameObject& gameObject = Make("Host");
    EngineString error;
    EXPECT_EQ(AddComponent(gameObject, 114, AsClass(suicidal), &error), nullptr);
    EXPECT_EQ(ClassesOf(gameObject), std::vector<int32_t>{4});
}

TEST_F(AddingTest, AddingFromScriptingTypes)
{
    InstallTestScriptingBridge(&m_Scripts);
    FakeScriptClass fresh("Fresh", "Game", EngineScriptClass(114), "Game.Fresh");
    FakeScriptClass notEngine("Helper", "Game", nullptr, "Game.Helper");
    auto type = [](const FakeScriptClass* klass) {
        return reinterpret_cast<ScriptingObjectPtr>(const_cast<FakeScriptClass*>(klass));
    };
    GameObject& gameObject = Make("Host");
    LogCapture log;

    // A script class without a script object gets a run-time one.
    ScriptingObjectPtr wrapper = AddComponentFromScriptingType(gameObject, type(&fresh));
    ASSERT_NE(wrapper, nullptr);
    Component* component = reinterpret_cast<Component*>(wrapper);
    EXPECT_EQ(component->GetClassID(), 114);
    EXPECT_EQ(static_cast<TestScriptBehaviour*>(component)->scriptClass, &fresh);
    ASSERT_FALSE(m_Scripts.empty());
    EXPECT_EQ(m_Scripts.back()->scriptClass, &fresh);

    // An engine type by its registered name.
    ScriptingObjectPtr camera = AddComponentFromScriptingType(gameObject, type(EngineScriptClass(20)));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(reinterpret_cast<Component*>(camera)->GetClassID(), 20);
    EXPECT_TRUE(log.messages.empty());

    struct Case
    {
        ScriptingObjectPtr type;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "AddComponent asking for invalid type"},
        {type(EngineScriptClass(114)), "AddComponent with ScriptBehaviour is not allowed. Create a class that derives "
                                       "from ScriptBehaviour and add it instead."},
        {type(&notEngine), "AddComponent asking for \"Helper\" which is not a Vorla engine type."},
        {type(EngineScriptClass(20)), "Can't add component 'Camera' to Host because such a component is already added "
                                      "to the game object!"},
    };
    for (const Case& c : cases) {
        log.messages.clear();
        EXPECT_EQ(AddComponentFromScriptingType(gameObject, c.type), nullptr);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], c.expected);
    }
}
