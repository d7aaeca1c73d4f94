#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/tests/SerializationTestSupport.h"

namespace {
// The node reached by following child indices from the root (0 = first child, ...).
TypeTreeIterator NodeAt(const TypeTree& tree, std::initializer_list<int> path)
{
    TypeTreeIterator it = tree.Root();
    for (int index : path) {
        it = it.FirstChild();
        for (int i = 0; i < index; ++i)
            it = it.Next();
    }
    return it;
}

int32_t OffsetOf(const void* object, const void* field)
{
    return static_cast<int32_t>(static_cast<const char*>(field) - static_cast<const char*>(object));
}

TEST(TypeTreeGenerator, ObjectTreeHasSizesFlagsOffsetsAndCommonNames)
{
    SerializationTestObject* object = static_cast<SerializationTestObject*>(
        CreateObjectByClassID(SerializationTestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    TypeTree tree;
    GenerateTypeTree(*object, tree);

    const struct
    {
        std::initializer_list<int> path;
        const char* name;
        const char* type;
        int32_t size;
        uint32_t flags;
        int32_t offset; // -2: compute from the field below
        const void* field;
        uint8_t level;
    } rows[] = {
        {{}, "Base", "SerializationTestObject", -1, 0x8000, 0, nullptr, 0},
        {{0}, "m_Enabled", "bool", 1, 0x4000, -2, &object->m_Enabled, 1},
        {{1}, "m_Count", "int", 4, 0, -2, &object->m_Count, 1},
        {{2}, "m_Speed", "float", 4, 0, -2, &object->m_Speed, 1},
        {{3}, "m_Name", "string", -1, 0x8000, -2, &object->m_Name, 1},
        {{3, 0}, "Array", "Array", -1, 0x4001, -1, nullptr, 2},
        {{3, 0, 0}, "size", "int", 4, 0x1, -1, nullptr, 3},
        {{3, 0, 1}, "data", "char", 1, 0x1, -1, nullptr, 3},
        {{4}, "m_Target", "PPtr<Object>", 12, 0x40, -2, &object->m_Target, 1},
        {{4, 0}, "m_FileID", "int", 4, 0x41, -2, &object->m_Target.instanceID, 2},
        {{4, 1}, "m_PathID", "SInt64", 8, 0x41, -1, nullptr, 2},
        {{5}, "m_Values", "vector", -1, 0, -2, &object->m_Values, 1},
        {{5, 0, 0}, "size", "int", 4, 0, -2, &object->m_Values, 3},
        {{5, 0, 1}, "data", "int", 4, 0, -1, nullptr, 3},
        {{6}, "m_Hash", "Hash128", 16, 0, -2, &object->m_Hash, 1},
        {{6, 15}, "bytes[15]", "UInt8", 1, 0, -2, &object->m_Hash.bytes[15], 2},
        {{7}, "m_Position", "Vector3f", 12, 0, -2, &object->m_Position, 1},
        {{8}, "m_Inner", "TestInner", 3, 0xC000, -2, &object->m_Inner, 1},
        {{8, 0}, "flag", "UInt8", 1, 0x4000, -2, &object->m_Inner.flag, 2},
        {{9, 0, 1}, "data", "PPtr<Object>", 12, 0, -1, nullptr, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TypeTreeIterator it = NodeAt(tree, row.path);
        ASSERT_FALSE(it.IsNull());
        EXPECT_STREQ(row.name, it.Name());
        EXPECT_STREQ(row.type, it.Type());
        EXPECT_EQ(row.size, it.GetNode().m_ByteSize);
        EXPECT_EQ(row.flags, it.GetNode().m_MetaFlag);
        EXPECT_EQ(row.level, it.GetNode().m_Level);
        EXPECT_EQ(row.offset == -2 ? OffsetOf(object, row.field) : row.offset, tree.GetByteOffset(it.GetNodeIndex()));
    }
    EXPECT_EQ(1, NodeAt(tree, {3, 0}).GetNode().m_IsArray);
    EXPECT_EQ(0, NodeAt(tree, {3}).GetNode().m_IsArray);

    // Indices count nodes in order; common names are stored as buffer offsets.
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
        EXPECT_EQ(static_cast<int32_t>(i), tree.GetNode(i).m_Index);
    EXPECT_EQ(0x80000000u | 55, tree.GetNode(0).m_NameStrOffset);
    EXPECT_EQ(0x80000000u | 355, NodeAt(tree, {0}).GetNode().m_NameStrOffset);
    EXPECT_EQ(0x80000000u | 76, NodeAt(tree, {0}).GetNode().m_TypeStrOffset);
    EXPECT_EQ(0x80000000u | 642, NodeAt(tree, {4}).GetNode().m_TypeStrOffset);
    EXPECT_EQ(CommonStringsBuffer + 849, NodeAt(tree, {3}).Type());
    EXPECT_EQ(0u, tree.GetNode(0).m_TypeStrOffset); // first local string
    EXPECT_STREQ("m_Count", tree.GetString(NodeAt(tree, {1}).GetNode().m_NameStrOffset));
    EXPECT_LT(NodeAt(tree, {1}).GetNode().m_NameStrOffset, 0x80000000u);
    DeleteObject(object);
}

struct Flagged
{
    int32_t a = 0;
    int32_t hidden = 0;
    int32_t b = 0;
    static const char* GetTypeString() { return "Flagged"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(hidden, "hidden", 0x1000);
        transfer.Transfer(b, "b");
    }
};

TEST(TypeTreeGenerator, FlaggedNodesGetNoIndexUnderFlag0x20)
{
    for (int32_t flags : {0, 0x20}) {
        Flagged value;
        TypeTree tree;
        GenerateTreeOf(value, tree, flags);
        EXPECT_EQ(1, NodeAt(tree, {0}).GetNode().m_Index);
        EXPECT_EQ(flags ? -1 : 2, NodeAt(tree, {1}).GetNode().m_Index);
        EXPECT_EQ(flags ? 2 : 3, NodeAt(tree, {2}).GetNode().m_Index);
    }
}

TEST(TypeTreeGenerator, OffsetsInTheSecondaryBlockSetBit31)
{
    Flagged object;
    Flagged managed;
    Flagged elsewhere;
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, &object, sizeof(object), &managed, sizeof(managed));
    generator.BeginField("Base", "Flagged", &object, 0);
    generator.Transfer(object.b, "b");
    generator.Transfer(managed.hidden, "hidden");
    generator.Transfer(elsewhere.a, "a");
    generator.EndField();
    EXPECT_EQ(8, tree.GetByteOffset(1));
    EXPECT_EQ(static_cast<int32_t>(0x80000004u), tree.GetByteOffset(2));
    EXPECT_EQ(-1, tree.GetByteOffset(3));
}

// A field whose distance from either block differs from an offset inside it only above 32
// bits gets no offset (the generator never reads the addresses it is given).
TEST(TypeTreeGenerator, FieldsFarOutsideBothBlocksGetNoOffset)
{
    Flagged object;
    Flagged managed;
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, &object, sizeof(object), &managed, sizeof(managed));
    const uintptr_t far = uintptr_t(1) << 32;
    generator.BeginField("Base", "Flagged", &object, 0);
    for (const void* base : {static_cast<const void*>(&object), static_cast<const void*>(&managed)}) {
        const void* away = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + far + 4);
        generator.BeginField("away", "int", away, 0);
        generator.EndField();
    }
    generator.EndField();
    EXPECT_EQ(-1, tree.GetByteOffset(1));
    EXPECT_EQ(-1, tree.GetByteOffset(2));
}

TEST(TypeTreeIterator, NavigatesTheFlatArray)
{
    SerializationTestObject* object = static_cast<SerializationTestObject*>(
        CreateObjectByClassID(SerializationTestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    const TypeTreeIterator name = NodeAt(tree, {3});
    EXPECT_EQ(NodeAt(tree, {4}), name.Next()); // skips the string's three inner nodes
    EXPECT_EQ(tree.Root(), name.Parent());
    EXPECT_EQ(name, NodeAt(tree, {3, 0}).Parent());
    EXPECT_EQ(NodeAt(tree, {9}), name.LastSibling());
    EXPECT_TRUE(NodeAt(tree, {9}).Next().IsNull());
    EXPECT_TRUE(NodeAt(tree, {1}).FirstChild().IsNull());
    EXPECT_TRUE(TypeTreeIterator().FirstChild().IsNull());
    DeleteObject(object);
}

TEST(TypeTree, PoolsStringsAndGuardsOffsets)
{
    TypeTree tree;
    const TypeTreeIterator a = tree.AddChildNode(tree.Root());
    const TypeTreeIterator b = tree.AddChildNode(a);
    tree.SetNameString(a, "custom");
    tree.SetNameString(b, std::string("custom").c_str());
    tree.SetTypeString(b, std::string("float").c_str());
    EXPECT_EQ(a.GetNode().m_NameStrOffset, b.GetNode().m_NameStrOffset);
    EXPECT_EQ(CommonStringsBuffer + 161, b.Type());
    EXPECT_EQ(2, b.GetNode().m_Level);
    EXPECT_EQ(-1, b.GetNode().m_ByteSize);
    EXPECT_STREQ("", tree.GetString(5000));
    EXPECT_STREQ("", tree.GetString(0x80000000u | 5000));
    tree.SetByteOffset(b, 12);
    EXPECT_EQ(-1, tree.GetByteOffset(1));
    EXPECT_EQ(12, tree.GetByteOffset(2));
}
} // namespace
