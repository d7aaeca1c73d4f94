#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/managers/tests/TestAsset.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace {

TestAsset* NewAsset(const char* name)
{
    TestAsset* asset =
        static_cast<TestAsset*>(CreateObjectByClassID(TestAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    asset->Reset();
    if (name != nullptr)
        asset->SetName(name);
    return asset;
}

// A stored layout of the test asset without "m_Name".
struct NamelessLayout
{
    int32_t m_Value = 0;
    static const char* GetTypeString() { return "TestAsset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
    }
};

class NamedObjectTest : public StoredObjectTest
{
};

} // namespace

TEST_F(NamedObjectTest, NamesKeepTheirStorageWhenUnchangedAndShareCommonStrings)
{
    TestAsset* asset = NewAsset(nullptr);
    EXPECT_STREQ(asset->GetName(), "");

    asset->SetName("Gun sprite sheet");
    const char* stored = asset->GetName();
    char sameText[] = "Gun sprite sheet";
    asset->SetName(sameText);
    EXPECT_EQ(asset->GetName(), stored); // no new storage

    // A common string is pointed at, not copied.
    asset->SetName("Texture");
    TestAsset* other = NewAsset("Texture");
    EXPECT_TRUE(asset->NameIsCommonString());
    EXPECT_EQ(asset->GetName(), other->GetName());
    EXPECT_STREQ(asset->GetName(), "Texture");
    asset->SetName("Gun sprite sheet");
    EXPECT_FALSE(asset->NameIsCommonString());

    DestroySingleObject(asset);
    DestroySingleObject(other);
}

TEST_F(NamedObjectTest, NameRoundTripsThroughStoredFiles)
{
    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees);
        TestAsset* asset = NewAsset("Enemy bullet");
        asset->m_Value = 42;
        Object* loaded = WriteAndReload(asset, typeTrees);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetClassID(), TestAsset::kClassID);
        EXPECT_STREQ(loaded->GetName(), "Enemy bullet");
        EXPECT_EQ(static_cast<TestAsset*>(loaded)->m_Value, 42);
    }
}

TEST_F(NamedObjectTest, TypeTreeHasTheNameAsAStringUnderBase)
{
    TestAsset* asset = NewAsset("Boss");
    TypeTree tree;
    {
        TypeTreeGenerator generator(0, tree, asset, sizeof(TestAsset));
        asset->Transfer(generator);
    }
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "TestAsset");
    const TypeTreeIterator name = root.FirstChild();
    ASSERT_FALSE(name.IsNull());
    EXPECT_STREQ(name.Name(), "m_Name");
    EXPECT_STREQ(name.Type(), "string");
    EXPECT_STREQ(name.FirstChild().Name(), "Array");
    DestroySingleObject(asset);
}

TEST_F(NamedObjectTest, CheckedReadWithoutTheNameKeepsIt)
{
    NamelessLayout layout;
    layout.m_Value = 7;
    TypeTree stored;
    GenerateLayoutTree(layout, stored);
    const dynamic_array<uint8_t> data = WriteLayout(layout);

    TestAsset* asset = NewAsset("Kept name");
    const char* before = asset->GetName();
    ReadChecked(*asset, stored, data);
    EXPECT_EQ(asset->m_Value, 7);
    EXPECT_STREQ(asset->GetName(), "Kept name");
    EXPECT_EQ(asset->GetName(), before);
    DestroySingleObject(asset);
}
