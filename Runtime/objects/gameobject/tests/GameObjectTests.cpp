#include <gtest/gtest.h>

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/tests/SceneTestSupport.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/typetree/TypeTree.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace {

class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { TestReceiver::s_Received.clear(); }
};

std::vector<std::string> ActiveListNames(int list)
{
    std::vector<std::string> names;
    GameObjectListNode* head = &GetActiveGameObjectLists()->heads[list];
    for (GameObjectListNode* node = head->prev; node != head; node = node->prev)
        names.push_back(node->owner->GetName());
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

dynamic_array<uint8_t> WriteObject(Object& object, int32_t flags)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer(flags);
    transfer.GetCacheWriter().InitWrite(sink);
    object.Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    return data;
}

void ReadObject(Object& object, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    object.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

std::vector<std::string> TopLevelFieldNames(Object& object, int32_t flags)
{
    TypeTree tree(kMemLabelTempAlloc);
    TypeTreeGenerator generator(flags, tree, &object, 0);
    object.Transfer(generator);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

} // namespace

TEST_F(GameObjectTest, EmptyGameObjectAnswersNothing)
{
    GameObject* gameObject = NewObject<GameObject>();
    TestPlainComponent* outsider = NewObject<TestPlainComponent>();
    EXPECT_EQ(gameObject->GetTransform(), nullptr);
    EXPECT_EQ(gameObject->FindComponentExact(Transform::kClassID), nullptr);
    EXPECT_EQ(gameObject->FindComponentOfType(Component::kClassID), nullptr);
    EXPECT_EQ(gameObject->GetComponentIndex(outsider), -1);
    EXPECT_EQ(gameObject->CountDerivedComponents(Component::kClassID), 0);
    EXPECT_FALSE(gameObject->HasMessageReceiver(kOnLayersChanged));
    gameObject->SendMessage(kOnLayersChanged, nullptr);
    EXPECT_TRUE(TestReceiver::s_Received.empty());
    DestroySingleObject(outsider);
    DestroySingleObject(gameObject);
}

TEST_F(GameObjectTest, ComponentQueriesByExactAndDerivedClass)
{
    GameObject* gameObject = NewGameObject("Q");
    TestPlainComponent* plain = AddTestComponent<TestPlainComponent>(*gameObject);
    TestDerivedReceiver* derived = AddTestComponent<TestDerivedReceiver>(*gameObject);
    TestReceiver* receiver = AddTestComponent<TestReceiver>(*gameObject);

    EXPECT_EQ(gameObject->GetComponentAtIndex(0), gameObject->GetTransform());
    EXPECT_EQ(gameObject->FindComponentExact(TestReceiver::kClassID), receiver);
    EXPECT_EQ(gameObject->FindComponentOfType(TestReceiver::kClassID), derived);
    EXPECT_EQ(gameObject->FindComponentOfType(Component::kClassID), gameObject->GetTransform());
    EXPECT_EQ(gameObject->CountDerivedComponents(TestReceiver::kClassID), 2);
    EXPECT_EQ(gameObject->CountDerivedComponents(Component::kClassID), 4);
    EXPECT_EQ(gameObject->GetComponentIndex(plain), 1);
    const int32_t conflicts[] = {TestPlainComponent::kClassID, TestReceiver::kClassID};
    EXPECT_EQ(gameObject->FindConflictingComponent(conflicts, 2), plain);
    EXPECT_EQ(gameObject->FindConflictingComponent(conflicts + 1, 1), derived);
    EXPECT_EQ(gameObject->FindConflictingComponent(conflicts, 0), nullptr);
    DestroyTree(gameObject->GetTransform());
}

TEST_F(GameObjectTest, MessagesReachExactlyTheHandlingComponents)
{
    GameObject* gameObject = NewGameObject("M");
    AddTestComponent<TestPlainComponent>(*gameObject);
    TestDerivedReceiver* derived = AddTestComponent<TestDerivedReceiver>(*gameObject);
    TestReceiver* receiver = AddTestComponent<TestReceiver>(*gameObject);
    EXPECT_TRUE(gameObject->HasMessageReceiver(kOnLayersChanged));
    EXPECT_FALSE(gameObject->HasMessageReceiver(kOnApplicationQuit));

    gameObject->SetLayer(5);
    std::vector<ReceivedMessage> got = ReceivedNamed("OnLayersChanged");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].receiverID, derived->GetInstanceID());
    EXPECT_EQ(got[1].receiverID, receiver->GetInstanceID());

    // The same layer again still notifies; an out-of-range layer is refused.
    gameObject->SetLayer(5);
    EXPECT_EQ(ReceivedNamed("OnLayersChanged").size(), 4u);
    LogCapture log;
    gameObject->SetLayer(32);
    EXPECT_EQ(gameObject->GetLayer(), 5u);
    EXPECT_EQ(ReceivedNamed("OnLayersChanged").size(), 4u);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    DestroyTree(gameObject->GetTransform());
}

TEST_F(GameObjectTest, TagMovesActiveObjectBetweenLists)
{
    GameObject* first = NewGameObject("First");
    GameObject* second = NewGameObject("Second");
    GameObject* inactive = NewGameObject("Inactive", false);
    EXPECT_FALSE(Contains(ActiveListNames(kUntaggedActiveList), "Inactive"));
    EXPECT_FALSE(inactive->IsInActiveList());

    first->SetTag(3);
    EXPECT_TRUE(Contains(ActiveListNames(kTaggedActiveList), "First"));
    EXPECT_FALSE(Contains(ActiveListNames(kUntaggedActiveList), "First"));
    inactive->SetTag(3);
    EXPECT_FALSE(inactive->IsInActiveList());

    // Walking through prev visits the earliest joiner first; a call moves it to the end.
    std::vector<std::string> untagged = ActiveListNames(kUntaggedActiveList);
    first->SetTag(0);
    untagged = ActiveListNames(kUntaggedActiveList);
    ASSERT_GE(untagged.size(), 2u);
    EXPECT_EQ(untagged[untagged.size() - 2], "Second");
    EXPECT_EQ(untagged.back(), "First");
    for (GameObject* g : {first, second, inactive})
        DestroyTree(g->GetTransform());
}

TEST_F(GameObjectTest, RemovingAComponentNotifiesTheOthersAfterDetaching)
{
    GameObject* gameObject = NewGameObject("R");
    TestReceiver* stays = AddTestComponent<TestReceiver>(*gameObject);
    TestReceiver* leaves = AddTestComponent<TestReceiver>(*gameObject);
    bool detachedWhenNotified = false;
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(leaves));
    detachedWhenNotified = leaves->GetGameObjectPtr() == nullptr;
    std::vector<ReceivedMessage> got = ReceivedNamed("OnDidRemoveComponent");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].receiverID, stays->GetInstanceID());
    EXPECT_EQ(got[0].pointerValue, leaves);
    EXPECT_TRUE(detachedWhenNotified);
    EXPECT_EQ(gameObject->GetComponentIndex(leaves), -1);
    DestroySingleObject(leaves);
    DestroyTree(gameObject->GetTransform());
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject* gameObject = NewGameObject("H");
    TestPlainComponent* plain = AddTestComponent<TestPlainComponent>(*gameObject);
    gameObject->SetHideFlags(0x45);
    EXPECT_EQ(gameObject->GetHideFlags(), 0x05);
    EXPECT_EQ(plain->GetHideFlags(), 0x05);
    EXPECT_EQ(gameObject->GetTransform()->GetHideFlags(), 0x05);
    DestroyTree(gameObject->GetTransform());
}

TEST_F(GameObjectTest, ComponentForwardsNameAndMessagesOnlyWhenAttached)
{
    Transform* detached = NewObject<Transform>();
    EXPECT_STREQ(detached->GetName(), "Transform");
    detached->SetName("Ignored");
    EXPECT_STREQ(detached->GetName(), "Transform");
    detached->SendMessage(kOnLayersChanged, nullptr);
    EXPECT_TRUE(TestReceiver::s_Received.empty());
    DestroySingleObject(detached);

    GameObject* gameObject = NewGameObject("Named");
    Transform* transform = gameObject->GetTransform();
    EXPECT_STREQ(transform->GetName(), "Named");
    transform->SetName("Renamed");
    EXPECT_STREQ(gameObject->GetName(), "Renamed");
    DestroyTree(transform);
}

TEST_F(GameObjectTest, ComponentConsistencyRelistsAComponentItsObjectForgot)
{
    GameObject* gameObject = NewGameObject("C");
    TestPlainComponent* plain = NewObject<TestPlainComponent>();
    plain->SetGameObjectInternal(gameObject);
    LogCapture log;
    plain->CheckConsistency();
    plain->CheckConsistency();
    EXPECT_EQ(gameObject->GetComponentIndex(plain), 1);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "CheckConsistency: GameObject does not reference component TestPlainComponent. Fixing.");
    DestroyTree(gameObject->GetTransform());
}

TEST_F(GameObjectTest, ComponentConsistencyLeavesASecondTransformOut)
{
    // A damaged file can give a transform whose object already has one: adopting it would
    // let the hierarchy reach the object twice.
    GameObject* gameObject = NewGameObject("T");
    Transform* kept = gameObject->GetTransform();
    Transform* stray = NewObject<Transform>();
    stray->SetGameObjectInternal(gameObject);
    LogCapture log;
    stray->CheckConsistency();
    EXPECT_EQ(gameObject->GetComponentCount(), 1u);
    EXPECT_EQ(gameObject->GetTransform(), kept);
    EXPECT_EQ(gameObject->GetComponentIndex(stray), -1);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              "CheckConsistency: GameObject already has a transform; the Transform that names it is left "
              "without one.");
    DestroySingleObject(stray);
    DestroyTree(kept);
}

TEST_F(GameObjectTest, ConsistencyRepairsDuplicatesForeignComponentsAndMissingTransform)
{
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->SetName("Loaded");
    GameObject* other = NewObject<GameObject>();
    TestPlainComponent* plain = NewObject<TestPlainComponent>();
    TestPlainComponent* foreign = NewObject<TestPlainComponent>();
    gameObject->AttachComponentNoNotify(*plain);
    gameObject->AttachComponentNoNotify(*plain);
    gameObject->AttachComponentNoNotify(*foreign);
    foreign->SetGameObjectInternal(other);

    LogCapture log;
    gameObject->CheckConsistency();
    ASSERT_EQ(gameObject->GetComponentCount(), 2u);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), Transform::kClassID);
    EXPECT_EQ(gameObject->GetComponentAtIndex(1), plain);
    EXPECT_EQ(foreign->GetHideFlags(), 61);
    const std::vector<std::string> expected = {
        "Object GameObject (named 'Loaded') has multiple entries of the same TestPlainComponent component. Removing "
        "it!",
        "Failed to load component (TestPlainComponent)! Removing it!",
        "Transform component could not be found on game object. Adding one!"};
    EXPECT_EQ(log.messages, expected);

    DestroySingleObject(foreign);
    DestroySingleObject(other);
    DestroyTree(gameObject->GetTransform());
}

TEST_F(GameObjectTest, RectTransformIsKeptAndTakesOverTheTransform)
{
    Transform* parent = NewTransformObject("Parent");
    Transform* transform = NewTransformObject("Item", parent);
    Transform* child = NewTransformObject("Child", transform);
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    GameObject& gameObject = transform->GetGameObject();
    UI::RectTransform* rect = NewObject<UI::RectTransform>();
    gameObject.AttachComponentNoNotify(*rect);
    const int32_t transformID = transform->GetInstanceID();

    LogCapture log;
    gameObject.CheckConsistency();
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "GameObject has multiple Transform components! Merged into single one.");
    ASSERT_EQ(gameObject.GetComponentCount(), 1u);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), rect);
    EXPECT_EQ(Object::IDToPointer(transformID), nullptr);
    EXPECT_EQ(rect->GetParent(), parent);
    ASSERT_EQ(parent->GetChildCount(), 1u);
    EXPECT_EQ(parent->GetChild(0), rect);
    ASSERT_EQ(rect->GetChildCount(), 1u);
    EXPECT_EQ(child->GetParent(), rect);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(rect->GetAnchoredPosition().x, 1.0f);
    EXPECT_EQ(rect->GetAnchoredPosition().y, 2.0f);
    EXPECT_EQ(child->GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    DestroyTree(parent);
}

TEST_F(GameObjectTest, StreamRoundTripKeepsComponentsAndSettings)
{
    GameObject* source = NewGameObject("Saved");
    TestPlainComponent* plain = AddTestComponent<TestPlainComponent>(*source);
    source->SetLayer(9);
    source->SetTag(4);
    const dynamic_array<uint8_t> data = WriteObject(*source, 0);
    // count, 2 x (class id + reference), layer, name (4 + 5 + 3), tag, flag (+ pad to the byte).
    EXPECT_EQ(data.size(), 4u + 2u * 16u + 4u + 12u + 2u + 1u);

    GameObject* copy = NewObject<GameObject>();
    ReadObject(*copy, data);
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    EXPECT_EQ(copy->GetComponentAtIndex(0), source->GetTransform());
    EXPECT_EQ(copy->GetComponentAtIndex(1), plain);
    EXPECT_EQ(copy->GetComponentClassIDAtIndex(1), TestPlainComponent::kClassID);
    EXPECT_STREQ(copy->GetName(), "Saved");
    EXPECT_EQ(copy->GetLayer(), 9u);
    EXPECT_EQ(copy->GetTag(), 4);
    EXPECT_TRUE(copy->IsSelfActive());

    const std::vector<std::string> fields = {"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"};
    EXPECT_EQ(TopLevelFieldNames(*source, 0), fields);
    const std::vector<std::string> copyFields = {"m_Layer", "m_Name", "m_Tag", "m_IsActive"};
    EXPECT_EQ(TopLevelFieldNames(*source, kTransferWholeObjectCopy), copyFields);
    DestroySingleObject(copy);
    DestroyTree(source->GetTransform());
}
