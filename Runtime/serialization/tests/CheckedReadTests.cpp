#include <gtest/gtest.h>

#include "Runtime/serialization/tests/SerializationTestSupport.h"
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/serialization/transfer/ObjectReferenceConversion.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"

namespace {
// The layout a file was written with.
struct StoredCamera
{
    int32_t value = 0;
    int64_t big = 0;
    EngineString extra;
    bool ortho = false;
    dynamic_array<int32_t> numbers{kMemLabelTempAlloc};
    dynamic_array<EngineString> names{kMemLabelTempAlloc};
    static const char* GetTypeString() { return "Camera"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(big, "big");
        transfer.Transfer(extra, "extra");
        transfer.Transfer(ortho, "is ortho graphic");
        transfer.Align();
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(names, "names");
    }
};

// The layout the code declares now, in stored order or reversed.
template <bool kReversed> struct CurrentCamera
{
    float value = 0;
    int32_t big = -1;
    bool orthographic = false;
    dynamic_array<int16_t> numbers{kMemLabelTempAlloc};
    dynamic_array<EngineString> names{kMemLabelTempAlloc};
    int32_t added = 99;
    static const char* GetTypeString() { return "Camera"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if (kReversed) {
            transfer.Transfer(added, "added");
            transfer.Transfer(names, "names");
            transfer.Transfer(numbers, "numbers");
            transfer.Transfer(orthographic, "orthographic");
            transfer.Transfer(big, "big");
            transfer.Transfer(value, "value");
        } else {
            transfer.Transfer(value, "value");
            transfer.Transfer(big, "big");
            transfer.Transfer(orthographic, "orthographic");
            transfer.Transfer(numbers, "numbers");
            transfer.Transfer(names, "names");
            transfer.Transfer(added, "added");
        }
    }
};

class CheckedRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stored.value = 7;
        stored.big = 1ll << 40;
        stored.extra = "skipped by size";
        stored.ortho = true;
        for (int32_t n : {1, -2, 70000})
            stored.numbers.push_back(n);
        for (const char* text : {"first", "a longer second name", ""})
            stored.names.emplace_back(text);
        GenerateTreeOf(stored, tree);
        data = WriteToBytes(stored);
    }

    template <class T> void ExpectConverted(const T& camera)
    {
        EXPECT_EQ(7.0f, camera.value);        // "int" to "float"
        EXPECT_EQ(-1, camera.big);            // "SInt64" to "int": no converter
        EXPECT_TRUE(camera.orthographic);     // renamed
        EXPECT_EQ(99, camera.added);          // absent
        ASSERT_EQ(3u, camera.numbers.size()); // element by element, "int" to "SInt16"
        EXPECT_EQ(-2, camera.numbers[1]);
        EXPECT_EQ(static_cast<int16_t>(70000), camera.numbers[2]);
        ASSERT_EQ(3u, camera.names.size());
        EXPECT_EQ("first", camera.names[0]);
        EXPECT_EQ("a longer second name", camera.names[1]);
        EXPECT_EQ("", camera.names[2]);
    }

    StoredCamera stored;
    TypeTree tree;
    dynamic_array<uint8_t> data{kMemLabelTempAlloc};
};

TEST_F(CheckedRead, ConvertsRenamesSkipsAndKeepsFieldsInEitherOrder)
{
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    CurrentCamera<false> inOrder;
    EXPECT_FALSE(CheckedReadFromBytes(inOrder, tree, data));
    ExpectConverted(inOrder);
    CurrentCamera<true> reversed;
    EXPECT_FALSE(CheckedReadFromBytes(reversed, tree, data));
    ExpectConverted(reversed);
}

struct TextOnly
{
    EngineString text;
    static const char* GetTypeString() { return "Camera"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(text, "text"); }
};

TEST_F(CheckedRead, PerTransferRenamesCopyTheirNames)
{
    RenamedFieldTable renames(true);
    renames.Insert("Camera", std::string("extra").c_str(), "text");
    renames.Insert("Camera", "extra", "text"); // an equal name: the copy is freed
    ASSERT_NE(nullptr, renames.Find("Camera", "text"));
    EXPECT_EQ(1u, renames.Find("Camera", "text")->size());
    EXPECT_EQ(nullptr, renames.Find("Light", "text"));
    TextOnly value;
    CheckedReadFromBytes(value, tree, data, 0, &renames);
    EXPECT_EQ("skipped by size", value.text);
    TextOnly without;
    CheckedReadFromBytes(without, tree, data);
    EXPECT_EQ("", without.text);
}

struct Position
{
    Vector3f position;
    TestRef target;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "m_LocalPosition");
        transfer.Transfer(target, "m_Target");
    }
};

// An older layout: integer coordinates and a reference whose path id was an "int".
struct OldPosition
{
    struct IntVector
    {
        int32_t x = 0, y = 0, z = 0;
        static const char* GetTypeString() { return "Vector3f"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
        }
    };
    struct OldRef
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        static const char* GetTypeString() { return "PPtr<Object>"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
        }
    };
    IntVector position;
    OldRef target;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "m_LocalPosition");
        transfer.Transfer(target, "m_Target");
    }
};

void ToFile(int32_t, LocalSerializedObjectIdentifier&) {}
int32_t ToInstanceID(const LocalSerializedObjectIdentifier& id)
{
    return id.localSerializedFileIndex == 2 && id.localIdentifierInFile == 5 ? 1234 : 0;
}

TEST(CheckedReadConversion, VectorsAndReferencesWidenOlderIntegers)
{
    OldPosition old;
    old.position.x = 3;
    old.position.y = -4;
    old.position.z = 5;
    old.target.fileID = 2;
    old.target.pathID = 5;
    TypeTree tree;
    GenerateTreeOf(old, tree);
    const dynamic_array<uint8_t> data = WriteToBytes(old);
    SetObjectReferenceConversion(&ToFile, &ToInstanceID);
    Position current;
    EXPECT_FALSE(CheckedReadFromBytes(current, tree, data, kTransferSerializedFile));
    SetObjectReferenceConversion(nullptr, nullptr);
    EXPECT_EQ(Vector3f(3, -4, 5), current.position);
    EXPECT_EQ(1234, current.target.instanceID);
}

TEST(CheckedReadConversion, AllSeventyFiveConvertersAreRegisteredAndCleared)
{
    EXPECT_EQ(75u, GetConverterCount());
    EXPECT_NE(nullptr, FindConverter("bool", "SInt64"));
    EXPECT_NE(nullptr, FindConverter("int", "float"));
    EXPECT_EQ(nullptr, FindConverter("SInt64", "int"));
    EXPECT_EQ(nullptr, FindConverter("float", "int"));
    ClearAllConverters();
    EXPECT_EQ(0u, GetConverterCount());
    EXPECT_EQ(nullptr, FindConverter("int", "float"));
    RegisterAllConverters();
    RegisterAllConverters(); // replacing keeps one entry per pair
    EXPECT_EQ(75u, GetConverterCount());
}

// Runs one converter on the given stored bytes.
template <class Expected>
Expected Convert(const char* stored, const char* expected, std::vector<uint8_t> bytes, int32_t flags = 0)
{
    TypeTree tree;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(flags, kMemLabelTempAlloc, 0, static_cast<int32_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    transfer.BeginField("", "", nullptr, true);
    Expected out{};
    FindConverter(stored, expected)(&out, transfer);
    transfer.EndField();
    transfer.GetCacheReader().EndRead();
    return out;
}

TEST(CheckedReadConversion, ConvertersExtendTruncateAndSwap)
{
    EXPECT_EQ(-1, Convert<int64_t>("SInt8", "SInt64", {0xFF}));
    EXPECT_EQ(255, Convert<int64_t>("UInt8", "SInt64", {0xFF}));
    EXPECT_EQ(0x5678, Convert<uint16_t>("int", "UInt16", {0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(0x5678, Convert<uint16_t>("int", "UInt16", {0x12, 0x34, 0x56, 0x78}, kTransferSwapEndianess));
    EXPECT_TRUE(Convert<bool>("UInt16", "bool", {0x00, 0x01}));
    EXPECT_EQ(1, Convert<int32_t>("bool", "int", {0x07}));
    EXPECT_EQ(-3.0f, Convert<float>("int", "float", {0xFD, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(0.5, Convert<double>("float", "double", {0, 0, 0, 0x3F}));
    EXPECT_TRUE(std::isinf(Convert<float>("double", "float", {0, 0, 0, 0, 0, 0, 0xF0, 0x7F - 0x10})));
}

TEST(CheckedReadProtocol, BeginArrayWithoutSizeKeepsTheCount)
{
    TypeTree tree;
    TypeTreeIterator array = tree.AddChildNode(tree.Root());
    tree.SetNameString(array, "list");
    tree.SetTypeString(array, "Array");
    tree.GetNode(array.GetNodeIndex()).m_IsArray = 1;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.resize(16);
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(0, kMemLabelTempAlloc, 0, 16, tree.Root()).InitRead(source, 0, 16);
    transfer.BeginField("", "", nullptr, true);
    int32_t count = 5;
    EXPECT_TRUE(transfer.BeginArray("list", "Array", &count));
    EXPECT_EQ(5, count);
    EXPECT_EQ(1, transfer.GetArrayDepth());
    transfer.EndArray();
    EXPECT_FALSE(transfer.BeginArray("missing", "Array", &count));
    EXPECT_EQ(0, transfer.GetArrayDepth());
    transfer.EndField();
    EXPECT_EQ(0, transfer.GetFieldDepth());
}

TEST(CheckedReadProtocol, VersionQueriesUseTheStoredVersion)
{
    for (int16_t version : {1, 2, 3, 4}) {
        TypeTree tree;
        tree.GetNode(0).m_Version = version;
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        MemoryCacheReader source(data);
        CheckedReadTransfer transfer;
        transfer.Setup(0, kMemLabelTempAlloc, 0, 0, tree.Root()).InitRead(source, 0, 0);
        transfer.BeginField("", "", nullptr, true);
        transfer.SetVersion(3);
        EXPECT_EQ(version <= 3, transfer.IsVersionAtMost(3));
        EXPECT_EQ(version == 3, transfer.IsCurrentVersion());
        EXPECT_EQ(version == 2, transfer.IsVersion(2));
        transfer.EndField();
    }
}

TEST(CheckedReadProtocol, RootNameMismatchIsLoggedAndReadingGoesOn)
{
    Single<int32_t> value;
    value.value = 17;
    TypeTree tree;
    GenerateTreeOf(value, tree);
    tree.SetNameString(tree.Root(), "Other");
    const dynamic_array<uint8_t> data = WriteToBytes(value);
    Single<int32_t> out;
    LogCapture log;
    CheckedReadFromBytes(out, tree, data);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("name != m_OldBaseType.Name ()", log.messages[0]);
    EXPECT_EQ(17, out.value);
}

TEST_F(CheckedRead, CountsThatCannotFitFailTheReadAndLeaveArraysEmpty)
{
    // Overwrite the stored element count of "numbers" with a huge value.
    const size_t numbersAt = 4 + 8 + (4 + 15 + 1) + 4; // value, big, extra + pad, ortho + pad
    const int32_t huge = 0x40000000;
    std::memcpy(data.data() + numbersAt, &huge, 4);
    CurrentCamera<false> camera;
    camera.numbers.push_back(1);
    LogCapture log;
    EXPECT_TRUE(CheckedReadFromBytes(camera, tree, data));
    EXPECT_TRUE(camera.numbers.empty());
    EXPECT_TRUE(camera.names.empty());
    EXPECT_EQ(1u, log.messages.size());
}

TEST(CheckedReadProtocol, SkippingAnArrayOfEmptyElementsStopsAtTheFirstOne)
{
    // Root { "skipped": Array of 4 M elements that store nothing (each a struct of 1000
    // empty children), "after": int }. Skipping the array to reach "after" must not walk
    // count x tree size nodes.
    const int32_t count = 4 << 20;
    TypeTree tree;
    TypeTreeIterator array = tree.AddChildNode(tree.Root());
    tree.SetNameString(array, "skipped");
    tree.SetTypeString(array, "Array");
    tree.GetNode(array.GetNodeIndex()).m_IsArray = 1;
    tree.GetNode(array.GetNodeIndex()).m_ByteSize = -1;
    TypeTreeIterator size = tree.AddChildNode(array);
    tree.SetNameString(size, "size");
    tree.SetTypeString(size, "int");
    tree.GetNode(size.GetNodeIndex()).m_ByteSize = 4;
    TypeTreeIterator element = tree.AddChildNode(array);
    tree.SetNameString(element, "data");
    tree.SetTypeString(element, "Empty");
    tree.GetNode(element.GetNodeIndex()).m_ByteSize = -1;
    for (int i = 0; i < 1000; ++i) {
        TypeTreeIterator child = tree.AddChildNode(element);
        tree.SetNameString(child, "nothing");
        tree.SetTypeString(child, "Empty");
        tree.GetNode(child.GetNodeIndex()).m_ByteSize = -1;
    }
    TypeTreeIterator after = tree.AddChildNode(tree.Root());
    tree.SetNameString(after, "after");
    tree.SetTypeString(after, "int");
    tree.GetNode(after.GetNodeIndex()).m_ByteSize = 4;

    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.resize(static_cast<size_t>(count) + 8);
    std::memcpy(data.data(), &count, 4);
    const int32_t stored = 41;
    std::memcpy(data.data() + 4, &stored, 4);
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    transfer.BeginField("", "", nullptr, true);
    int32_t value = 0;
    transfer.Transfer(value, "after");
    transfer.EndField();
    EXPECT_EQ(41, value);
    EXPECT_FALSE(transfer.GetCacheReader().HasFailed());
}

TEST(CheckedReadRenames, TheEngineFieldRenamesAreRegisteredAtStartUp)
{
    EXPECT_EQ(21u, GetEngineFieldRenameCount());
    const struct
    {
        const char* type;
        const char* oldName;
        const char* newName;
    } samples[] = {{"Camera", "is ortho graphic", "orthographic"},
                   {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
                   {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
                   {"StateConstant", "m_ID", "m_PathID"},
                   {"CharacterInfo", "width", "advance"}};
    for (const auto& sample : samples) {
        const RenamedFieldTable::NameSet* names = GetRenamedFieldTable()->Find(sample.type, sample.newName);
        ASSERT_NE(nullptr, names) << sample.newName;
        EXPECT_EQ(1u, names->count(sample.oldName)) << sample.oldName;
    }
    EXPECT_EQ(nullptr, GetRenamedFieldTable()->Find("Camera", "is ortho graphic"));
}
} // namespace
