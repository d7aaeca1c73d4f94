// Cloning through its entry points: names, whole GameObject trees, redirected references,
// parents and world poses, the parent's message, assets copied alone, and classes that
// cannot be created.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/cloning/Cloning.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/tests/ReferenceStandIns.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace {

class CloningTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TestParticleSystem::s_Uncreatable = false;
        for (int32_t id : m_Roots)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        for (Object* asset : m_Assets)
            DestroySingleObject(asset);
    }
    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent->GetTransform(), false);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    template <class T> T& Add(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponent(gameObject, T::kClassID));
    }
    GameObject& Keep(Object* clone)
    {
        EXPECT_NE(clone, nullptr);
        GameObject& gameObject = IsDerivedFrom(clone, GameObject::kClassID)
                                     ? *static_cast<GameObject*>(clone)
                                     : static_cast<Component*>(clone)->GetGameObject();
        if (gameObject.GetTransform()->GetParent() == nullptr)
            m_Roots.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    TestMaterial& Material(const char* name)
    {
        TestMaterial* material = static_cast<TestMaterial*>(
            CreateObjectByClassID(TestMaterial::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        material->SetName(name);
        m_Assets.push_back(material);
        return *material;
    }

    std::vector<int32_t> m_Roots;
    std::vector<Object*> m_Assets;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-4f) << i;
}

} // namespace

TEST_F(CloningTest, ClonesAreNamedAfterTheirSource)
{
    GameObject& player = Make("Player");
    GameObject& first = Keep(CloneObject(player));
    EXPECT_STREQ("Player(Clone)", first.GetName());
    GameObject& second = Keep(CloneObject(first));
    EXPECT_STREQ("Player(Clone)(Clone)", second.GetName());
    EXPECT_STREQ("Player", player.GetName());
}

TEST_F(CloningTest, ACloneOfAComponentIsThatComponentsCopyInAFullCopyOfItsTree)
{
    GameObject& root = Make("Root");
    GameObject& left = Make("Left", &root);
    Make("Leaf", &left);
    Make("Right", &root);
    RefComponent& component = Add<RefComponent>(root);
    component.value = 42;

    Object* clone = CloneObject(component);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(RefComponent::kClassID, clone->GetClassIDVirtual());
    RefComponent& copy = *static_cast<RefComponent*>(clone);
    EXPECT_NE(&copy, &component);
    EXPECT_EQ(42, copy.value);
    GameObject& copyRoot = Keep(clone);
    EXPECT_STREQ("Root(Clone)", copyRoot.GetName());
    EXPECT_EQ(copyRoot.GetComponentCount(), root.GetComponentCount());
    EXPECT_TRUE(copyRoot.IsInActiveList());

    // The same tree of names, made of new objects, with matching tree links.
    Transform* source = root.GetTransform();
    Transform* target = copyRoot.GetTransform();
    ASSERT_EQ(2u, target->GetChildCount());
    const char* names[] = {"Left", "Right"};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(names[i], target->GetChild(i)->GetGameObject().GetName());
        EXPECT_NE(source->GetChild(i), target->GetChild(i));
        EXPECT_EQ(target, target->GetChild(i)->GetParent());
    }
    ASSERT_EQ(1u, target->GetChild(0)->GetChildCount());
    EXPECT_STREQ("Leaf", target->GetChild(0)->GetChild(0)->GetGameObject().GetName());
    EXPECT_EQ(root.GetTransform()->GetChildCount(), 2u);
}

TEST_F(CloningTest, ReferencesInsideTheTreeFollowTheCopyAndOutsideStay)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    TestMaterial& material = Material("Shared");
    RefComponent& component = Add<RefComponent>(root);
    component.ref.SetInstanceID(child.GetInstanceID());
    component.plainRef.SetInstanceID(material.GetInstanceID());

    RefComponent& copy = *static_cast<RefComponent*>(CloneObject(component));
    GameObject& copyRoot = Keep(&copy);
    EXPECT_EQ(copyRoot.GetTransform()->GetChild(0)->GetGameObject().GetInstanceID(), copy.ref.GetInstanceID());
    EXPECT_EQ(material.GetInstanceID(), copy.plainRef.GetInstanceID());
    EXPECT_EQ(child.GetInstanceID(), component.ref.GetInstanceID());
}

TEST_F(CloningTest, ParentsKeepTheWorldPoseOnlyWhenAsked)
{
    GameObject& parent = Make("Parent");
    Add<ChildrenReceiver>(parent);
    parent.GetTransform()->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    parent.GetTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    GameObject& source = Make("Source");
    source.GetTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));

    for (bool keepWorldPose : {true, false}) {
        SCOPED_TRACE(keepWorldPose ? "keep world pose" : "keep local values");
        g_ChildrenChanged.clear();
        GameObject& clone =
            *static_cast<GameObject*>(CloneObjectWithParent(source, parent.GetTransform(), keepWorldPose));
        ASSERT_EQ(parent.GetTransform(), clone.GetTransform()->GetParent());
        if (keepWorldPose)
            ExpectNear(source.GetTransform()->GetPosition(), clone.GetTransform()->GetPosition());
        else
            ExpectNear(Vector3f(1.0f, 2.0f, 3.0f), clone.GetTransform()->GetLocalPosition());
        // The parent hears of its new child once the child is awake.
        ASSERT_EQ(1u, g_ChildrenChanged.size());
        EXPECT_EQ(parent.GetComponentAtIndex(1)->GetInstanceID(), g_ChildrenChanged[0].receiverID);
        EXPECT_TRUE(g_ChildrenChanged[0].childrenActive);
    }
    EXPECT_EQ(2u, parent.GetTransform()->GetChildCount());
}

TEST_F(CloningTest, ClonesAtAPoseUnderAParentTakeThatWorldPose)
{
    GameObject& parent = Make("Parent");
    parent.GetTransform()->SetLocalPosition(Vector3f(-4.0f, 0.0f, 1.0f));
    GameObject& source = Make("Source");
    const Vector3f position(5.0f, 6.0f, 7.0f);
    const Quaternionf rotation(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f));
    GameObject& clone =
        *static_cast<GameObject*>(CloneObjectWithParentAtPose(source, parent.GetTransform(), position, rotation));
    ExpectNear(position, clone.GetTransform()->GetPosition());
    const Quaternionf result = clone.GetTransform()->GetRotation();
    EXPECT_NEAR(rotation.y, result.y, 1e-4f);
    EXPECT_NEAR(rotation.w, result.w, 1e-4f);
}

TEST_F(CloningTest, AnAssetIsCopiedAloneAndTheParentOnlyHearsOfIt)
{
    TestMaterial& material = Material("Metal");
    material.value = 9;
    GameObject& parent = Make("Parent");
    Add<ChildrenReceiver>(parent);
    g_ChildrenChanged.clear();
    Object* clone = CloneObjectWithParent(material, parent.GetTransform(), false);
    ASSERT_NE(clone, nullptr);
    m_Assets.push_back(clone);
    ASSERT_EQ(TestMaterial::kClassID, clone->GetClassIDVirtual());
    EXPECT_STREQ("Metal(Clone)", clone->GetName());
    EXPECT_EQ(9, static_cast<TestMaterial*>(clone)->value);
    EXPECT_EQ(0u, parent.GetTransform()->GetChildCount());
    EXPECT_EQ(1u, g_ChildrenChanged.size());
}

TEST_F(CloningTest, AComponentOfAClassWithoutCodeIsLeftOutWithOneError)
{
    GameObject& root = Make("Root");
    TestParticleSystem& particles = Add<TestParticleSystem>(root);
    RefComponent& component = Add<RefComponent>(root);
    component.ref.SetInstanceID(particles.GetInstanceID());
    TestParticleSystem::s_Uncreatable = true;

    LogCapture log;
    GameObject& copy = Keep(CloneObject(root));
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_TRUE(log.Contains("ParticleSystem"));
    ASSERT_EQ(2u, copy.GetComponentCount());
    for (size_t i = 0; i < copy.GetComponentCount(); ++i)
        EXPECT_NE(nullptr, copy.GetComponentAtIndex(i));
    RefComponent* copied = static_cast<RefComponent*>(copy.FindComponentExact(RefComponent::kClassID));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(particles.GetInstanceID(), copied->ref.GetInstanceID());
}

TEST_F(CloningTest, ClonesUnderTheSourcesOwnParentGrowItsTreeAndKeepTheSourcesValues)
{
    // A child subtree cloned again and again under its own parent: the parent's tree must
    // grow while the source lives in it.
    GameObject& root = Make("Root");
    GameObject& arm = Make("Arm", &root);
    arm.GetTransform()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    GameObject& hand = Make("Hand", &arm);
    hand.GetTransform()->SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
    for (int i = 0; i < 40; ++i) {
        GameObject& copy = *static_cast<GameObject*>(CloneObjectWithParent(arm, root.GetTransform(), false));
        ASSERT_EQ(root.GetTransform(), copy.GetTransform()->GetParent());
        ASSERT_EQ(1u, copy.GetTransform()->GetChildCount());
        Transform& copiedHand = *copy.GetTransform()->GetChild(0);
        EXPECT_STREQ("Hand", copiedHand.GetGameObject().GetName());
        ExpectNear(Vector3f(1.0f, 2.0f, 0.0f), copiedHand.GetPosition());
    }
    ASSERT_EQ(41u, root.GetTransform()->GetChildCount());
    EXPECT_EQ(arm.GetTransform(), root.GetTransform()->GetChild(0));
    ExpectNear(Vector3f(1.0f, 2.0f, 0.0f), hand.GetTransform()->GetPosition());
    // Moving the root moves every copy with it: all live in the root's tree.
    root.GetTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 5.0f));
    for (size_t i = 0; i < root.GetTransform()->GetChildCount(); ++i)
        ExpectNear(Vector3f(1.0f, 2.0f, 5.0f), root.GetTransform()->GetChild(i)->GetChild(0)->GetPosition());
}

namespace {
std::vector<std::pair<int32_t, int32_t>> gCloneHookCalls;
void RecordCloneInstance(Component* clone, Component* source)
{
    // The data copy comes after the hook: the clone still holds its defaults.
    EXPECT_EQ(0, static_cast<TestScriptBehaviour*>(clone)->value);
    gCloneHookCalls.push_back({clone->GetInstanceID(), source->GetInstanceID()});
}
} // namespace

TEST_F(CloningTest, AClonedScriptComponentGetsItsInstanceBeforeItsData)
{
    ScriptingHooks hooks;
    hooks.behaviourCloneInstance = &RecordCloneInstance;
    SetScriptingHooks(hooks);
    gCloneHookCalls.clear();
    GameObject& root = Make("Scripted");
    TestScriptBehaviour& behaviour = Add<TestScriptBehaviour>(root);
    behaviour.value = 5;
    TestScriptBehaviour& copy = *static_cast<TestScriptBehaviour*>(CloneObject(behaviour));
    Keep(&copy);
    SetScriptingHooks(ScriptingHooks());
    ASSERT_EQ(1u, gCloneHookCalls.size());
    EXPECT_EQ(copy.GetInstanceID(), gCloneHookCalls[0].first);
    EXPECT_EQ(behaviour.GetInstanceID(), gCloneHookCalls[0].second);
    EXPECT_EQ(5, copy.value);
}

TEST_F(CloningTest, RectTransformsKeepTheirLayoutThroughPoses)
{
    GameObject& parent = Make("Canvas");
    parent.GetTransform()->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    GameObject& panel = *CreateGameObject("Panel", "RectTransform", nullptr);
    m_Roots.push_back(panel.GetInstanceID());
    ASSERT_EQ(UI::RectTransform::kClassID, panel.GetTransform()->GetClassIDVirtual());
    panel.GetTransform()->SetLocalPosition(Vector3f(3.0f, 4.0f, 0.0f));

    GameObject& kept = *static_cast<GameObject*>(CloneObjectWithParent(panel, parent.GetTransform(), true));
    UI::RectTransform& keptTransform = static_cast<UI::RectTransform&>(*kept.GetTransform());
    ExpectNear(Vector3f(3.0f, 4.0f, 0.0f), keptTransform.GetPosition());
    EXPECT_FLOAT_EQ(-7.0f, keptTransform.GetAnchoredPosition().x);
    EXPECT_FLOAT_EQ(4.0f, keptTransform.GetAnchoredPosition().y);

    GameObject& posed = Keep(CloneObjectAtPose(panel, Vector3f(1.0f, 1.0f, 0.0f), Quaternionf()));
    ExpectNear(Vector3f(1.0f, 1.0f, 0.0f), posed.GetTransform()->GetPosition());
    ExpectNear(Vector3f(3.0f, 4.0f, 0.0f), panel.GetTransform()->GetPosition());
}

TEST_F(CloningTest, WideTreesCloneWhole)
{
    // More nodes than the scratch arrays hold on the stack.
    GameObject& root = Make("Wide");
    for (int i = 0; i < 300; ++i) {
        GameObject& child = Make(std::to_string(i).c_str(), &root);
        child.GetTransform()->SetLocalPosition(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
    }
    GameObject& copy = Keep(CloneObject(root));
    Transform& transform = *copy.GetTransform();
    ASSERT_EQ(300u, transform.GetChildCount());
    for (size_t i = 0; i < 300; ++i) {
        Transform& child = *transform.GetChild(i);
        EXPECT_EQ(&transform, child.GetParent());
        EXPECT_EQ(std::to_string(i), child.GetGameObject().GetName());
        ExpectNear(Vector3f(static_cast<float>(i), 0.0f, 0.0f), child.GetPosition());
        EXPECT_NE(root.GetTransform()->GetChild(i), &child);
    }
}

TEST_F(CloningTest, ACloneCanBePreparedAtItsPoseBeforeAnyCopyIsAwake)
{
    GameObject& root = Make("Root");
    Make("Child", &root);
    RefComponent& component = Add<RefComponent>(root);
    component.value = 1;
    struct Seen
    {
        Object* clone = nullptr;
        bool rootActive = true;
        bool childActive = true;
        Vector3f position;
    } seen;
    const Vector3f position(4.0f, 5.0f, 6.0f);
    auto prepare = [](Object& clone, void* context) {
        Seen& out = *static_cast<Seen*>(context);
        RefComponent& copy = static_cast<RefComponent&>(clone);
        GameObject& copyRoot = copy.GetGameObject();
        out.clone = &clone;
        out.rootActive = copyRoot.IsInActiveList();
        out.childActive = copyRoot.GetTransform()->GetChild(0)->GetGameObject().IsInActiveList();
        out.position = copyRoot.GetTransform()->GetPosition();
        copy.value = 7;
    };
    Object* clone =
        CloneObjectAtPoseBeforeAwake(component, position, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), prepare, &seen);
    GameObject& copyRoot = Keep(clone);
    EXPECT_EQ(seen.clone, clone);
    EXPECT_FALSE(seen.rootActive);
    EXPECT_FALSE(seen.childActive);
    ExpectNear(position, seen.position);
    // Woken afterwards with what the callback set.
    EXPECT_TRUE(copyRoot.IsInActiveList());
    EXPECT_TRUE(copyRoot.GetTransform()->GetChild(0)->GetGameObject().IsInActiveList());
    EXPECT_EQ(7, static_cast<RefComponent*>(clone)->value);
    EXPECT_EQ(1, component.value);

    // Without a callback it is a clone at a pose.
    GameObject& plain = Keep(CloneObjectAtPoseBeforeAwake(root, position, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
                                                          nullptr, nullptr));
    EXPECT_TRUE(plain.IsInActiveList());
    ExpectNear(position, plain.GetTransform()->GetPosition());
}
