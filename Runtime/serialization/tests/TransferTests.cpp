#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/tests/SerializationTestSupport.h"
#include "Runtime/serialization/transfer/ObjectReferenceConversion.h"
#include "Runtime/serialization/transfer/StreamingInfo.h"

namespace {
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

dynamic_array<uint8_t> ToArray(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes.data(), bytes.data() + bytes.size());
    return data;
}

struct BoolAlignInt
{
    bool flag = false;
    int32_t value = 0;
    static const char* GetTypeString() { return "BoolAlignInt"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(value, "value");
    }
};

TEST(StreamTransfer, BoolAlignInt32IsEightBytesAndReadsBack)
{
    BoolAlignInt in;
    in.flag = true;
    in.value = 0x01020304;
    const dynamic_array<uint8_t> data = WriteToBytes(in);
    EXPECT_EQ(std::vector<uint8_t>({1, 0, 0, 0, 4, 3, 2, 1}), Bytes(data));
    BoolAlignInt out;
    EXPECT_FALSE(ReadFromBytes<StreamReadTransfer>(out, data));
    EXPECT_TRUE(out.flag);
    EXPECT_EQ(0x01020304, out.value);
}

TEST(StreamTransfer, StringsReferencesAndHashesHaveTheirStoredForm)
{
    Single<EngineString> empty;
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), Bytes(WriteToBytes(empty)));

    Single<EngineString> five;
    five.value = "abcde";
    EXPECT_EQ(std::vector<uint8_t>({5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}), Bytes(WriteToBytes(five)));

    Single<TestRef> ref;
    ref.value.instanceID = -12;
    EXPECT_EQ(std::vector<uint8_t>({0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), Bytes(WriteToBytes(ref)));

    Single<Hash128> hash;
    for (int i = 0; i < 16; ++i)
        hash.value.bytes[i] = static_cast<uint8_t>(i + 1);
    const std::vector<uint8_t> hashBytes = Bytes(WriteToBytes(hash));
    ASSERT_EQ(16u, hashBytes.size());
    EXPECT_EQ(0, std::memcmp(hash.value.bytes, hashBytes.data(), 16));
}

TEST(StreamTransfer, ObjectRoundTripsThroughAllReadersAndCopies)
{
    SerializationTestObject* source = static_cast<SerializationTestObject*>(
        CreateObjectByClassID(SerializationTestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    source->m_Enabled = true;
    source->m_Count = 42;
    source->m_Speed = 2.5f;
    source->m_Name = "a name longer than the inline capacity";
    source->m_Target.instanceID = -20;
    source->m_Values.push_back(7);
    source->m_Values.push_back(-9);
    source->m_Hash.bytes[3] = 0xAB;
    source->m_Position = Vector3f(1, 2, 3);
    source->m_Inner.flag = 9;
    source->m_Inner.small = -300;
    source->m_Links.resize(2);
    source->m_Links[1].instanceID = -40;

    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    WriteObjectToVector(*source, &data);
    SerializationTestObject* copy = static_cast<SerializationTestObject*>(
        CreateObjectByClassID(SerializationTestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    EXPECT_TRUE(ReadObjectFromVector(copy, data));
    EXPECT_TRUE(copy->m_Enabled);
    EXPECT_EQ(42, copy->m_Count);
    EXPECT_EQ(2.5f, copy->m_Speed);
    EXPECT_EQ(source->m_Name, copy->m_Name);
    EXPECT_EQ(-20, copy->m_Target.instanceID);
    ASSERT_EQ(2u, copy->m_Values.size());
    EXPECT_EQ(-9, copy->m_Values[1]);
    EXPECT_EQ(source->m_Hash, copy->m_Hash);
    EXPECT_EQ(source->m_Position, copy->m_Position);
    EXPECT_EQ(9, copy->m_Inner.flag);
    EXPECT_EQ(-300, copy->m_Inner.small);
    ASSERT_EQ(2u, copy->m_Links.size());
    EXPECT_EQ(-40, copy->m_Links[1].instanceID);

    SerializationTestObject* third = static_cast<SerializationTestObject*>(
        CreateObjectByClassID(SerializationTestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    CopySerialized(*source, *third);
    EXPECT_EQ(source->m_Name, third->m_Name);
    EXPECT_EQ(-40, third->m_Links[1].instanceID);

    Object* other =
        CreateObjectByClassID(SerializationOtherObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    {
        LogCapture log;
        CopySerialized(*source, *other);
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ("Source and Destination Types do not match", log.messages[0]);
    }
    {
        LogCapture log;
        data.resize(data.size() - 1);
        EXPECT_FALSE(ReadObjectFromVector(copy, data));
        ASSERT_EQ(2u, log.messages.size());
        EXPECT_EQ("Error while reading serialized data.", log.messages[1]);
    }
    DeleteObject(source);
    DeleteObject(copy);
    DeleteObject(third);
    DeleteObject(other);
}

// Written by hand in big-endian order.
struct SwappedSample
{
    int32_t number = 0;
    int16_t small = 0;
    float real = 0;
    EngineString text;
    TestRef ref;
    Hash128 hash;
    dynamic_array<uint16_t> shorts;
    static const char* GetTypeString() { return "SwappedSample"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(real, "real");
        transfer.Transfer(text, "text");
        transfer.Transfer(ref, "ref");
        transfer.Transfer(hash, "hash");
        transfer.Transfer(shorts, "shorts");
    }
};

std::vector<uint8_t> BigEndianSample()
{
    std::vector<uint8_t> b = {0x12, 0x34, 0x56, 0x78, 0xFF, 0x85, 0,    0,    0x40, 0x49, 0x0F, 0xDB, 0, 0, 0, 3,
                              'a',  'b',  'c',  0,    0xFF, 0xFF, 0xFF, 0xEC, 0,    0,    0,    0,    0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        b.push_back(static_cast<uint8_t>(0xA0 + i));
    const uint8_t shorts[] = {0, 0, 0, 2, 0x01, 0x02, 0xFF, 0xFE};
    b.insert(b.end(), shorts, shorts + sizeof(shorts));
    return b;
}

void ExpectSwappedSample(const SwappedSample& s)
{
    EXPECT_EQ(0x12345678, s.number);
    EXPECT_EQ(-123, s.small);
    EXPECT_FLOAT_EQ(3.14159274f, s.real);
    EXPECT_EQ("abc", s.text);
    EXPECT_EQ(-20, s.ref.instanceID);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0xA0 + i, s.hash.bytes[i]);
    ASSERT_EQ(2u, s.shorts.size());
    EXPECT_EQ(0x0102, s.shorts[0]);
    EXPECT_EQ(0xFFFE, s.shorts[1]);
}

// The sample's first two fields, read as wider integers through the converters.
struct SwappedWidened
{
    int64_t number = 0;
    int32_t small = 0;
    static const char* GetTypeString() { return "SwappedSample"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(small, "small");
    }
};

TEST(SwappedStreamReadTransfer, ReadsBigEndianData)
{
    const dynamic_array<uint8_t> data = ToArray(BigEndianSample());
    SwappedSample sample;
    EXPECT_FALSE(ReadFromBytes<SwappedStreamReadTransfer>(sample, data, kTransferSwapEndianess));
    ExpectSwappedSample(sample);

    // The checked reader with flag 0x200 gives the same values, directly and converted.
    TypeTree tree;
    SwappedSample layout;
    GenerateTreeOf(layout, tree);
    SwappedSample checked;
    EXPECT_FALSE(CheckedReadFromBytes(checked, tree, data, kTransferSwapEndianess));
    ExpectSwappedSample(checked);

    SwappedWidened widened;
    CheckedReadFromBytes(widened, tree, data, kTransferSwapEndianess);
    EXPECT_EQ(0x12345678, widened.number);
    EXPECT_EQ(-123, widened.small);
}

TEST(StreamReadTransfer, CountsThatCannotFitLeaveTheValueEmpty)
{
    const struct
    {
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}},       // negative
        {{0x00, 0x00, 0x00, 0x40}},       // a billion elements
        {{0x03, 0x00, 0x00, 0x00, 1, 0}}, // three int32 in two bytes
    };
    for (const auto& c : cases) {
        Single<dynamic_array<int32_t>> array;
        array.value.push_back(5);
        Single<EngineString> text;
        text.value = "keep";
        LogCapture log;
        EXPECT_TRUE(ReadFromBytes<StreamReadTransfer>(array, ToArray(c.bytes)));
        EXPECT_TRUE(array.value.empty());
        EXPECT_TRUE(ReadFromBytes<SwappedStreamReadTransfer>(text, ToArray(c.bytes)));
        EXPECT_TRUE(text.value.empty());
        EXPECT_EQ(2u, log.messages.size());
    }
}

struct TypelessHolder
{
    dynamic_array<uint8_t> blob{kMemLabelTempAlloc};
    int32_t after = 0;
    static const char* GetTypeString() { return "TypelessHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t count = static_cast<int32_t>(blob.size());
        transfer.TransferTypeless(&count, "blob");
        if constexpr (TransferFunction::IsWriting()) {
            transfer.WriteTypelessData(count, blob.data());
        } else if constexpr (TransferFunction::IsReading()) {
            blob.resize_uninitialized(static_cast<size_t>(count));
            transfer.ReadTypelessData(count, blob.data());
        }
        transfer.EndTypeless();
        transfer.Transfer(after, "after");
    }
};

TEST(TypelessData, StreamFormAndTypeTree)
{
    TypelessHolder in;
    const uint8_t five[] = {1, 2, 3, 4, 5};
    in.blob.AssignRange(five, five + 5);
    in.after = 77;
    const dynamic_array<uint8_t> data = WriteToBytes(in);
    EXPECT_EQ(std::vector<uint8_t>({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 77, 0, 0, 0}), Bytes(data));
    TypelessHolder out;
    EXPECT_FALSE(ReadFromBytes<StreamReadTransfer>(out, data));
    EXPECT_EQ(5u, out.blob.size());
    EXPECT_EQ(77, out.after);

    TypelessHolder empty;
    empty.after = 3;
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0, 3, 0, 0, 0}), Bytes(WriteToBytes(empty)));

    TypeTree tree;
    GenerateTreeOf(in, tree);
    const TypeTreeIterator blob = tree.Root().FirstChild();
    EXPECT_STREQ("TypelessData", blob.Type());
    EXPECT_EQ(1, blob.GetNode().m_IsArray);
    EXPECT_EQ(-1, blob.GetNode().m_ByteSize);
    EXPECT_EQ(0x4000u, blob.GetNode().m_MetaFlag);
    EXPECT_STREQ("UInt8", blob.FirstChild().Next().Type());
    EXPECT_EQ(1, blob.FirstChild().Next().GetNode().m_ByteSize);

    TypelessHolder checked;
    EXPECT_FALSE(CheckedReadFromBytes(checked, tree, data));
    EXPECT_EQ(5u, checked.blob.size());
    EXPECT_EQ(5, checked.blob[4]);
    EXPECT_EQ(77, checked.after);
}

TEST(StreamingInfo, RoundTripsAndDescribesItself)
{
    Single<StreamingInfo> in;
    in.value.offset = 16;
    in.value.size = 1000;
    in.value.path = "archive:/a.resS";
    const dynamic_array<uint8_t> data = WriteToBytes(in);
    EXPECT_EQ(4u + 4u + 4u + 16u, data.size());
    Single<StreamingInfo> out;
    EXPECT_FALSE(ReadFromBytes<StreamReadTransfer>(out, data));
    EXPECT_EQ(1000u, out.value.size);
    EXPECT_EQ("archive:/a.resS", out.value.path);

    TypeTree tree;
    GenerateTreeOf(in, tree);
    const TypeTreeIterator info = tree.Root().FirstChild();
    EXPECT_STREQ("StreamingInfo", info.Type());
    EXPECT_STREQ("unsigned int", info.FirstChild().Type());
    const TypeTreeIterator path = info.FirstChild().Next().Next();
    EXPECT_STREQ("string", path.Type());
    EXPECT_EQ(0x4001u, path.FirstChild().GetNode().m_MetaFlag);
}

struct RecordingFunctor : GenerateIDFunctor
{
    int32_t GenerateInstanceID(int32_t instanceID, int32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID * 10;
    }
    std::vector<std::pair<int32_t, int32_t>> seen;
};

TEST(PPtrRemapTransfer, VisitsEveryReferenceWithItsMetaFlags)
{
    SerializationTestObject* object = static_cast<SerializationTestObject*>(
        CreateObjectByClassID(SerializationTestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    object->m_Target.instanceID = 4;
    object->m_Links.resize(2);
    object->m_Links[0].instanceID = 6;
    object->m_Links[1].instanceID = 8;
    for (bool writeBack : {false, true}) {
        RecordingFunctor functor;
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        object->Transfer(remap);
        EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{writeBack ? 4 : 4, 0x40}, {6, 0}, {8, 0}}), functor.seen);
        EXPECT_EQ(0, remap.GetMetaFlags());
    }
    EXPECT_EQ(40, object->m_Target.instanceID);
    EXPECT_EQ(80, object->m_Links[1].instanceID);

    PPtrRemapTransfer stack(0, false);
    stack.PushMetaFlag(0x40);
    stack.PushMetaFlag(0x1);
    EXPECT_EQ(0x41, stack.GetMetaFlags());
    stack.PopMetaFlag();
    EXPECT_EQ(0x40, stack.GetMetaFlags());
    DeleteObject(object);
}

TEST(RemapFunctorTempRemapTable, MapsKnownIdsOnly)
{
    const InstanceIDRemapPair pairs[] = {{-30, 2}, {-12, 4}, {10, 6}};
    RemapFunctorTempRemapTable table(pairs, 3);
    EXPECT_EQ(2, table.GenerateInstanceID(-30, 0));
    EXPECT_EQ(6, table.GenerateInstanceID(10, 0x40));
    EXPECT_EQ(-14, table.GenerateInstanceID(-14, 0));
    EXPECT_EQ(99, table.GenerateInstanceID(99, 0));
    EXPECT_EQ(nullptr, table.Find(0));
}

// A file whose objects 100 and 102 are local ids 7 and 9 of file 1.
void FakeToFile(int32_t instanceID, LocalSerializedObjectIdentifier& out)
{
    if (instanceID == 100 || instanceID == 102) {
        out.localSerializedFileIndex = 1;
        out.localIdentifierInFile = instanceID == 100 ? 7 : 9;
    }
}
int32_t FakeToInstanceID(const LocalSerializedObjectIdentifier& id)
{
    return id.localSerializedFileIndex == 1 ? (id.localIdentifierInFile == 7 ? 100 : 102) : 0;
}

TEST(PPtrTransfer, FileModeStoresFileRelativePairs)
{
    SetObjectReferenceConversion(&FakeToFile, &FakeToInstanceID);
    const struct
    {
        int32_t id;
        int32_t fileID;
        int64_t pathID;
        int32_t readBack;
    } cases[] = {{0, 0, 0, 0}, {100, 1, 7, 100}, {-50, 0, 0, 0}};
    for (const auto& c : cases) {
        Single<TestRef> ref;
        ref.value.instanceID = c.id;
        const dynamic_array<uint8_t> data = WriteToBytes(ref, kTransferSerializedFile);
        ASSERT_EQ(12u, data.size());
        int32_t fileID;
        int64_t pathID;
        std::memcpy(&fileID, data.data(), 4);
        std::memcpy(&pathID, data.data() + 4, 8);
        EXPECT_EQ(c.fileID, fileID);
        EXPECT_EQ(c.pathID, pathID);
        Single<TestRef> back;
        back.value.instanceID = 5;
        ReadFromBytes<StreamReadTransfer>(back, data, kTransferSerializedFile);
        EXPECT_EQ(c.readBack, back.value.instanceID);
    }
    SetObjectReferenceConversion(nullptr, nullptr);
}
} // namespace
