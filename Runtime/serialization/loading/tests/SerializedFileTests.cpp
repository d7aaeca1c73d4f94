// Serialized files written by the writer and read back through the persistent manager:
// round trips in both byte orders with and without type trees, reads against changed
// layouts, and refusal of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/cache/CacheReaderBase.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

namespace {
StoredNode* NewNode(const char* name, int32_t value)
{
    StoredNode* node = static_cast<StoredNode*>(
        CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    node->m_Name = name;
    node->m_Value = value;
    node->m_Flag = true;
    node->m_Small = -1234;
    node->m_Weight = 2.5 + value;
    node->m_Big = 0x123456789ABCll * value;
    node->m_Extra = 77;
    for (int i = 0; i < value; ++i)
        node->m_Shorts.push_back(static_cast<int16_t>(i * 300 - 7));
    return node;
}

// A root with two children; the second child refers to the root's first child too.
struct Scene3
{
    StoredNode* nodes[3];
    Scene3()
    {
        nodes[0] = NewNode("root with a name longer than the inline buffer", 3);
        nodes[1] = NewNode("child", 1);
        nodes[2] = NewNode("second", 2);
        for (int i = 1; i < 3; ++i) {
            nodes[0]->m_Children.push_back(NodeRef{nodes[i]->GetInstanceID()});
            nodes[i]->m_Parent.instanceID = nodes[0]->GetInstanceID();
        }
    }
    ~Scene3()
    {
        for (StoredNode* node : nodes)
            DestroySingleObject(node);
    }
};

dynamic_array<uint8_t> WriteNodes(StoredNode* const* nodes, int count, bool typeTrees, bool swapped)
{
    SerializedFileWriter writer(typeTrees, swapped);
    for (int i = 0; i < count; ++i)
        writer.MapInstanceID(nodes[i]->GetInstanceID(), 0, i + 1);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(writer.AddObject(i + 1, *nodes[i]));
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    writer.WriteToMemory(bytes);
    return bytes;
}

std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class SerializedFileTest : public ::testing::Test
{
protected:
    void SetUp() override { CreatePersistentManager(); }
    void TearDown() override
    {
        StoredNode::s_WithExtraField = false;
        DestroyPersistentManager();
    }
    TemporaryFolder folder;
};

int OpenFromMemory(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader source(data);
    SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
    const int result = file->InitializeRead(source, 0);
    file->Release();
    return result;
}

// Rewrites the metadata's checksum after a deliberate change.
void FixChecksum(std::vector<uint8_t>& bytes)
{
    using namespace SerializedFileFormat;
    const uint32_t size = ReadBigEndian32(bytes.data() + kMetadataSizeOffset);
    WriteBigEndian32(bytes.data() + kMetadataCRCOffset,
                     CRC32Finish(CRC32Update(CRC32Begin(), bytes.data() + kHeaderSize, size)));
}
} // namespace

TEST_F(SerializedFileTest, RoundTripsInBothByteOrdersWithAndWithoutTypeTrees)
{
    const struct
    {
        bool typeTrees;
        bool swapped;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    Scene3 scene;
    int caseIndex = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(caseIndex);
        const std::string path = folder.Path(("scene" + std::to_string(caseIndex++)).c_str());
        const std::vector<uint8_t> written = ToVector(WriteNodes(scene.nodes, 3, c.typeTrees, c.swapped));
        WriteBytes(path, written);

        PersistentManager& manager = GetPersistentManager();
        ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
        StoredNode* loaded[3];
        for (int i = 0; i < 3; ++i) {
            loaded[i] =
                static_cast<StoredNode*>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(path.c_str(), i + 1)));
            ASSERT_NE(nullptr, loaded[i]);
            EXPECT_TRUE(loaded[i]->IsPersistent());
            EXPECT_STREQ(scene.nodes[i]->m_Name.c_str(), loaded[i]->m_Name.c_str());
            EXPECT_EQ(scene.nodes[i]->m_Big, loaded[i]->m_Big);
            EXPECT_EQ(scene.nodes[i]->m_Weight, loaded[i]->m_Weight);
            EXPECT_EQ(scene.nodes[i]->m_Shorts.size(), loaded[i]->m_Shorts.size());
        }
        ASSERT_EQ(2u, loaded[0]->m_Children.size());
        EXPECT_EQ(loaded[1]->GetInstanceID(), loaded[0]->m_Children[0].instanceID);
        EXPECT_EQ(loaded[2]->GetInstanceID(), loaded[0]->m_Children[1].instanceID);
        EXPECT_EQ(loaded[0]->GetInstanceID(), loaded[2]->m_Parent.instanceID);
        EXPECT_EQ(0, loaded[0]->m_Parent.instanceID);

        // Written again from the loaded objects, the file is the same byte for byte.
        EXPECT_EQ(written, ToVector(WriteNodes(loaded, 3, c.typeTrees, c.swapped)));
        for (StoredNode* node : loaded)
            DestroySingleObject(node);
    }
}

TEST_F(SerializedFileTest, ChangedLayoutIsReadFieldByFieldFromTheStoredTree)
{
    Scene3 scene;
    StoredNode::s_WithExtraField = true;
    const std::string path = folder.Path("older");
    WriteBytes(path, ToVector(WriteNodes(scene.nodes, 3, true, true)));
    StoredNode::s_WithExtraField = false;

    PersistentManager& manager = GetPersistentManager();
    ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
    StoredNode* root =
        static_cast<StoredNode*>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(path.c_str(), 1)));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(0, root->m_Extra);
    EXPECT_EQ(scene.nodes[0]->m_Big, root->m_Big);
    EXPECT_EQ(scene.nodes[0]->m_Shorts.size(), root->m_Shorts.size());
    ASSERT_EQ(2u, root->m_Children.size());
    EXPECT_EQ(manager.PathAndLocalIDToInstanceID(path.c_str(), 3), root->m_Children[1].instanceID);
    DestroySingleObject(root);
}

TEST_F(SerializedFileTest, DamagedFilesAreRefusedWithAReason)
{
    using namespace SerializedFileFormat;
    Scene3 scene;
    const std::vector<uint8_t> good = ToVector(WriteNodes(scene.nodes, 3, true, false));
    ASSERT_EQ(kSerializedFileOpened, OpenFromMemory(good));

    // Metadata: engine version (4 + 7, padded to 12), type-tree flag (4), type count at 16; the first
    // type's record is 36 bytes, then its tree's node count, string size and node 0.
    const size_t typeCount = kHeaderSize + 16;
    const size_t firstNodeLevel = typeCount + 4 + kTypeRecordMinSize + 8 + 2;
    const struct
    {
        const char* name;
        void (*damage)(std::vector<uint8_t>& bytes, size_t a, size_t b);
        const char* message;
    } cases[] = {
        {"truncated by one byte", [](std::vector<uint8_t>& b, size_t, size_t) { b.pop_back(); }, "truncated"},
        {"shorter than the header", [](std::vector<uint8_t>& b, size_t, size_t) { b.resize(20); }, "header"},
        {"flipped metadata bit", [](std::vector<uint8_t>& b, size_t, size_t) { b[kHeaderSize + 30] ^= 0x10; },
         "checksum"},
        {"oversized type count",
         [](std::vector<uint8_t>& b, size_t at, size_t) {
             b[at] = b[at + 1] = b[at + 2] = 0xFF;
             FixChecksum(b);
         },
         "type count"},
        {"malformed tree",
         [](std::vector<uint8_t>& b, size_t, size_t at) {
             b[at] = 3;
             FixChecksum(b);
         },
         "levels"},
        {"data offset outside", [](std::vector<uint8_t>& b, size_t, size_t) { b[kDataOffsetOffset] = 0x40; },
         "data offset"},
        {"not a serialized file", [](std::vector<uint8_t>& b, size_t, size_t) { b[0] = 'X'; }, "not a serialized"},
        {"reserved header byte set", [](std::vector<uint8_t>& b, size_t, size_t) { b[kByteOrderOffset + 3] = 1; },
         "reserved header bytes"},
        {"data offset off its boundary", [](std::vector<uint8_t>& b, size_t, size_t) { b[kDataOffsetOffset + 7] += 8; },
         "16-byte boundary"},
        {"type-tree flag of 2",
         [](std::vector<uint8_t>& b, size_t at, size_t) {
             b[at - 4] = 2;
             FixChecksum(b);
         },
         "neither 0 nor 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes, typeCount, firstNodeLevel);
        LogCapture log;
        EXPECT_EQ(kSerializedFileFailed, OpenFromMemory(bytes));
        EXPECT_TRUE(log.Contains(c.message)) << (log.messages.empty() ? "" : log.messages.back());
    }

    std::vector<uint8_t> newer = good;
    newer[kVersionOffset + 3] = static_cast<uint8_t>(kCurrentVersion + 1);
    EXPECT_EQ(kSerializedFileVersionTooNew, OpenFromMemory(newer));
}

TEST_F(SerializedFileTest, TablesOfFilesWithoutTypeTreesAreCheckedToo)
{
    using namespace SerializedFileFormat;
    // Two types (the node class and a probe of class 12), no trees: fixed-size records.
    StoredNode* node = NewNode("node", 1);
    void* memory = AllocateObjectMemory(sizeof(AwakeProbe), alignof(AwakeProbe), kMemLabelBaseObject);
    AwakeProbe* probe = new (memory) AwakeProbe(kMemLabelBaseObject, 12);
    const auto write = [&](const ExternalFileReference* external) {
        SerializedFileWriter writer(false, false);
        if (external != nullptr)
            writer.AddExternalReference(*external);
        EXPECT_TRUE(writer.AddObject(1, *node));
        EXPECT_TRUE(writer.AddObject(2, *probe));
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        writer.WriteToMemory(bytes);
        return ToVector(bytes);
    };
    const std::vector<uint8_t> good = write(nullptr);
    ASSERT_EQ(kSerializedFileOpened, OpenFromMemory(good));
    const size_t types = kHeaderSize + 16 + 4;
    const size_t firstObject = types + 2 * kTypeRecordMinSize + 4;
    ExternalFileReference byPathWithIdentifier;
    byPathWithIdentifier.pathName = "other.assets";
    byPathWithIdentifier.guid[3] = 9;
    ExternalFileReference unknownKind;
    unknownKind.pathName = "other.assets";
    unknownKind.type = 7;

    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t at;
        uint8_t value;
        const char* message;
    } cases[] = {
        {"the same type twice", good, types + kTypeRecordMinSize, StoredNode::kClassID, "the same type twice"},
        {"object data off its boundary", good, firstObject + 8, 4, "8-byte boundary"},
        {"reference by path with an identifier", write(&byPathWithIdentifier), 0, 0, "unknown kind or identifier"},
        {"reference of an unknown kind", write(&unknownKind), 0, 0, "unknown kind or identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        if (c.at != 0) {
            bytes[c.at] = c.value;
            FixChecksum(bytes);
        }
        LogCapture log;
        EXPECT_EQ(kSerializedFileFailed, OpenFromMemory(bytes));
        EXPECT_TRUE(log.Contains(c.message)) << (log.messages.empty() ? "" : log.messages.back());
    }
    DestroySingleObject(node);
    DeleteObjectStorage(probe);
}

TEST_F(SerializedFileTest, AClassWhoseStoredLayoutDiffersIsRefusedInsteadOfReadBlindly)
{
    using namespace SerializedFileFormat;
    Scene3 scene;
    // Without trees: the type hash (after the class id and the script identifier) is
    // changed. With trees: the stored root names another class.
    std::vector<uint8_t> plain = ToVector(WriteNodes(scene.nodes, 3, false, false));
    plain[kHeaderSize + 20 + 4 + 16] ^= 0x5A;
    FixChecksum(plain);
    std::vector<uint8_t> renamed = ToVector(WriteNodes(scene.nodes, 3, true, false));
    const std::string className = "StoredNode";
    auto at = std::search(renamed.begin(), renamed.end(), className.begin(), className.end());
    ASSERT_NE(renamed.end(), at);
    *at = 'X';
    FixChecksum(renamed);
    const struct
    {
        const char* name;
        const std::vector<uint8_t>& bytes;
        const char* message;
    } cases[] = {{"type hash", plain, "its type hash differs"}, {"root type", renamed, "stored type tree describes"}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path(("layout" + std::to_string(index++)).c_str());
        WriteBytes(path, c.bytes);
        LogCapture log;
        PersistentManager& manager = GetPersistentManager();
        ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
        EXPECT_EQ(nullptr, Object::IDToPointer(manager.PathAndLocalIDToInstanceID(path.c_str(), 1)));
        int refusals = 0;
        for (const std::string& message : log.messages)
            refusals += message.find(c.message) != std::string::npos ? 1 : 0;
        EXPECT_EQ(1, refusals);
    }
}

TEST_F(SerializedFileTest, AFileWithManyExternalReferencesOpensAndLoadsOnItsFirstUse)
{
    // Opening the file adds a path (and a slot) per reference: the open must not hand
    // back the slot from before that growth.
    Scene3 scene;
    SerializedFileWriter writer(false, false);
    for (int i = 0; i < 200; ++i) {
        ExternalFileReference reference;
        reference.pathName = ("dependency" + std::to_string(i) + ".assets").c_str();
        writer.AddExternalReference(reference);
    }
    for (int i = 0; i < 3; ++i)
        writer.MapInstanceID(scene.nodes[i]->GetInstanceID(), 0, i + 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.AddObject(i + 1, *scene.nodes[i]));
    const std::string path = folder.Path("many");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    PersistentManager& manager = GetPersistentManager();
    ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
    for (int64_t localID = 1; localID <= 3; ++localID) {
        StoredNode* node =
            static_cast<StoredNode*>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(path.c_str(), localID)));
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(scene.nodes[localID - 1]->m_Value, node->m_Value);
        DestroySingleObject(node);
    }
}

namespace {
// A file of a given length that holds the given bytes at two places and zeros elsewhere,
// so that an object can lie beyond 2 GB without such a file on disk.
class SparseSource : public CacheReaderBase
{
public:
    SparseSource(std::vector<uint8_t> head, std::vector<uint8_t> tail, uint64_t tailAt)
        : m_Head(std::move(head)), m_Tail(std::move(tail)), m_TailAt(tailAt), m_Block(kBlockSize)
    {
    }
    void ReadDirect(void* destination, uint64_t position, size_t size) override
    {
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < size; ++i)
            out[i] = At(position + i);
    }
    void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) override
    {
        const uint64_t start = block * kBlockSize;
        const size_t size = static_cast<size_t>(std::min<uint64_t>(kBlockSize, FileLength() - start));
        ReadDirect(m_Block.data(), start, size);
        begin = m_Block.data();
        end = begin + size;
    }
    void UnlockBlock(uint64_t) override {}
    size_t BlockSize() const override { return kBlockSize; }
    const char* PathName() const override { return "sparse"; }
    uint64_t FileLength() const override { return m_TailAt + m_Tail.size(); }

private:
    static constexpr size_t kBlockSize = 4096;
    uint8_t At(uint64_t position) const
    {
        if (position < m_Head.size())
            return m_Head[position];
        if (position >= m_TailAt && position - m_TailAt < m_Tail.size())
            return m_Tail[position - m_TailAt];
        return 0;
    }
    std::vector<uint8_t> m_Head;
    std::vector<uint8_t> m_Tail;
    uint64_t m_TailAt;
    std::vector<uint8_t> m_Block;
};
} // namespace

TEST_F(SerializedFileTest, AnObjectBeyondTwoGigabytesIsReadAgainstItsStoredTree)
{
    using namespace SerializedFileFormat;
    // Written with a field the running layout lacks, so the checked reader reads it.
    StoredNode::s_WithExtraField = true;
    StoredNode* node = NewNode("far away", 4);
    std::vector<uint8_t> bytes = ToVector(WriteNodes(&node, 1, true, false));
    DestroySingleObject(node);
    StoredNode::s_WithExtraField = false;

    // The object moves 3 GB further: its record (the last before the external count) and
    // the header's file size say so.
    const uint64_t shift = UINT64_C(3) << 30;
    const uint32_t metadataSize = ReadBigEndian32(bytes.data() + kMetadataSizeOffset);
    const uint64_t dataOffset = ReadBigEndian64(bytes.data() + kDataOffsetOffset);
    const size_t record = kHeaderSize + metadataSize - 4 - kObjectRecordSize;
    uint64_t byteStart = 0;
    std::memcpy(&byteStart, bytes.data() + record + 8, 8);
    ASSERT_EQ(0u, byteStart);
    byteStart += shift;
    std::memcpy(bytes.data() + record + 8, &byteStart, 8);
    FixChecksum(bytes);
    WriteBigEndian64(bytes.data() + kFileSizeOffset, bytes.size() + shift);
    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(dataOffset));
    std::vector<uint8_t> tail(bytes.begin() + static_cast<std::ptrdiff_t>(dataOffset), bytes.end());
    SparseSource source(head, tail, dataOffset + shift);

    SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
    ASSERT_EQ(kSerializedFileOpened, file->InitializeRead(source, 0));
    StoredNode* read = static_cast<StoredNode*>(
        CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    bool typeChanged = false;
    LogCapture log;
    file->ReadObject(1, 1, false, nullptr, &typeChanged, *read);
    EXPECT_TRUE(typeChanged);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_STREQ("far away", read->m_Name.c_str());
    EXPECT_EQ(4, read->m_Value);
    EXPECT_EQ(4u, read->m_Shorts.size());
    DestroySingleObject(read);
    file->Release();
}

TEST_F(SerializedFileTest, EveryDamagedByteIsReadSafely)
{
    Scene3 scene;
    const std::vector<uint8_t> good = ToVector(WriteNodes(scene.nodes, 3, true, false));
    LogCapture log;
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= 0xA5;
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        data.AssignRange(bytes.data(), bytes.data() + bytes.size());
        MemoryCacheReader source(data);
        SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
        if (file->InitializeRead(source, 0) == kSerializedFileOpened) {
            for (size_t i = 0; i < file->GetObjectCount(); ++i) {
                StoredNode* node = static_cast<StoredNode*>(
                    CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
                file->ReadObject(file->GetObjectInfo(i).localID, 1, false, nullptr, nullptr, *node);
                DestroySingleObject(node);
            }
        }
        file->Release();
    }
}

TEST_F(SerializedFileTest, LoadErrorsNameTheCause)
{
    Scene3 scene;
    std::vector<uint8_t> newer = ToVector(WriteNodes(scene.nodes, 1, false, false));
    newer[SerializedFileFormat::kVersionOffset] = 0x7F;
    const std::string newerPath = folder.Path("newer");
    WriteBytes(newerPath, newer);
    const std::string brokenPath = folder.Path("broken");
    WriteBytes(brokenPath, std::vector<uint8_t>(64, 0x11));

    PersistentManager& manager = GetPersistentManager();
    EXPECT_STREQ(
        FormatString("Failed to load '%s' because its serialized file version is higher than what this version "
                     "of Vorla supports.",
                     newerPath.c_str())
            .c_str(),
        manager.GetLoadError(newerPath.c_str()).c_str());
    LogCapture log;
    EXPECT_STREQ(FormatString("Unknown error occurred while loading '%s'.", brokenPath.c_str()).c_str(),
                 manager.GetLoadError(brokenPath.c_str()).c_str());
    EXPECT_STREQ("", manager.GetLoadError(folder.Path("absent").c_str()).c_str());
    EXPECT_EQ(1, manager.LoadWholeFile(folder.Path("absent").c_str(), nullptr, nullptr, -1, false, nullptr));
    EXPECT_EQ(0u, manager.GetIntegrationQueueSize());

    // The refused file is remembered: later accesses give the same answer and log nothing
    // again.
    EXPECT_EQ(1, manager.LoadWholeFile(brokenPath.c_str(), nullptr, nullptr, -1, false, nullptr));
    EXPECT_EQ(nullptr, manager.ReadObject(manager.PathAndLocalIDToInstanceID(brokenPath.c_str(), 1)));
    EXPECT_FALSE(manager.IsFileOpen(brokenPath.c_str()));
    EXPECT_STREQ(FormatString("Unknown error occurred while loading '%s'.", brokenPath.c_str()).c_str(),
                 manager.GetLoadError(brokenPath.c_str()).c_str());
    int refusals = 0;
    for (const std::string& message : log.messages)
        refusals += message.find("cannot be opened") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, refusals);
}
