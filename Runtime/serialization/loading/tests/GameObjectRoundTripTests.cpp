// A game object with its transform and a child game object, written with the serialized
// file writer and read back through the persistent manager: the loaded objects are linked
// as they were and write out to the same bytes, in both byte orders, with and without
// type trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

namespace {
// Root game object, its transform, child game object, its transform: local ids 1 to 4.
struct GameObjectTree
{
    Object* objects[4];
    GameObject& Root() const { return *static_cast<GameObject*>(objects[0]); }
    Transform& RootTransform() const { return *static_cast<Transform*>(objects[1]); }
    GameObject& Child() const { return *static_cast<GameObject*>(objects[2]); }
    Transform& ChildTransform() const { return *static_cast<Transform*>(objects[3]); }
};

template <class T> T* Create()
{
    Object* object = CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    object->Reset();
    return static_cast<T*>(object);
}

GameObjectTree BuildTree()
{
    GameObjectTree tree;
    GameObject* root = Create<GameObject>();
    root->SetName("Root with a name longer than any inline buffer");
    root->SetSelfActiveFlag(true);
    Transform* rootTransform = Create<Transform>();
    root->AppendComponent(*rootTransform);
    root->AwakeAfterLoad(4);
    rootTransform->SetLocalTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f),
                               Vector3f(2.0f, 2.0f, 2.0f));

    GameObject* child = Create<GameObject>();
    child->SetName("Child");
    child->SetSelfActiveFlag(false);
    Transform* childTransform = Create<Transform>();
    child->AppendComponent(*childTransform);
    child->AwakeAfterLoad(4);
    EXPECT_TRUE(childTransform->SetParent(rootTransform, false));
    childTransform->SetLocalPosition(Vector3f(-4.0f, 0.5f, 6.0f));

    tree.objects[0] = root;
    tree.objects[1] = rootTransform;
    tree.objects[2] = child;
    tree.objects[3] = childTransform;
    return tree;
}

void DestroyTree(const GameObjectTree& tree)
{
    for (int gameObject : {2, 0}) {
        GameObject& owner = *static_cast<GameObject*>(tree.objects[gameObject]);
        owner.isDestroying = true;
        owner.UnlinkFromActiveList();
    }
    tree.RootTransform().RemoveFromParent(1);
    for (int gameObject : {2, 0}) {
        GameObject& owner = *static_cast<GameObject*>(tree.objects[gameObject]);
        while (owner.GetComponentCount() > 0)
            owner.RemoveComponentAtIndex(static_cast<int>(owner.GetComponentCount()) - 1);
    }
    for (int index : {3, 2, 1, 0})
        DestroySingleObject(tree.objects[index]);
}

std::vector<uint8_t> WriteTree(const GameObjectTree& tree, bool typeTrees, bool otherByteOrder)
{
    SerializedFileWriter writer(typeTrees, otherByteOrder);
    for (int i = 0; i < 4; ++i)
        writer.MapInstanceID(tree.objects[i]->GetInstanceID(), 0, i + 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(writer.AddObject(i + 1, *tree.objects[i]));
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
}
} // namespace

TEST(GameObjectRoundTrip, AGameObjectWithItsTransformAndAChildReadsBackAsWritten)
{
    const struct
    {
        bool typeTrees;
        bool otherByteOrder;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    TemporaryFolder folder;
    const GameObjectTree original = BuildTree();
    int caseIndex = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(caseIndex);
        CreatePersistentManager();
        const std::string path = folder.Path(("tree" + std::to_string(caseIndex++)).c_str());
        const std::vector<uint8_t> written = WriteTree(original, c.typeTrees, c.otherByteOrder);
        WriteBytes(path, written);

        PersistentManager& manager = GetPersistentManager();
        ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
        GameObjectTree loaded;
        for (int i = 0; i < 4; ++i) {
            loaded.objects[i] = Object::IDToPointer(manager.PathAndLocalIDToInstanceID(path.c_str(), i + 1));
            ASSERT_NE(nullptr, loaded.objects[i]);
            EXPECT_EQ(original.objects[i]->GetClassID(), loaded.objects[i]->GetClassID());
            EXPECT_TRUE(loaded.objects[i]->IsPersistent());
        }
        EXPECT_STREQ(original.Root().GetName(), loaded.Root().GetName());
        EXPECT_STREQ("Child", loaded.Child().GetName());
        EXPECT_TRUE(loaded.Root().IsSelfActive());
        EXPECT_FALSE(loaded.Child().IsSelfActive());
        ASSERT_EQ(1u, loaded.Root().GetComponentCount());
        EXPECT_EQ(&loaded.RootTransform(), loaded.Root().GetTransform());
        EXPECT_EQ(&loaded.ChildTransform(), loaded.Child().GetTransform());
        EXPECT_EQ(&loaded.Root(), loaded.RootTransform().GetGameObjectPtr());
        EXPECT_EQ(nullptr, loaded.RootTransform().GetParent());
        ASSERT_EQ(1u, loaded.RootTransform().GetChildCount());
        EXPECT_EQ(&loaded.ChildTransform(), loaded.RootTransform().GetChild(0));
        EXPECT_EQ(&loaded.RootTransform(), loaded.ChildTransform().GetParent());
        ExpectVector(original.RootTransform().GetLocalScale(), loaded.RootTransform().GetLocalScale());
        ExpectVector(original.ChildTransform().GetLocalPosition(), loaded.ChildTransform().GetLocalPosition());
        ExpectVector(original.ChildTransform().GetPosition(), loaded.ChildTransform().GetPosition());

        // Written again from the loaded objects, the file is the same byte for byte.
        EXPECT_EQ(written, WriteTree(loaded, c.typeTrees, c.otherByteOrder));
        DestroyTree(loaded);
        DestroyPersistentManager();
    }
    DestroyTree(original);
}
