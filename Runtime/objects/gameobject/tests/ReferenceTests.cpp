#include <gtest/gtest.h>

#include "Runtime/objects/gameobject/tests/SceneTestSupport.h"
#include "Runtime/objects/references/PPtr.h"

namespace {

int gLoads = 0;
int32_t gStoredID = 0;
Object* gStoredObject = nullptr;

// Stands in for the persistent manager: one stored object, registered on its first read.
Object* ReadStoredObject(int32_t instanceID)
{
    ++gLoads;
    if (instanceID != gStoredID)
        return nullptr;
    gStoredObject = CreateObjectByClassID(Transform::kClassID, instanceID, kMemLabelBaseObject, kCreateAndRegister);
    return gStoredObject;
}

class ReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLoads = 0;
        gStoredID = 4000;
        gStoredObject = nullptr;
        SetReferenceLoaders(&ReadStoredObject, nullptr);
    }
    void TearDown() override
    {
        SetReferenceLoaders(nullptr, nullptr);
        DestroySingleObject(gStoredObject);
    }
};

} // namespace

TEST_F(ReferenceTest, NullAndDestroyedRunTimeObjectsResolveWithoutLoading)
{
    EXPECT_EQ(PPtrToObject(0), nullptr);
    GameObject* gameObject = NewObject<GameObject>();
    const int32_t id = gameObject->GetInstanceID();
    EXPECT_EQ(PPtrToObject(id), gameObject);
    DestroySingleObject(gameObject);
    EXPECT_EQ(PPtrToObject(id), nullptr);
    EXPECT_EQ(gLoads, 0);
}

TEST_F(ReferenceTest, StoredObjectLoadsOnceThenResolvesFromTheMap)
{
    PPtr<Transform> reference(gStoredID);
    Transform* first = reference;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reference.Get(), first);
    EXPECT_EQ(FindObjectThreadSafe(gStoredID, false), first);
    EXPECT_EQ(gLoads, 1);
    EXPECT_EQ(PPtrToObject(gStoredID + 2), nullptr);
    EXPECT_EQ(gLoads, 2);
}

TEST_F(ReferenceTest, DereferencingChecksTheClass)
{
    GameObject* gameObject = NewGameObject("Typed");
    const int32_t transformID = gameObject->GetTransform()->GetInstanceID();
    EXPECT_EQ(PPtr<Component>(transformID).Get(), gameObject->GetTransform());
    EXPECT_EQ(PPtr<Transform>(transformID).Get(), gameObject->GetTransform());
    EXPECT_EQ(PPtr<GameObject>(transformID).Get(), nullptr);
    EXPECT_EQ(PPtr<Transform>(gameObject->GetInstanceID()).Get(), nullptr);
    EXPECT_STREQ(PPtr<Transform>::GetTypeString(), "PPtr<Transform>");
    DestroyTree(gameObject->GetTransform());
}
