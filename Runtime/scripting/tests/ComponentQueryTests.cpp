// Component queries by managed type over a small hierarchy: engine classes, script classes,
// ScriptBehaviour itself and interfaces; the active-state rules of the three directions;
// filling a managed list in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ComponentQueries.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace QueryScripts {

class IDamageable
{
    TARNIC_INTERFACE(IDamageable)
    virtual void Hit() = 0;
};

class Weapon : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Weapon, VorlaEngine::ScriptBehaviour)
};

class Gun final : public Weapon, public virtual IDamageable
{
    TARNIC_CLASS(Gun, Weapon)
    void Hit() override {}
};

class Shield final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Shield, VorlaEngine::ScriptBehaviour)
};

} // namespace QueryScripts

TARNIC_DEFINE_INTERFACE(QueryScripts::IDamageable, "QueryScripts", "IDamageable",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, QueryScripts::IDamageable, Hit); })
TARNIC_DEFINE_CLASS(QueryScripts::Weapon, "QueryScripts", "Weapon", TarnicNoMembers)
TARNIC_DEFINE_CLASS(QueryScripts::Gun, "QueryScripts", "Gun", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, QueryScripts::Gun, QueryScripts::IDamageable);
    TARNIC_VIRTUAL_METHOD(b, QueryScripts::Gun, Hit);
})
TARNIC_DEFINE_CLASS(QueryScripts::Shield, "QueryScripts", "Shield", TarnicNoMembers)

namespace component_query_tests {

using namespace QueryScripts;

namespace {

ScriptingObjectPtr TypeOf(ScriptingClassPtr klass)
{
    return ManagedClassGetSystemType(klass);
}

// Root (active, Camera, Gun) -> Hidden (own flag clear, Shield) -> Deep (Camera, Gun);
// Root -> Open (Gun).
class ComponentQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = Make("Root", nullptr, {TestCamera::kClassID});
        AddScript(*m_Root, Gun::StaticClass());
        m_Hidden = Make("Hidden", m_Root, {});
        AddScript(*m_Hidden, Shield::StaticClass());
        m_Deep = Make("Deep", m_Hidden, {TestCamera::kClassID});
        AddScript(*m_Deep, Gun::StaticClass());
        m_Open = Make("Open", m_Root, {});
        AddScript(*m_Open, Gun::StaticClass());
        m_Hidden->SetActive(false);
    }
    void TearDown() override { DestroyObjectImmediate(m_Root); }

    GameObject* Make(const char* name, GameObject* parent, std::vector<int32_t> classes)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent->GetTransform());
        for (int32_t classID : classes)
            AddComponent(*gameObject, classID, nullptr, nullptr);
        return gameObject;
    }
    void AddScript(GameObject& gameObject, ScriptingClassPtr klass)
    {
        EXPECT_NE(nullptr, AddComponent(gameObject, 114, klass, nullptr));
    }
    // "Name.Class" for each component of the result.
    static std::string Describe(ScriptingObjectPtr wrapper)
    {
        Component* component = static_cast<Component*>(ManagedObjectGetNativePtr(wrapper));
        if (component == nullptr)
            return "null";
        return std::string(component->GetGameObject().GetName()) + "." +
               ManagedClassGetName(ManagedObjectGetClass(wrapper));
    }

    GameObject* m_Root = nullptr;
    GameObject* m_Hidden = nullptr;
    GameObject* m_Deep = nullptr;
    GameObject* m_Open = nullptr;
};

} // namespace

TEST_F(ComponentQueryTest, TheThreeDirectionsFollowTheActiveStateRules)
{
    ScriptingClassPtr camera = ManagedClassFromNamespaceAndName("VorlaEngine", "Camera");
    ScriptingClassPtr scriptBehaviour = ManagedClassFromNamespaceAndName("VorlaEngine", "ScriptBehaviour");
    struct Query
    {
        const char* name;
        GameObject* start;
        ScriptingClassPtr klass;
        bool recursive;
        bool single;
        bool includeInactive;
        int32_t direction;
        std::vector<std::string> expected;
    };
    const std::vector<Query> queries = {
        {"GetComponent of an engine type on an inactive GameObject",
         m_Deep,
         camera,
         false,
         true,
         true,
         0,
         {"Deep.Camera"}},
        {"GetComponentInParent skips an inactive GameObject", m_Deep, Shield::StaticClass(), true, true, false, 1, {}},
        {"GetComponentInParent continues with the parent",
         m_Deep,
         Gun::StaticClass(),
         true,
         false,
         false,
         1,
         {"Root.Gun"}},
        {"GetComponentInChildren examines the inactive start",
         m_Hidden,
         Shield::StaticClass(),
         true,
         true,
         false,
         0,
         {"Hidden.Shield"}},
        {"children without include inactive skip a cleared child",
         m_Root,
         Gun::StaticClass(),
         true,
         false,
         false,
         0,
         {"Root.Gun", "Open.Gun"}},
        {"children with include inactive",
         m_Root,
         Gun::StaticClass(),
         true,
         false,
         true,
         0,
         {"Root.Gun", "Deep.Gun", "Open.Gun"}},
        {"a script base class",
         m_Root,
         Weapon::StaticClass(),
         true,
         false,
         true,
         0,
         {"Root.Gun", "Deep.Gun", "Open.Gun"}},
        {"ScriptBehaviour finds every script component",
         m_Root,
         scriptBehaviour,
         true,
         false,
         true,
         0,
         {"Root.Gun", "Hidden.Shield", "Deep.Gun", "Open.Gun"}},
        {"an implemented interface", m_Root, IDamageable::StaticClass(), false, false, true, 0, {"Root.Gun"}},
        {"an interface in children passes engine components and other scripts",
         m_Root,
         IDamageable::StaticClass(),
         true,
         false,
         true,
         0,
         {"Root.Gun", "Deep.Gun", "Open.Gun"}},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        GetComponentsQuery query;
        query.gameObject = q.start;
        query.systemType = TypeOf(q.klass);
        query.recursive = q.recursive;
        query.single = q.single;
        query.includeInactive = q.includeInactive;
        query.direction = q.direction;
        ScriptingObjectPtr result = GetComponentsOfManagedType(query);
        std::vector<std::string> got;
        if (q.single) {
            if (result != nullptr)
                got.push_back(Describe(result));
        } else {
            ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(result);
            ASSERT_NE(nullptr, array);
            for (int32_t i = 0; i < ManagedArrayLength(array); ++i)
                got.push_back(Describe(ManagedArrayGetReference(array, i)));
        }
        EXPECT_EQ(q.expected, got);
    }
    EXPECT_EQ("Deep.Camera", Describe(GetComponentOfManagedTypeFastPath(*m_Deep, TypeOf(camera))));
    EXPECT_EQ("Deep.Gun", Describe(GetComponentOfManagedTypeFastPath(*m_Deep, TypeOf(Weapon::StaticClass()))));
}

TEST_F(ComponentQueryTest, AListIsFilledInPlaceAndANullTypeChangesNothing)
{
    using System::Collections::Generic::List;
    Ref<List<Ref<VorlaEngine::Component>>> list = TarnicNew<List<Ref<VorlaEngine::Component>>>(0);
    for (int i = 0; i < 5; ++i)
        list->Add(nullptr);
    auto* items = list->m_Items.Get();
    const int32_t version = list->m_Version;

    GetComponentsQuery query;
    query.gameObject = m_Root;
    query.systemType = TypeOf(Gun::StaticClass());
    query.recursive = true;
    query.includeInactive = true;
    query.elementClassFromType = false;
    query.resultList = list.Get();
    EXPECT_EQ(nullptr, GetComponentsOfManagedType(query));
    EXPECT_EQ(items, list->m_Items.Get());
    EXPECT_EQ(3, list->m_Size);
    EXPECT_EQ(version + 1, list->m_Version);
    EXPECT_NE(nullptr, list->m_Items[2].Get());
    EXPECT_EQ(nullptr, list->m_Items[3].Get());
    EXPECT_EQ(nullptr, list->m_Items[4].Get());

    // Twelve matches into an array of eight: a new array of exactly twelve.
    for (int i = 0; i < 9; ++i)
        AddComponent(*m_Open, 114, Gun::StaticClass(), nullptr);
    Ref<List<Ref<VorlaEngine::Component>>> small = TarnicNew<List<Ref<VorlaEngine::Component>>>(8);
    query.resultList = small.Get();
    GetComponentsOfManagedType(query);
    EXPECT_EQ(12, small->m_Size);
    EXPECT_EQ(12, small->m_Items->get_Length());
    // The new array is of the list's element class, not of the searched type.
    query.elementClassFromType = true;
    Ref<List<Ref<VorlaEngine::Component>>> one = TarnicNew<List<Ref<VorlaEngine::Component>>>(1);
    query.resultList = one.Get();
    GetComponentsOfManagedType(query);
    EXPECT_EQ(Array<Ref<VorlaEngine::Component>>::StaticClass(), one->m_Items->GetClass());
    query.elementClassFromType = false;

    // A null type throws and leaves the list alone.
    query.systemType = nullptr;
    query.resultList = list.Get();
    std::string message;
    try {
        GetComponentsOfManagedType(query);
    } catch (const TarnicExceptionWrapper& wrapper) {
        message = tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get());
    }
    EXPECT_EQ("Type cannot be null.", message);
    EXPECT_EQ(3, list->m_Size);
    EXPECT_EQ(version + 1, list->m_Version);
}

// More matches than a query keeps without allocating, through an array and a list, in
// component order; then a list of another class and a type that is no System.Type (each
// after a good call of its kind) are refused.
TEST_F(ComponentQueryTest, ManyMatchesKeepTheirOrderAndWrongArgumentsAreRefused)
{
    using System::Collections::Generic::List;
    for (int i = 0; i < 40; ++i)
        AddComponent(*m_Open, 114, i % 3 == 0 ? Shield::StaticClass() : Gun::StaticClass(), nullptr);
    std::vector<Component*> expected;
    for (GameObject* gameObject : {m_Root, m_Deep, m_Open})
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
            Component* component = gameObject->GetComponentAtIndex(i);
            ScriptBehaviour* script = dynamic_cast<ScriptBehaviour*>(component);
            if (script != nullptr && script->GetClass() == Gun::StaticClass())
                expected.push_back(component);
        }
    ASSERT_EQ(29u, expected.size());

    GetComponentsQuery query;
    query.gameObject = m_Root;
    query.systemType = TypeOf(IDamageable::StaticClass());
    query.recursive = true;
    query.includeInactive = true;
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(GetComponentsOfManagedType(query));
    ASSERT_NE(nullptr, array);
    std::vector<Component*> got;
    for (int32_t i = 0; i < ManagedArrayLength(array); ++i)
        got.push_back(static_cast<Component*>(ManagedObjectGetNativePtr(ManagedArrayGetReference(array, i))));
    EXPECT_EQ(expected, got);

    Ref<List<Ref<VorlaEngine::Component>>> list = TarnicNew<List<Ref<VorlaEngine::Component>>>(0);
    query.resultList = list.Get();
    GetComponentsOfManagedType(query);
    ASSERT_EQ(29, list->m_Size);
    got.clear();
    for (int32_t i = 0; i < list->m_Size; ++i)
        got.push_back(static_cast<Component*>(ManagedObjectGetNativePtr(list->m_Items[i].Get())));
    EXPECT_EQ(expected, got);

    auto messageOf = [&] {
        try {
            GetComponentsOfManagedType(query);
        } catch (const TarnicExceptionWrapper& wrapper) {
            return tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get());
        }
        return std::string("no exception");
    };
    Ref<Array<Ref<VorlaEngine::Component>>> notAList = Array<Ref<VorlaEngine::Component>>::New(4);
    query.resultList = reinterpret_cast<ScriptingObjectPtr>(notAList.Get());
    EXPECT_EQ("The result list is not a List`1.", messageOf());
    query.resultList = list.Get();
    query.systemType = list.Get();
    EXPECT_EQ("Type cannot be null.", messageOf());
    EXPECT_EQ(29, list->m_Size);
}

} // namespace component_query_tests
