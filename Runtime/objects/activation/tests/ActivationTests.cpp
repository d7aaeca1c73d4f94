#include <gtest/gtest.h>

#include <random>

#include "Runtime/objects/behaviour/tests/TestBehaviour.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

typedef std::vector<std::string> Calls;

class ActivationTest : public ::testing::Test
{
protected:
    void SetUp() override { TestBehaviour::s_Calls.clear(); }
    void TearDown() override
    {
        for (size_t i = m_Objects.size(); i-- > 0;) {
            GameObject* object = m_Objects[i];
            object->GetTransform()->SetParent(nullptr, false);
            object->UnlinkFromActiveList();
        }
        for (GameObject* object : m_Objects) {
            while (object->GetComponentCount() > 0) {
                Component* component = object->GetComponentAtIndex(object->GetComponentCount() - 1);
                object->RemoveComponentAtIndex(static_cast<int>(object->GetComponentCount() - 1));
                DestroySingleObject(component);
            }
            DestroySingleObject(object);
        }
    }

    // An active object with a transform, under the parent when one is given.
    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object =
            static_cast<GameObject*>(CreateObjectByClassID(1, 0, kMemLabelBaseObject, kCreateAndRegister));
        object->Reset();
        object->SetName(name);
        Transform* transform =
            static_cast<Transform*>(CreateObjectByClassID(4, 0, kMemLabelBaseObject, kCreateAndRegister));
        transform->Reset();
        object->AppendComponent(*transform);
        if (parent != nullptr)
            transform->SetParent(parent->GetTransform(), false);
        object->Activate();
        m_Objects.push_back(object);
        return *object;
    }
    TestBehaviour& AddBehaviour(GameObject& object, const char* label)
    {
        TestBehaviour* behaviour = static_cast<TestBehaviour*>(
            CreateObjectByClassID(TestBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        behaviour->label = label;
        behaviour->SetEnabled(true);
        object.AppendComponent(*behaviour);
        return *behaviour;
    }
    Calls Take()
    {
        Calls calls;
        calls.swap(TestBehaviour::s_Calls);
        return calls;
    }

    // Root with children A and B; A has child C. One behaviour per object, two on A.
    void MakeTree()
    {
        root = &Make("Root");
        a = &Make("A", root);
        c = &Make("C", a);
        b = &Make("B", root);
        r1 = &AddBehaviour(*root, "r1");
        a1 = &AddBehaviour(*a, "a1");
        a2 = &AddBehaviour(*a, "a2");
        b1 = &AddBehaviour(*b, "b1");
        c1 = &AddBehaviour(*c, "c1");
        Take();
    }

    std::vector<GameObject*> m_Objects;
    GameObject *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
    TestBehaviour *r1 = nullptr, *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *c1 = nullptr;
};

} // namespace

TEST_F(ActivationTest, DeactivationIsImmediateChildrenFirst)
{
    MakeTree();
    EXPECT_TRUE(c1->IsAddedToManager());
    root->SetActive(false);
    EXPECT_EQ(Take(),
              Calls({"c1.Deactivate0", "a1.Deactivate0", "a2.Deactivate0", "b1.Deactivate0", "r1.Deactivate0"}));
    for (GameObject* object : {root, a, b, c}) {
        EXPECT_FALSE(object->IsActive());
        EXPECT_FALSE(object->IsInActiveList());
    }
    for (TestBehaviour* behaviour : {r1, a1, a2, b1, c1}) {
        EXPECT_EQ(behaviour->leaves, 1);
        EXPECT_FALSE(behaviour->IsAddedToManager());
    }
    root->SetActive(false); // already inactive: nothing is told
    EXPECT_EQ(Take(), Calls());
}

TEST_F(ActivationTest, ActivationWakesThroughTheQueueInPostOrder)
{
    MakeTree();
    root->SetActive(false);
    Take();
    root->SetActive(true);
    EXPECT_EQ(Take(), Calls({"c1.Awake8", "a1.Awake8", "a2.Awake8", "b1.Awake8", "r1.Awake8"}));
    for (GameObject* object : {root, a, b, c}) {
        EXPECT_TRUE(object->IsActive());
        EXPECT_TRUE(object->IsInActiveList());
    }
    for (TestBehaviour* behaviour : {r1, a1, a2, b1, c1})
        EXPECT_EQ(behaviour->joins, 2);
}

TEST_F(ActivationTest, InactiveParentHoldsBackItsChildren)
{
    MakeTree();
    a->SetActive(false);
    Take();
    c->SetActive(false); // parent inactive: only the flag changes
    EXPECT_EQ(Take(), Calls());
    EXPECT_FALSE(c->IsSelfActive());
    c->SetActive(true); // flag set, still inactive in the hierarchy, nothing told
    EXPECT_EQ(Take(), Calls());
    EXPECT_TRUE(c->IsSelfActive());
    EXPECT_FALSE(c->IsActive());
    a->SetActive(true); // wakes the child's components too
    EXPECT_EQ(Take(), Calls({"c1.Awake8", "a1.Awake8", "a2.Awake8"}));
    EXPECT_TRUE(c->IsActive());
}

TEST_F(ActivationTest, PersistentAndDestroyingObjectsStayInactive)
{
    GameObject& prefab = Make("Prefab");
    prefab.SetActive(false);
    prefab.SetIsPersistent(true);
    TestBehaviour& behaviour = AddBehaviour(prefab, "p");
    prefab.SetActive(true);
    EXPECT_TRUE(prefab.IsSelfActive());
    EXPECT_FALSE(prefab.IsActive());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    prefab.SetIsPersistent(false);

    GameObject& dying = Make("Dying");
    dying.SetActive(false);
    dying.isDestroying = true;
    TestLogCapture log;
    dying.SetActive(true);
    EXPECT_EQ(log.messages, Calls({"GameObjects can not be made active when they are being destroyed."}));
    EXPECT_FALSE(dying.IsSelfActive());
    dying.isDestroying = false;
}

TEST_F(ActivationTest, ActivatingFromADeactivationCallbackIsRefused)
{
    MakeTree();
    a1->onDeactivate = [&](TestBehaviour&) { a->SetActive(true); };
    a2->onDeactivate = [&](TestBehaviour&) { c->SetActive(false); };
    TestLogCapture log;
    a->SetActive(false);
    EXPECT_EQ(log.messages, Calls({"GameObject is already being activated or deactivated."}));
    EXPECT_EQ(Take(), Calls({"c1.Deactivate0", "a1.Deactivate0", "a2.Deactivate0"}));
    EXPECT_FALSE(a->IsSelfActive());
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(c->IsSelfActive()); // only its flag was cleared
    EXPECT_TRUE(root->IsActive());
}

TEST_F(ActivationTest, CachedStateIsRightAfterAnySequence)
{
    const int kCount = 9;
    GameObject* objects[kCount];
    TestBehaviour* behaviours[kCount];
    for (int i = 0; i < kCount; ++i) {
        objects[i] = &Make("N", i == 0 ? nullptr : objects[(i - 1) / 2]);
        behaviours[i] = &AddBehaviour(*objects[i], "n");
    }
    std::mt19937 random(12345);
    for (int step = 0; step < 600; ++step) {
        GameObject& object = *objects[random() % kCount];
        switch (random() % 4) {
        case 0:
        case 1:
            object.SetActive(random() % 2 == 0);
            break;
        case 2: {
            const unsigned parent = random() % (kCount + 1);
            object.GetTransform()->SetParent(parent == kCount ? nullptr : objects[parent]->GetTransform(), false);
            break;
        }
        default:
            behaviours[random() % kCount]->SetEnabled(random() % 2 == 0);
            break;
        }
        for (int i = 0; i < kCount; ++i) {
            bool expected = true;
            for (Transform* t = objects[i]->GetTransform(); t != nullptr; t = t->GetParent())
                expected = expected && t->GetGameObject().IsSelfActive();
            ASSERT_EQ(objects[i]->IsActive(), expected) << "step " << step << " object " << i;
            ASSERT_EQ(objects[i]->IsInActiveList(), expected) << "step " << step << " object " << i;
            ASSERT_EQ(behaviours[i]->IsAddedToManager(), expected && behaviours[i]->GetEnabled())
                << "step " << step << " object " << i;
        }
    }
    Take();
}
