#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/foundation/utility/Sanitizers.h"
#include "Runtime/objects/cloning/Cloning.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/lifecycle/tests/LifecycleTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace {

std::vector<int32_t> gBatches;
void RecordBatch(int32_t capacity)
{
    gBatches.push_back(capacity);
}

class DestroyingTest : public LifecycleTest
{
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        gBatches.clear();
        SetDeleteBatchObserver(&RecordBatch);
        WaitForDeletion(); // what earlier tests destroyed
        std::lock_guard<std::mutex> lock(Probe::s_DestructorMutex);
        Probe::s_DestructorThreads.clear();
    }
    void TearDown() override
    {
        SetDeleteBatchObserver(nullptr);
        LifecycleTest::TearDown();
    }
    // Waits until every submitted batch is freed: the deletion thread is stopped and
    // started again.
    static void WaitForDeletion()
    {
        CleanupBatchDelete();
        InitializeBatchDelete();
    }
};

std::vector<std::string> CallsEndingWith(const std::string& suffix)
{
    std::vector<std::string> calls;
    for (const std::string& call : Probe::s_Calls) {
        if (call.size() >= suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
            calls.push_back(call.substr(0, call.size() - suffix.size()));
    }
    return calls;
}

// A tree shape: node i's parent is parents[i] (-1 for the root, listed first).
struct TreeShape
{
    std::vector<int> parents;
    std::vector<std::vector<int>> children;
    void Visit(int node, bool postOrder, std::vector<std::string>& out) const
    {
        if (!postOrder)
            out.push_back("n" + std::to_string(node));
        for (int child : children[node])
            Visit(child, postOrder, out);
        if (postOrder)
            out.push_back("n" + std::to_string(node));
    }
};

void RecordTeardown(void*, Object* sender, int eventType)
{
    if (eventType == kObjectEventBeingDestroyed)
        Probe::s_Calls.push_back(static_cast<Probe*>(sender)->label + ".Teardown");
}

} // namespace

TEST_F(DestroyingTest, ComponentsLeaveTheirGameObject)
{
    GameObject& gameObject = Make("Ship");
    Probe& probe = AddProbe(gameObject, "probe");
    const int32_t id = probe.GetInstanceID();
    DestroyObjectImmediate(&probe);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Probe::s_Calls, (std::vector<std::string>{"probe.Deactivate1", "probe.PrepareDestroy"}));
    EXPECT_EQ(gameObject.GetComponentCount(), 1u);

    // Inactive GameObjects skip the deactivation; detached components are deleted at once.
    gameObject.Deactivate(0);
    Probe& inactive = AddProbe(gameObject, "inactive");
    Probe::s_Calls.clear();
    DestroyObjectImmediate(&inactive);
    EXPECT_EQ(Probe::s_Calls, std::vector<std::string>{"inactive.PrepareDestroy"});
    Probe* detached =
        static_cast<Probe*>(CreateObjectByClassID(Probe::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    detached->label = "detached";
    const int32_t detachedID = detached->GetInstanceID();
    DestroyObjectImmediate(detached);
    EXPECT_EQ(Object::IDToPointer(detachedID), nullptr);
}

TEST_F(DestroyingTest, RefusedComponentRemovals)
{
    struct Case
    {
        const char* name;
        std::function<Component&(DestroyingTest&)> make;
        bool skipDependencyCheck;
        const char* expected;
    };
    const Case cases[] = {
        {"a Transform", [](DestroyingTest& t) -> Component& { return *t.Make("Ship").GetTransform(); }, false,
         "Can't destroy Transform component of 'Ship'. If you want to destroy the game object, please call 'Destroy' "
         "on the game object instead. Destroying the transform component is not allowed."},
        {"a Transform without the dependency check",
         [](DestroyingTest& t) -> Component& { return *t.Make("Ship").GetTransform(); }, true,
         "Can't destroy Transform component of 'Ship'. If you want to destroy the game object, please call 'Destroy' "
         "on the game object instead. Destroying the Transform component is not allowed."},
        {"a RectTransform a Canvas needs",
         [](DestroyingTest& t) -> Component& {
             GameObject& ui = t.Make("UI");
             t.Add<StandInCanvas>(ui);
             return *ui.GetTransform();
         },
         false, "Can't remove RectTransform because Canvas depends on it"},
        {"the last Camera a FlareLayer needs",
         [](DestroyingTest& t) -> Component& {
             GameObject& g = t.Make("Cam");
             t.Add<StandInFlareLayer>(g);
             return *g.GetComponentAtIndex(1);
         },
         false, "Can't remove Camera because FlareLayer depends on it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Component& component = c.make(*this);
        GameObject& owner = component.GetGameObject();
        const size_t count = owner.GetComponentCount();
        LogCapture log;
        DestroyObjectImmediate(&component, c.skipDependencyCheck);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], c.expected);
        EXPECT_EQ(owner.GetComponentCount(), count);
        EXPECT_NE(owner.GetComponentIndex(&component), -1);
    }
}

TEST_F(DestroyingTest, TwinsOfARequiredClassMayGoUntilTheLast)
{
    GameObject& gameObject = Make("Cam");
    EngineString error;
    Component* first = AddComponent(gameObject, StandInCamera::kClassID, nullptr, &error);
    Component* second = AddComponentUnchecked(gameObject, StandInCamera::kClassID, nullptr, &error);
    AddComponent(gameObject, StandInFlareLayer::kClassID, nullptr, &error);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(CanRemoveComponent(*first, &error));
    EXPECT_STREQ(error.c_str(), "");
    DestroyObjectImmediate(first);
    EXPECT_EQ(gameObject.GetComponentCount(), 3u);
    EXPECT_FALSE(CanRemoveComponent(*second, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove Camera because FlareLayer depends on it");

    // Script components are twins when they run the same script.
    InstallTestScriptingBridge(&m_Scripts);
    const FakeScriptClass gun("Gun", "Game", nullptr, "Game.Gun");
    Script(gun);
    Component* gunA = AddComponent(gameObject, 114, AsClass(gun), &error);
    Component* gunB = AddComponent(gameObject, 114, AsClass(gun), &error);
    ASSERT_NE(gunB, nullptr);
    EXPECT_TRUE(CanRemoveComponent(*gunA, &error));
}

TEST_F(DestroyingTest, ForbiddenAndRepeatedDestruction)
{
    GameObject& gameObject = Make("Ship");
    Probe& probe = AddProbe(gameObject, "probe");
    LogCapture log;
    SetDisableImmediateDestruction(true);
    DestroyObjectImmediate(&probe);
    DestroyObjectImmediate(&gameObject);
    SetDisableImmediateDestruction(false);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0].rfind("Destroying components immediately is not permitted during physics", 0), 0u);
    EXPECT_EQ(log.messages[1].rfind("Destroying GameObjects immediately is not permitted during physics", 0), 0u);
    EXPECT_EQ(gameObject.GetComponentCount(), 2u);

    // A second destroy from a PrepareDestroy callback.
    log.messages.clear();
    probe.onPrepareDestroy = [&](Probe& p) { DestroyObjectImmediate(&p.GetGameObject()); };
    const int32_t id = gameObject.GetInstanceID();
    DestroyObjectImmediate(&gameObject);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                               "OnDisable or OnDestroy.");

    // A script component destroyed again from its own PrepareDestroy.
    InstallTestScriptingBridge(&m_Scripts);
    GameObject& host = Make("Host");
    EngineString error;
    TestScriptBehaviour* behaviour = static_cast<TestScriptBehaviour*>(AddComponent(host, 114, nullptr, &error));
    ASSERT_NE(behaviour, nullptr);
    behaviour->onPrepareDestroy = [](ScriptComponentPart& b) { DestroyObjectImmediate(&b); };
    log.messages.clear();
    DestroyObjectImmediate(behaviour);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                               "OnDisable or OnDestroy.");
    EXPECT_EQ(host.GetComponentCount(), 1u);
}

TEST_F(DestroyingTest, DestructionDuringActivationIsRefused)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    GameObject& grandchild = Make("Grandchild", &child);
    Probe& childProbe = AddProbe(child, "child");
    const std::vector<int32_t> ids = {root.GetInstanceID(), child.GetInstanceID(), grandchild.GetInstanceID(),
                                      childProbe.GetInstanceID()};
    struct Case
    {
        const char* name;
        GameObject* target;
    };
    const Case cases[] = {{"the object being deactivated", &child}, {"an ancestor of it", &root}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        childProbe.onDeactivate = [&](Probe&) { DestroyObjectImmediate(c.target); };
        child.SetActive(false);
        childProbe.onDeactivate = nullptr;
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "Cannot destroy GameObject while it is being activated or deactivated.");
        for (int32_t id : ids)
            EXPECT_NE(Object::IDToPointer(id), nullptr);
        EXPECT_FALSE(root.isDestroying);
        child.SetActive(true);
    }
    // A component is refused likewise.
    LogCapture log;
    childProbe.onDeactivate = [&](Probe& p) { DestroyObjectImmediate(&p); };
    child.SetActive(false);
    childProbe.onDeactivate = nullptr;
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Cannot destroy Component while GameObject is being activated or deactivated.");
}

TEST_F(DestroyingTest, HierarchiesAreToldInOrderAndFreedInBatchesOnTheDeletionThread)
{
    // A root with 300 descendants: 30 branches of 9 levels plus leaves, each with a probe.
    TreeShape shape;
    shape.parents.push_back(-1);
    for (int node = 1; node <= 300; ++node)
        shape.parents.push_back(node <= 30 ? 0 : node - 30);
    shape.children.resize(shape.parents.size());
    for (size_t node = 1; node < shape.parents.size(); ++node)
        shape.children[static_cast<size_t>(shape.parents[node])].push_back(static_cast<int>(node));

    std::vector<GameObject*> objects;
    for (size_t node = 0; node < shape.parents.size(); ++node) {
        const std::string name = "n" + std::to_string(node);
        GameObject* parent = shape.parents[node] < 0 ? nullptr : objects[static_cast<size_t>(shape.parents[node])];
        GameObject& object = Make(name.c_str(), parent);
        AddProbe(object, name.c_str()).AddEvent(&RecordTeardown, nullptr);
        objects.push_back(&object);
    }
    std::vector<std::string> preOrder;
    std::vector<std::string> postOrder;
    shape.Visit(0, false, preOrder);
    shape.Visit(0, true, postOrder);

    Probe::s_Calls.clear();
    const int32_t rootID = objects[0]->GetInstanceID();
    DestroyObjectImmediate(objects[0]);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    EXPECT_EQ(CallsEndingWith(".Deactivate2"), postOrder);
    EXPECT_EQ(CallsEndingWith(".PrepareDestroy"), preOrder);
    EXPECT_EQ(CallsEndingWith(".Teardown"), postOrder);
    // Every Deactivate comes before every PrepareDestroy, and that before every teardown.
    EXPECT_EQ(Probe::s_Calls[300].substr(Probe::s_Calls[300].find('.')), ".Deactivate2");
    EXPECT_EQ(Probe::s_Calls[301].substr(Probe::s_Calls[301].find('.')), ".PrepareDestroy");
    EXPECT_EQ(Probe::s_Calls[602].substr(Probe::s_Calls[602].find('.')), ".Teardown");

    // 301 GameObjects with a Transform and a probe each.
    EXPECT_EQ(gBatches, (std::vector<int32_t>{256, 256, 256, 135}));
    WaitForDeletion();
    std::lock_guard<std::mutex> lock(Probe::s_DestructorMutex);
    ASSERT_EQ(Probe::s_DestructorThreads.size(), 301u);
    for (const std::string& name : Probe::s_DestructorThreads)
        EXPECT_EQ(name.rfind("BatchDeleteObj", 0), 0u) << name;
}

TEST_F(DestroyingTest, DeletingByIdsGoesInBatchesOf256)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 599; ++i) {
        Probe* probe =
            static_cast<Probe*>(CreateObjectByClassID(Probe::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        ids.push_back(probe->GetInstanceID());
    }
    ids.insert(ids.begin() + 10, -999998); // no longer resolves: skipped
    BatchDeleteObjects(ids.data(), ids.size());
    EXPECT_EQ(gBatches, (std::vector<int32_t>{256, 256, 88}));
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    WaitForDeletion();
    std::lock_guard<std::mutex> lock(Probe::s_DestructorMutex);
    EXPECT_EQ(Probe::s_DestructorThreads.size(), 599u);
}

TEST_F(DestroyingTest, TeardownMayDestroyFurtherObjects)
{
    GameObject& first = Make("First");
    GameObject& second = Make("Second");
    AddProbe(second, "second");
    const int32_t secondID = second.GetInstanceID();
    AddProbe(first, "first").onCleanup = [secondID](Probe&) { DestroyObjectImmediate(Object::IDToPointer(secondID)); };
    const int32_t firstID = first.GetInstanceID();
    DestroyObjectImmediate(&first);
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
    EXPECT_EQ(Object::IDToPointer(secondID), nullptr);
    WaitForDeletion();
    std::lock_guard<std::mutex> lock(Probe::s_DestructorMutex);
    // The batch begun inside the other's teardown is deleted at once, on this thread.
    ASSERT_EQ(Probe::s_DestructorThreads.size(), 2u);
    EXPECT_EQ(Probe::s_DestructorThreads[0].rfind("BatchDeleteObj", 0), std::string::npos);
    EXPECT_EQ(Probe::s_DestructorThreads[1].rfind("BatchDeleteObj", 0), 0u);
}

TEST_F(DestroyingTest, CallbacksThatDestroyAnAncestorTellEachComponentOnce)
{
    struct Case
    {
        const char* what;
        bool destroyChild; // destroy the child, whose callback destroys its parent
    } cases[] = {{"the root destroyed again from a child's callback", false},
                 {"the parent destroyed from the callback of a destroyed child", true}};
    InstallTestScriptingBridge(&m_Scripts);
    for (const Case& test : cases) {
        GameObject& root = Make("root");
        GameObject& child = Make("child", &root);
        GameObject& grandchild = Make("grandchild", &child);
        AddProbe(root, "r");
        Probe& childProbe = AddProbe(child, "c");
        // A second component on the child, after the one whose callback destroys.
        EngineString error;
        auto* second = static_cast<TestScriptBehaviour*>(AddComponent(child, 114, nullptr, &error));
        ASSERT_NE(second, nullptr) << error.c_str();
        second->onPrepareDestroy = [](ScriptComponentPart&) { Probe::s_Calls.push_back("c2.PrepareDestroy"); };
        AddProbe(grandchild, "g");
        childProbe.onPrepareDestroy = [&root](Probe&) { DestroyGameObjectHierarchy(root); };
        const int32_t ids[] = {root.GetInstanceID(), child.GetInstanceID(), grandchild.GetInstanceID()};
        Probe::s_Calls.clear();
        LogCapture log;
        if (test.destroyChild)
            DestroyObjectImmediate(&child);
        else
            DestroyGameObjectHierarchy(root);
        // The parent's destruction goes on with the child's remaining component.
        const std::vector<std::string> expected = test.destroyChild ? std::vector<std::string>{"c", "r", "c2", "g"}
                                                                    : std::vector<std::string>{"r", "c", "c2", "g"};
        EXPECT_EQ(CallsEndingWith(".PrepareDestroy"), expected) << test.what;
        for (int32_t id : ids)
            EXPECT_EQ(Object::IDToPointer(id), nullptr) << test.what;
        EXPECT_TRUE(log.messages.empty()) << test.what;
    }
}

namespace {
Transform& DeepestOf(Transform& top)
{
    Transform* deepest = &top;
    while (deepest->GetChildCount() != 0)
        deepest = deepest->GetChild(0);
    return *deepest;
}
} // namespace

TEST_F(DestroyingTest, AChainDeeperThanTheStackIsDestroyed)
{
    constexpr int kStartDepth = 1 << 10;
    // A quarter of it in the sanitized builds, whose larger frames overflowed a recursive
    // walk far sooner (and whose heap makes a million objects slow).
    constexpr int kDepth = VORLA_ADDRESS_SANITIZER || VORLA_THREAD_SANITIZER ? 1 << 18 : 1 << 20;
    GameObject& root = Make("chain");
    root.SetActive(false); // building and tearing down, not activation, is under test
    Transform* last = root.GetTransform();
    for (int i = 1; i < kStartDepth; ++i) {
        GameObject* link = CreateGameObjectWithTransform("link");
        link->GetTransform()->SetParent(last, false);
        last = link->GetTransform();
    }
    // Doubled by hanging a clone of the chain below its deepest link (each step costs
    // what the chain holds, where linking one object at a time costs its depth).
    for (int depth = kStartDepth; depth < kDepth; depth *= 2) {
        auto* copy = static_cast<GameObject*>(CloneObject(root));
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->GetTransform()->SetParent(last, false));
        last = &DeepestOf(*copy->GetTransform());
    }
    const int32_t rootID = root.GetInstanceID(), lastID = last->GetGameObjectPtr()->GetInstanceID();
    gBatches.clear();
    DestroyObjectImmediate(&root);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    EXPECT_EQ(Object::IDToPointer(lastID), nullptr);
    // A GameObject and its Transform per link.
    EXPECT_EQ(gBatches.size(), static_cast<size_t>(2 * kDepth / 256));
    WaitForDeletion();
}
